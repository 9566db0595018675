#include "cli/inputs.h"

#include "common/file.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"

namespace cli {

FileKind KindOf(std::string_view path) {
  return common::HasExtension(path, ".eqp") ? FileKind::Equipment : FileKind::SavedGame;
}

NamesRead LoadNames(const std::optional<std::string>& path) {
  NamesRead result;
  if (path) {
    result.names = equipment::ReadCatalogueFile(*path);
    if (!result.names) result.failure = "the equipment file " + *path + " cannot be read.";
    return result;
  }
  // The settings the editor reads, found from this program's place as the
  // editor finds them from its own.
  settings::SetExecutablePath(common::ExecutableFile());
  if (!settings::LoadIni() || settings::szEqpName.empty()) return result;
  result.names = equipment::ReadCatalogueFile(settings::szEqpName.view());
  if (!result.names)
    result.warning = "the equipment file " + settings::szEqpName.str() +
                     " of the settings cannot be read; the name columns stay empty.";
  return result;
}

}  // namespace cli
