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

// Lists side AXIS afresh and shows the unit whose record is at `pos` (the
// first, when none of the side's is), with the side's prestige.
void ShowUnitAt(toolkit::Dialog& window, std::uint32_t pos);

// The side-switch flow: stores the fields and checks every listed unit's
// position, then shows the other side. False, with nothing switched, when a
// value or a position was refused (and reported).
bool SwitchSide(toolkit::Dialog& window);

// Undo and redo, by key or from the list of changes: each takes one step of
// the game's history, or all of them back to the file on disk, and shows
// what it changed: the unit, on its side, with its values.

// Undoes the last step and shows it. Values typed and not stored are first
// stored as a change of unit stores them, with the same limit check, so that
// it is their step that is undone. False when there was nothing to undo, a
// typed value was refused, or the side it is on could not be shown (the
// side switch's check refused; the step is then taken back).
bool UndoStep(toolkit::Dialog& window);
// Redoes the step last undone and shows it, after storing typed values as
// UndoStep does (which, when they change the game, leaves nothing to redo).
bool RedoStep(toolkit::Dialog& window);
// Brings the game back to the file on disk as one step, which UndoStep
// takes back, and shows the unit shown as it is there, its side listed
// afresh. False when nothing differs from the file or as UndoStep.
bool UndoAll(toolkit::Dialog& window);

// The caption for a saved game at `path` on side `axis`: the file name, then
// " - Allies" (side 1) or " - Axis" (side 0).
std::string MainCaption(std::string_view path, int axis);

}  // namespace editor
