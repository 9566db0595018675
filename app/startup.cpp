#include "app/startup.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/location_dialogs.h"
#include "common/file.h"
#include "dialogs/common/error_box.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/stats/catalogue.h"
#include "settings/settings.h"
#include "toolkit/toolkit.h"

namespace app {

toolkit::OpenFileResult CommandLineFile(std::string_view text, bool exact) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(common::PathFromText(text), error);
  return editor::GivenFile(error ? std::string(text) : common::TextFromPath(path.lexically_normal()),
                           exact);
}

int WinMain(const std::optional<toolkit::OpenFileResult>& given) {
  // A second start brings the running editor to the front and hands it its
  // file; it must not touch the settings the first one will write when it ends.
  if (!toolkit::ClaimSingleInstance("Muro", given && given->exact ? given->path : std::string()))
    return 0;

  // First run and the user gave up: leave no settings file behind.
  if (!settings::LoadIni()) {
    // A folder refused as not the user's own is named, with why, before the
    // first-run questions.
    if (const auto refused = settings::IniRefusal())
      dialogs::ErrorBox(nullptr, common::RefusalText(*refused));
    if (!NewDlg(nullptr)) return 0;
  }

  if (stats::LoadEQP(settings::szEqpName.view()))
    stats::EQP = 1;
  else
    stats::EQP = static_cast<std::int16_t>(UnableDlg(nullptr));

  editor::MainDlg(nullptr, given);
  if (!settings::SaveIni()) {
    // Said once, since the settings of this run are lost; the program still ends.
    const std::string target = common::TextFromPath(settings::IniWritePath());
    std::string text = target.empty() ? "The settings could not be written."
                                      : "The settings could not be written to " + target + ".";
    if (const auto refused = settings::IniRefusal()) text.append(" ").append(common::RefusalText(*refused));
    dialogs::ErrorBox(nullptr, text);
  }
  return 0;
}

}  // namespace app
