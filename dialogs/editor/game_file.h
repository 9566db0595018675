// The saved game the main window edits: its document, one whole-file image
// with one way in, and the flows that load it, save it and list a side's units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "common/image.h"
#include "model/backups/save.h"
#include "model/changes/change.h"
#include "toolkit/toolkit.h"

namespace editor {

inline constexpr const char* kSavedGameFilter = "Saved Games (*.sav)|*.sav|";

// The image, empty when no game is loaded. Everything reads and writes it
// through its interface (common::Image), so every change passes one place.
extern common::Image DStr;
extern std::uint32_t Size;  // DStr.Size(), under the name the flows use
extern std::uint32_t Offset;
extern common::FileNameText<119> szFileName;
extern std::array<std::uint32_t, 200> PosArr;
extern std::int16_t AXIS;  // side shown: 1 or 0
extern backups::Known gameKnown;  // what was last read from or written to szFileName

// Asks for a saved game and reads it whole. 1 when read; 0 when cancelled or
// refused (a message box owned by `owner` says why); the previous game stays.
int Load(toolkit::Dialog* owner);
// Reads the file at path as the new game, as Load does after the chooser.
int LoadFile(std::string_view path, toolkit::Dialog* owner);
// Reads a saved game named from outside the chooser (the command line, a
// drop) as Load reads a chosen one, with the chooser's checks, and szDirName
// then remembers its folder. A name that does not end in ".sav" (in any case)
// is refused: the chooser offers no other. 1 when read; 0 when refused.
int LoadGiven(const toolkit::OpenFileResult& file, toolkit::Dialog* owner);
// The checks of LoadGiven before it reads: the path to read, or nothing when
// refused (told over `owner`).
std::optional<std::string> GivenPath(const toolkit::OpenFileResult& file, toolkit::Dialog* owner);
// The file at `path` as the chooser gives one, `exact` as the system's
// name converted.
toolkit::OpenFileResult GivenFile(std::string path, bool exact = true);
// Writes the image over szFileName, after asking when the file changed on
// disk since it was loaded or saved, and after a backup of a content not our
// own; the image then counts as saved. 1 when written; 0 when the user said
// No or on failure (reported).
int Save(toolkit::Dialog* owner);
// Puts the backup at `backup` back over szFileName and reads it as LoadFile
// does, but as one step of the history that can be undone, with the content
// saved as the file's. 1 when restored and read; 0 on failure (reported).
int RestoreGame(const std::string& backup, toolkit::Dialog* owner);
// Appends side `side`'s occupied units to the unit list and PosArr, then
// selects line 0. Callers clear the list first.
void Add2List(toolkit::Dialog& window, int side);
// The record positions of the units the unit list shows, line by line.
std::span<const std::uint32_t> ListedUnits(const toolkit::Dialog& window);
// Image position of side `side`'s prestige word in the game held; without
// a game, UINT32_MAX, which no image reaches.
std::uint32_t PrestigePos(int side);
// What differs between two images of a saved game, in the file's order,
// equipment named from the catalogue when there is one.
std::vector<changes::Change> GameChanges(std::span<const std::uint8_t> before,
                                         std::span<const std::uint8_t> after);
// Drops the image (Exit).
void ReleaseImage();

// The history of the game held, kept until another Load. A user action that
// writes more than once holds a common::ImageStep on DStr around its writes,
// so that it is one step. Undo and redo take one step and give the bytes it
// wrote back (common::StepResult), after which Size and Offset fit the image
// again; savegame::PlaceOf(DStr.Bytes(), Offset, result.ranges) names the
// unit or prestige it reached. A `whole` step (a restore, Undo all) may have
// changed any unit: the list is filled again.
common::StepResult UndoGame();
common::StepResult RedoGame();
// Back to the content as last read or saved, as one step that can itself be
// undone; false, with no step, when nothing differs.
bool UndoAllGame();
// True when a game is held whose image differs from the file as last read
// or written; an undo back to that content leaves nothing unsaved.
bool GameUnsaved();
// What differs from the file as last read or written to the image now, in
// the file's order; equipment by its catalogue name while there is one.
std::vector<changes::Change> GameChanges();

}  // namespace editor
