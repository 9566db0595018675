// The main editor window "EDITOR": the program's working surface and its
// event loop. It loads a saved game, lists one side's units, shows and stores
// the unit selected, saves, switches sides and opens every other dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/editor/main_window_ids.h"
#include "toolkit/toolkit.h"

namespace editor {

extern std::int16_t LOAD;  // 1 once a game has been loaded

// Runs the window modally until "Exit"; returns 0. A `given` file (named on
// the command line) is read once the window shows, as a dropped one is: as
// if chosen in Load.
int MainDlg(toolkit::Dialog* owner,
            std::optional<toolkit::OpenFileResult> given = std::nullopt);
bool MAINDLGPROC(toolkit::Dialog& window, const toolkit::Message& message);

// Lists side AXIS afresh in the unit list and shows its first unit and the
// side's prestige, as after a Load or a change of side.
void ListSide(toolkit::Dialog& window);

// The caption for a saved game at `path` on side `axis`: the file name, then
// " - Allies" (side 1) or " - Axis" (side 0).
std::string MainCaption(std::string_view path, int axis);

}  // namespace editor
