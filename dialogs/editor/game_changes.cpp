#include "dialogs/editor/game_changes.h"

#include <string>

#include "common/file.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "model/savegame/diff.h"
#include "model/savegame/game.h"

namespace editor {

using namespace main_window_ids;

namespace {

// The window after a step: the side listed afresh, since a step may rename,
// add or remove a unit; the line shown before stays shown where it still is.
void ShowStep(toolkit::Dialog& window, bool done) {
  if (!done) return;
  if (DStr.Size() != Size) {  // a whole content of another length
    Size = DStr.Size();
    Offset = savegame::FindOffset(DStr.Bytes());
  }
  const int line = curSel;
  ListSide(window);
  if (line > 0 && line < window.ListCount(kUnitList)) {
    window.ListSelect(kUnitList, line);
    curSel = static_cast<std::int16_t>(line);
    curPos = PosArr[static_cast<std::size_t>(line)];
    ShowUnit(window);
  }
  SetCoordinateLimits();
}

// The changes dialog's host: the main window and its game.
class GameHost final : public dialogs::ChangesHost {
 public:
  explicit GameHost(toolkit::Dialog& window) : window_(window) {}
  std::string FileName() const override { return std::string(common::FileNameOf(szFileName.view())); }
  std::vector<changes::Change> List() const override {
    return GameChanges(DStr.SavedBytes(), DStr.Bytes());
  }
  void Undo() override { UndoGame(window_); }
  void Redo() override { RedoGame(window_); }
  void UndoAll() override { UndoAllGame(window_); }
  void Select(const changes::Change& change) override { SelectChange(window_, change); }

 private:
  toolkit::Dialog& window_;
};

}  // namespace

std::vector<changes::Change> GameChanges(std::span<const std::uint8_t> before,
                                         std::span<const std::uint8_t> after) {
  savegame::NameOf name_of;
  if (stats::EQP)
    name_of = [](std::uint16_t number) { return std::string(stats::TransportName(number)); };
  return savegame::CompareGames(before, after, name_of);
}

void UndoGame(toolkit::Dialog& window) { ShowStep(window, DStr.Undo().done); }

void RedoGame(toolkit::Dialog& window) { ShowStep(window, DStr.Redo().done); }

void UndoAllGame(toolkit::Dialog& window) {
  ShowStep(window, DStr.Unsaved() && DStr.Restore(DStr.SavedBytes()));
}

void SelectChange(toolkit::Dialog& window, const changes::Change& change) {
  int side = -1;
  if (change.where == savegame::kSide1Caption) side = 1;
  if (change.where == savegame::kSide0Caption) side = 0;
  if (side < 0) return;  // bytes no unit or side explains
  if (side != AXIS && !SwitchSide(window)) return;
  if (change.slot < 0) return;  // the side's prestige: the side is what shows it
  const int count = window.ListCount(kUnitList);
  for (int line = 0; line < count; ++line) {
    if (PosArr[static_cast<std::size_t>(line)] != change.record) continue;
    if (line != curSel) ShowListed(window, line);
    return;
  }
}

void ChangesFlow(toolkit::Dialog& window) {
  {
    const common::ImageStep step(DStr);
    if (!StoreUnit(window, kAllFields)) return;
  }
  GameHost host(window);
  dialogs::ChangesDlg(&window, host);
}

}  // namespace editor
