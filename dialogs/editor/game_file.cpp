#include "dialogs/editor/game_file.h"

#include <algorithm>
#include <string>

#include "common/file.h"
#include "dialogs/editor/main_window_ids.h"
#include "model/savegame/game.h"
#include "settings/chooser.h"

namespace editor {

using namespace main_window_ids;

std::vector<std::uint8_t> DStr;
std::uint32_t Size = 0;
std::uint32_t Offset = 0;
common::FixedText<120> szFileName;
std::array<std::uint32_t, 200> PosArr{};
std::int16_t AXIS = 1;

namespace {

void Refuse(toolkit::Dialog* owner, const std::string& text) {
  toolkit::MessageBox(owner, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
}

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
  common::FixedText<120> chosen;
  if (!settings::OpenFileName(chosen, kSavedGameFilter, owner)) return 0;
  return LoadFile(chosen.view(), owner);
}

int LoadFile(std::string_view path, toolkit::Dialog* owner) {
  savegame::ReadResult read = savegame::ReadGame(path, decltype(szFileName)::kCapacity);
  if (read.failure) {
    Refuse(owner, ReadFailureText(*read.failure, std::string(common::FileNameOf(path))));
    return 0;
  }
  DStr = std::move(read.image);
  Size = static_cast<std::uint32_t>(DStr.size());
  szFileName = path;
  Offset = read.offset;
  return 1;
}

int Save(toolkit::Dialog* owner) {
  if (DStr.empty()) return 0;  // no game held
  const std::string name(common::FileNameOf(szFileName.view()));
  const auto failed = savegame::WriteGame(szFileName.view(), Image());
  if (failed == savegame::WriteFailure::CannotOpen) {
    Refuse(owner, name + " cannot be opened for saving.");
    return 0;
  }
  if (failed) {
    Refuse(owner, name + " could not be written completely.");
    return 0;
  }
  return 1;
}

void Add2List(toolkit::Dialog& window, int side) {
  const auto units = savegame::Units(Image(), Offset, side, PosArr.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    window.ListAdd(kUnitList, units[i].name);
    PosArr[i] = units[i].pos;
  }
  window.ListSelect(kUnitList, 0);
}

std::uint32_t PrestigePos(int side) { return savegame::PrestigePos(Image(), Offset, side); }

void ReleaseImage() {
  DStr.clear();
  DStr.shrink_to_fit();
  Size = 0;
  Offset = 0;
}

std::span<std::uint8_t> Image() {
  return std::span(DStr).first(std::min<std::size_t>(Size, DStr.size()));
}

}  // namespace editor
