/*
 * Gathers what the commands need before they work: the kind of a file, its bytes, and the
 * equipment names for a saved game. ReadBytes and LoadNames print nothing; they hand back their
 * messages in the result, and the caller decides what ends the command.
 */
#include "cli/inputs.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "common/file.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"

namespace cli {

FileKind KindOf(std::string_view path) {
  return common::HasExtension(path, ".eqp") ? FileKind::Equipment : FileKind::SavedGame;
}

namespace {
// unique_ptr skips the deleter for a null pointer, so fclose is not called when the open failed.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

BytesRead ReadBytes(const std::string& path, std::uint64_t limit) {
  const std::unique_ptr<std::FILE, FileCloser> file(common::OpenFile(path.c_str(), "rb"));
  if (!file)
    return {{}, common::IsNotRegularFile(path.c_str()) ? common::NotRegularText(path)
                                                       : path + " cannot be read."};
  common::ReadResult read = common::ReadWhole(file.get(), limit);
  // Tested before the general failure, which would otherwise swallow it and lose the size from the
  // message.
  if (read.failure == common::ReadFailure::TooLarge) return {{}, common::LargerThanText(path, limit)};
  if (read.failure) return {{}, path + " cannot be read."};
  return {std::move(read.bytes), {}};
}

NamesRead LoadNames(const std::optional<std::string>& path, std::string_view without) {
  NamesRead result;
  if (path) {
    result.names = equipment::ReadCatalogueFile(*path);
    if (!result.names)
      result.failure = common::IsNotRegularFile(path->c_str())
                           ? "the equipment file " + common::NotRegularText(*path)
                           : "the equipment file " + *path + " cannot be read.";
    return result;
  }
  // The settings the editor reads, found from this program's place as the
  // editor finds them from its own.
  settings::SetExecutablePath(common::ExecutableFile());
  // A false result has two meanings: settings that were refused give a warning, settings that
  // aren't there set no_file.
  if (!settings::LoadIni()) {
    if (const auto refused = settings::IniRefusal()) {
      std::string sentence(without);
      // The clause opens a sentence here, so "the name columns stay empty" becomes "The name
      // columns stay empty". The cast to unsigned char is needed because toupper is undefined for
      // negative values.
      if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
      result.warning = common::RefusalText(*refused) + " " + sentence + ".";
    } else {
      result.no_file = true;
    }
    return result;
  }
  // Settings that name no equipment file count the same as no settings.
  if (settings::szEqpName.empty()) {
    result.no_file = true;
    return result;
  }
  result.names = equipment::ReadCatalogueFile(settings::szEqpName.view());
  if (!result.names)
    result.warning = "the equipment file " + settings::szEqpName.str() +
                     " of the settings cannot be read; " + std::string(without) + ".";
  return result;
}

}  // namespace cli
