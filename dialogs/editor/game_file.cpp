#include "dialogs/editor/game_file.h"

#include <filesystem>
#include <string>

#include "common/file.h"
#include "dialogs/common/checked_save.h"
#include "dialogs/common/chooser.h"
#include "dialogs/common/error_box.h"
#include "dialogs/editor/main_window_ids.h"
#include "model/savegame/game.h"

namespace editor {

using namespace main_window_ids;

common::Image DStr;
std::uint32_t Size = 0;
std::uint32_t Offset = 0;
common::FileNameText<119> szFileName;
std::array<std::uint32_t, 200> PosArr{};
std::int16_t AXIS = 1;
backups::Known gameKnown;

namespace {

std::string ReadFailureText(savegame::ReadFailure failure, const std::string& name) {
  using savegame::ReadFailure;
  switch (failure) {
    case ReadFailure::PathTooLong: return "The path of " + name + " is too long.";
    case ReadFailure::CannotOpen: return name + " cannot be opened for editing.";
    case ReadFailure::CannotRead: return name + " cannot be read.";
    case ReadFailure::TooLarge: return name + " is too large to be a saved game.";
    case ReadFailure::NoMemory: return "There is not enough memory to read " + name + ".";
    case ReadFailure::Incomplete: return name + " could not be read completely.";
    case ReadFailure::TooShort: return name + " is too short to be a saved game.";
  }
  return name + " cannot be read.";
}

}  // namespace

int Load(toolkit::Dialog* owner) {
  decltype(szFileName) chosen;
  if (!dialogs::OpenFileName(chosen, kSavedGameFilter, owner)) return 0;
  return LoadFile(chosen.view(), owner);
}

toolkit::OpenFileResult GivenFile(std::string path, bool exact) {
  const std::size_t offset = path.size() - common::FileNameOf(path).size();
  return {std::move(path), offset, exact};
}

std::optional<std::string> GivenPath(const toolkit::OpenFileResult& file,
                                     toolkit::Dialog* owner) {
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

// Reads the file at path as the game held: afresh (a load), or as one step
// from the game held (a restore over its own file).
int ReadAsGame(std::string_view path, toolkit::Dialog* owner, bool as_step) {
  // The time before the read, so that a change while it reads shows at Save.
  const auto modified = backups::ModifiedTime(std::string(path));
  savegame::ReadResult read = savegame::ReadGame(path, decltype(szFileName)::kCapacity);
  if (read.failure) {
    dialogs::ErrorBox(owner,
                      ReadFailureText(*read.failure, std::string(common::FileNameOf(path))));
    return 0;
  }
  if (!as_step || DStr.Empty() || !DStr.Restore(read.image))
    DStr.Assign(std::move(read.image));
  else
    DStr.MarkSaved();
  Size = DStr.Size();
  szFileName = path;
  Offset = read.offset;
  gameKnown = backups::KnownOf(DStr.Bytes(), modified.value_or(std::filesystem::file_time_type{}));
  return 1;
}

}  // namespace

int LoadFile(std::string_view path, toolkit::Dialog* owner) { return ReadAsGame(path, owner, false); }

namespace {

std::string CannotSave() {
  return std::string(common::FileNameOf(szFileName.view())) + " cannot be opened for saving.";
}

}  // namespace

int Save(toolkit::Dialog* owner) {
  if (DStr.Empty()) return 0;  // no game held
  if (!checked_save::Save(owner, std::string(szFileName.view()), DStr.Bytes(), gameKnown,
                          CannotSave()))
    return 0;
  DStr.MarkSaved();
  return 1;
}

int RestoreGame(const std::string& backup, toolkit::Dialog* owner) {
  const std::string path(szFileName.view());
  if (!checked_save::Restore(owner, path, backup, gameKnown, CannotSave())) return 0;
  const backups::Known restored = gameKnown;
  if (!ReadAsGame(path, owner, true)) return 0;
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

std::uint32_t PrestigePos(int side) { return savegame::PrestigePos(DStr.Bytes(), Offset, side); }

void ReleaseImage() {
  DStr.Release();
  Size = 0;
  Offset = 0;
  gameKnown = {};
}

}  // namespace editor
