// The saved game's changes not yet saved, as the main window shows them in
// the changes dialog and the backups dialog asks about them: the list, the
// steps back and forward through the game's history, and a change's unit
// shown in the window.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/changes/change.h"
#include "toolkit/toolkit.h"

namespace editor {

// What differs between two images of a saved game, in the file's order,
// equipment named from the catalogue when there is one.
std::vector<changes::Change> GameChanges(std::span<const std::uint8_t> before,
                                         std::span<const std::uint8_t> after);

// One step of the game's history back, or forward, then the window shows
// the game as it is now. Nothing when there is no step to take.
void UndoGame(toolkit::Dialog& window);
void RedoGame(toolkit::Dialog& window);
// The game back to its file's content on disk, as one step.
void UndoAllGame(toolkit::Dialog& window);
// Shows the change's side and unit in the window, with the checks of a
// side switch and a selection; a refused check leaves the window as it was.
void SelectChange(toolkit::Dialog& window, const changes::Change& change);

// The "Changes" button: the fields stored as Save stores them (a refused
// value stops it), then the changes dialog over the window.
void ChangesFlow(toolkit::Dialog& window);

}  // namespace editor
