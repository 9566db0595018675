/*
 * Holds one saved game in memory and moves it between the disk and the main window. Loading, from
 * the chooser or a given path, ends in Read, which replaces the image and only then sets the
 * globals that describe it: size, layout offset, file name and the record of what is on disk. Save
 * and RestoreGame hand that record to checked_save. Undo, redo and undo-all change the image
 * through its history, and a step that replaces the whole content has Size and Offset worked out
 * again.
 */
#include "dialogs/editor/game_file.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/file.h"
#include "dialogs/common/checked_save.h"
#include "dialogs/common/chooser.h"
#include "dialogs/common/error_box.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/catalogue.h"
#include "messages/read_failure.h"
#include "model/savegame/diff.h"
#include "model/savegame/game.h"

namespace editor {

using namespace main_window_ids;

common::Image DStr;
std::uint32_t Size = 0;
std::uint32_t Offset = 0;
common::FileNameText<119> szFileName;
// Slot i belongs to line i of the unit list. Slots past the listed units keep values from an
// earlier fill, so read them through ListedUnits.
std::array<std::uint32_t, 200> PosArr{};
std::int16_t AXIS = 1;
backups::Known gameKnown;

int Load(toolkit::Dialog* owner) {
  decltype(szFileName) chosen;
  if (!dialogs::OpenFileName(chosen, kSavedGameFilter, owner)) return 0;
  return LoadFile(chosen.view(), owner);
}

toolkit::OpenFileResult GivenFile(std::string path, bool exact) {
  // Where the bare name starts: "saves/a.sav" has 11 characters and its name 5, so the offset is
  // 6. It is taken before path is moved from.
  const std::size_t offset = path.size() - common::FileNameOf(path).size();
  return {std::move(path), offset, exact};
}

std::optional<std::string> GivenPath(const toolkit::OpenFileResult& file,
                                     toolkit::Dialog* owner) {
  // Tested first, so that a file of another type never reaches TakeFileName.
  if (!common::HasExtension(file.path, ".sav")) {
    dialogs::ErrorBox(owner,
                      std::string(common::FileNameOf(file.path)) + " is not a saved game (*.sav).");
    return std::nullopt;
  }
  std::string path;
  if (!dialogs::TakeFileName(path, file, owner)) return std::nullopt;
  return path;
}

int LoadGiven(const toolkit::OpenFileResult& file, toolkit::Dialog* owner) {
  const std::optional<std::string> path = GivenPath(file, owner);
  return path ? LoadFile(*path, owner) : 0;
}

namespace {

enum class Reading { Load, Restore };

// A Load starts the history afresh; a restore is a step in it.
int Read(std::string_view path, toolkit::Dialog* owner, Reading reading) {
  // The time before the read, so that a change while it reads shows at Save.
  const auto modified = backups::ModifiedTime(std::string(path));
  // Read into a local result: a failure returns before DStr or any of the globals is touched,
  // which keeps the previous game whole.
  savegame::ReadResult read = savegame::ReadGame(path, decltype(szFileName)::kCapacity);
  if (read.failure) {
    const std::string name(common::FileNameOf(path));
    // A folder, a device or a FIFO is refused unopened, and said so.
    const bool not_file = *read.failure == savegame::ReadFailure::CannotOpen &&
                          common::IsNotRegularFile(std::string(path).c_str());
    dialogs::ErrorBox(owner, common::IsMissing(path) ? name + " does not exist."
                             : not_file              ? common::NotRegularText(name)
                                                     : messages::GameReadFailureText(*read.failure, name));
    return 0;
  }
  // A restore can be a step only when a game is held to step back to and no other step is open;
  // otherwise the content is assigned as in a load. MarkSaved follows because these bytes came
  // from the file, though the history sees them as a change.
  if (reading == Reading::Restore && !DStr.Empty() && !DStr.history().StepOpen()) {
    DStr.Restore(std::move(read.image));
    DStr.MarkSaved();
  } else {
    DStr.Assign(std::move(read.image));
  }
  Size = DStr.Size();
  szFileName = path;
  Offset = read.offset;
  // When the time could not be read, the clock's epoch stands in for it.
  gameKnown = backups::KnownOf(DStr.Bytes(), modified.value_or(std::filesystem::file_time_type{}));
  return 1;
}

// After a step that replaced the whole content, its layout is found afresh,
// as a load of that content would find it.
void Refit() {
  Size = DStr.Size();
  Offset = savegame::FindOffset(DStr.Bytes());
}

// A step that is not whole keeps Size and Offset as they are.
common::StepResult Fitted(common::StepResult result) {
  if (result.whole) Refit();
  return result;
}

}  // namespace

int LoadFile(std::string_view path, toolkit::Dialog* owner) {
  return Read(path, owner, Reading::Load);
}

namespace {

std::string CannotSave() {
  return std::string(common::FileNameOf(szFileName.view())) + " cannot be opened for saving.";
}

// The content is now the file's.
int Saved() {
  DStr.MarkSaved();
  return 1;
}

}  // namespace

int Save(toolkit::Dialog* owner) {
  if (DStr.Empty()) return 0;  // no game held
  const std::string path(szFileName.view());
  // Looked up at each save, so a file removed since the load leads to its own question. On both
  // paths the image is marked as saved only after checked_save reports success.
  if (common::IsMissing(path)) {
    // Some games write a new file and remove the old one.
    const std::string name(common::FileNameOf(path));
    return checked_save::SaveAgain(owner, path, DStr.Bytes(), gameKnown,
                                   name + " no longer exists. Save the game as " + name + " again?",
                                   CannotSave())
               ? Saved()
               : 0;
  }
  return checked_save::Save(owner, path, DStr.Bytes(), gameKnown, CannotSave()) ? Saved() : 0;
}

int RestoreGame(const std::string& backup, toolkit::Dialog* owner) {
  // A copy, because Read takes a view of this path and assigns szFileName from it.
  const std::string path(szFileName.view());
  if (!checked_save::Restore(owner, path, backup, gameKnown, CannotSave())) return 0;
  // Read replaces gameKnown, so the record as the restore left it is kept here. It is put back
  // only when length, digest and time all match; if the file was changed in between, the fresh
  // record stands.
  const backups::Known restored = gameKnown;
  if (!Read(path, owner, Reading::Restore)) return 0;
  // Read back as we wrote it: our own, so the next Save needs no backup of it.
  if (gameKnown.length == restored.length && gameKnown.digest == restored.digest &&
      gameKnown.modified == restored.modified)
    gameKnown = restored;
  return 1;
}

void Add2List(toolkit::Dialog& window, int side) {
  const auto units = savegame::Units(DStr.Bytes(), Offset, side, PosArr.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    window.ListAdd(kUnitList, units[i].name);
    PosArr[i] = units[i].pos;
  }
  window.ListSelect(kUnitList, 0);
}

std::span<const std::uint32_t> ListedUnits(const toolkit::Dialog& window) {
  // A count of 250 would give 200 entries and a negative one none, so the span stays within
  // PosArr.
  const int listed = std::clamp(window.ListCount(kUnitList), 0, static_cast<int>(PosArr.size()));
  return std::span(PosArr).first(static_cast<std::size_t>(listed));
}

std::uint32_t PrestigePos(int side) { return savegame::PrestigePos(DStr.Bytes(), Offset, side); }

void ReleaseImage() {
  // Size, Offset and gameKnown go with the image they describe; szFileName and PosArr keep their
  // last values.
  DStr.Release();
  Size = 0;
  Offset = 0;
  gameKnown = {};
}

common::StepResult UndoGame() { return Fitted(DStr.Undo()); }

common::StepResult RedoGame() { return Fitted(DStr.Redo()); }

bool UndoAllGame() {
  // The unsaved test comes first, so equal content adds no step. The saved bytes may have another
  // length or layout, hence the Refit.
  if (!GameUnsaved() || !DStr.Restore(DStr.SavedBytes())) return false;
  Refit();
  return true;
}

bool GameUnsaved() { return !DStr.Empty() && DStr.Unsaved(); }

std::vector<changes::Change> GameChanges(std::span<const std::uint8_t> before,
                                         std::span<const std::uint8_t> after) {
  savegame::NameOf name_of;
  // Without a catalogue name_of stays empty, and the comparison has no equipment names to draw on.
  if (stats::EQP)
    name_of = [](std::uint16_t number) { return std::string(stats::TransportName(number)); };
  return savegame::CompareGames(before, after, name_of);
}

std::vector<changes::Change> GameChanges() {
  if (DStr.Empty()) return {};
  // The saved bytes go first, so each change runs from the file's value to the one in memory.
  return GameChanges(DStr.SavedBytes(), DStr.Bytes());
}

}  // namespace editor
