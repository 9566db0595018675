#include "dialogs/editor/main_window.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/file.h"
#include "common/image.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/common/unsaved.h"
#include "dialogs/editor/backups_dialog.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog.h"
#include "dialogs/editor/unit_commands.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/options/options_dialog.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/catalogue.h"
#include "model/savegame/diff.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"

namespace editor {

using namespace main_window_ids;

// ShowLoaded sets it and nothing here clears it: a later load that is refused keeps the previous
// game, so the 1 still holds.
std::int16_t LOAD = 0;

namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;

constexpr unsigned kField = st::kBorder | st::kTabStop;
constexpr unsigned kButton = st::kTabStop;
// kNotify matters to OnCommand, which waits for SelChange from the unit list and DblClick from the
// replace list.
constexpr unsigned kList = st::kBorder | st::kVScroll | st::kNotify | st::kTabStop;

constexpr std::array kEditorControls{
    Control{kNoId, Kind::Static, "Units :", {6, 8, 60, 8}, 0},
    Control{kUnitList, Kind::ListBox, "", {4, 21, 82, 173}, kList},
    Control{kNoId, Kind::Static, "Prestige :", {97, 22, 38, 10}, 0},
    Control{kPrestigeField, Kind::Edit, "", {139, 21, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Experience :", {96, 46, 41, 11}, 0},
    Control{kExperienceField, Kind::Edit, "", {139, 45, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Strenght :", {96, 59, 42, 11}, 0},
    Control{kStrengthField, Kind::Edit, "", {139, 59, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Fuel :", {96, 74, 29, 11}, 0},
    Control{kFuelField, Kind::Edit, "", {139, 73, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Ammo :", {96, 88, 27, 11}, 0},
    Control{kAmmoField, Kind::Edit, "", {139, 87, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Ent :", {96, 102, 24, 11}, 0},
    Control{kEntrenchmentField, Kind::Edit, "", {139, 101, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Move :", {96, 116, 31, 11}, 0},
    Control{kMovesField, Kind::Edit, "", {139, 115, 28, 12}, kField},
    Control{kNoId, Kind::Static, "X-Coord :", {96, 130, 34, 11}, 0},
    Control{kXField, Kind::Edit, "", {139, 129, 28, 12}, kField},
    Control{kNoId, Kind::Static, "Y-Coord :", {96, 144, 33, 11}, 0},
    Control{kYField, Kind::Edit, "", {139, 143, 28, 12}, kField},
    Control{kMaxAllButton, Kind::PushButton, "Max all", {93, 159, 34, 14}, kButton},
    Control{kMaxButton, Kind::PushButton, "Max", {134, 159, 34, 14}, kButton},
    Control{kInfoButton, Kind::PushButton, "Info", {93, 176, 34, 14}, kButton},
    Control{kDeleteButton, Kind::PushButton, "Delete", {134, 176, 34, 14}, kButton},
    Control{kNoId, Kind::Static, "Transport :", {4, 197, 39, 9}, 0},
    Control{kTransportField, Kind::Edit, "", {44, 196, 76, 12},
            st::kBorder | st::kReadOnly | st::kTabStop},
    Control{kChangeButton, Kind::PushButton, "Change", {125, 195, 35, 14}, kButton},
    Control{120, Kind::RadioButton, "Infantry", {177, 30, 60, 10}, kButton},  // the run's stop
    Control{121, Kind::RadioButton, "Tank", {177, 43, 52, 10}, 0},
    Control{122, Kind::RadioButton, "Recon", {177, 56, 49, 10}, 0},
    Control{123, Kind::RadioButton, "Anti-tank", {177, 69, 50, 10}, 0},
    Control{124, Kind::RadioButton, "Artillery", {177, 82, 50, 10}, 0},
    Control{125, Kind::RadioButton, "Anti-aircraft", {177, 95, 51, 10}, 0},
    Control{126, Kind::RadioButton, "Air-defense", {177, 108, 50, 10}, 0},
    Control{127, Kind::RadioButton, "Fortification", {177, 121, 56, 10}, 0},
    Control{128, Kind::RadioButton, "Fighter", {177, 134, 60, 10}, 0},
    Control{129, Kind::RadioButton, "Tact. Bomber", {177, 147, 56, 10}, 0},
    Control{130, Kind::RadioButton, "Level bomber", {177, 160, 60, 10}, 0},
    Control{131, Kind::RadioButton, "All", {177, 173, 43, 10}, 0},
    Control{kShowGroup, Kind::GroupBox, "Show", {173, 17, 70, 173}, 0},
    Control{kNoId, Kind::Static, "Replace Unit  with :", {171, 5, 68, 11}, 0},
    Control{kReplaceButton, Kind::PushButton, "Replace", {267, 2, 50, 14}, kButton},
    Control{kReplaceList, Kind::ListBox, "", {250, 21, 82, 173}, kList},
    Control{kLoadButton, Kind::PushButton, "Load", {5, 215, 38, 14}, kButton},
    Control{kSaveButton, Kind::PushButton, "Save", {48, 215, 38, 14}, kButton},
    Control{kExitButton, Kind::PushButton, "Exit", {91, 215, 38, 14}, kButton},
    Control{kOptionsButton, Kind::PushButton, "Options", {134, 215, 38, 14}, kButton},
    Control{kStatsButton, Kind::PushButton, "Edit Stats", {177, 215, 38, 14}, kButton},
    Control{kBackupsButton, Kind::PushButton, "Backups", {220, 215, 38, 14}, kButton},
    // 33 units: any narrower, Qt's button margins cut the text.
    Control{kChangesButton, Kind::PushButton, "Changes", {260, 215, 33, 14}, kButton},
    Control{kSideButton, Kind::PushButton, "Axis >>", {294, 215, 38, 14}, kButton},
};

// Posted at the opening when a file was named on the command line.
constexpr int kOpenGiven = 0x7F00;

constexpr std::array kEditorKeys{
    toolkit::Accelerator{'S', kSaveButton},
    toolkit::Accelerator{'O', kLoadButton},
    toolkit::Accelerator{'Z', kUndoCommand},
    toolkit::Accelerator{'Y', kRedoCommand},
    toolkit::Accelerator{'Z', kRedoCommand, true},
};

// Its label has a capital and two blanks from the game's era.
constexpr std::array kEditorNames{toolkit::SpokenName{kReplaceList, "Replace unit with"}};

// A system menu with Minimize and Close, which acts as "Exit" does. A saved
// game dropped on it is loaded.
constexpr toolkit::Template kEditor{
    .name = "EDITOR",
    .caption = "Axis",
    .rect = {0, 0, 337, 231},
    .frame = toolkit::frame::kCaption | toolkit::frame::kModalFrame |
             toolkit::frame::kSystemMenu | toolkit::frame::kMinimizeBox |
             toolkit::frame::kAcceptFiles,
    .window_name = "Muro",
    .controls = kEditorControls,
    .accelerators = kEditorKeys,
    .names = kEditorNames,
};

// MainDlg opens the window by the template's name, so this has to have run by then; at namespace
// scope it does so during static initialization.
const bool registered = toolkit::RegisterTemplate(kEditor);

constexpr const char* kSide1Caption = " - Allies";
constexpr const char* kSide0Caption = " - Axis";
constexpr const char* kSide1Button = "Axis >>";  // the button names the other side
constexpr const char* kSide0Button = "Allies >>";

// Without a catalogue its names are all blank: the list stays empty.
void FillReplaceList(toolkit::Dialog& window) {
  if (stats::EQP == 0) {
    window.ListReset(kReplaceList);
    return;
  }
  stats::GetList2(window, kReplaceList, stats::CheckR(window, kFirstClass, kLastClass));
}

// The unit at curPos, or empty fields when the side lists no unit.
void ShowCurrent(toolkit::Dialog& window) {
  if (HasCurrentUnit(window)) {
    ShowUnit(window);
    return;
  }
  // Covers the ids 102 to 109. Prestige, 110, belongs to the side rather than to a unit, and
  // ListSide has ShowPrestige fill it.
  for (int id = kExperienceField; id <= kYField; ++id) window.SetText(id, "");
  window.SetText(kTransportField, "");
}

}  // namespace

// The reset comes first because Add2List appends lines but fills PosArr from entry 0, and the two
// must match. For a side without units PosArr[0] still holds an earlier position, which is why
// ShowCurrent asks HasCurrentUnit before it shows the unit at curPos.
void ListSide(toolkit::Dialog& window) {
  window.ListReset(kUnitList);
  Add2List(window, AXIS);
  curSel = 0;
  curPos = PosArr[0];
  ShowCurrent(window);
  ShowPrestige(window);
}

void ShowUnitAt(toolkit::Dialog& window, std::uint32_t pos) {
  window.ListReset(kUnitList);
  Add2List(window, AXIS);
  const auto listed = ListedUnits(window);
  const auto found = std::ranges::find(listed, pos);
  const int line = found == listed.end() ? 0 : static_cast<int>(found - listed.begin());
  window.ListSelect(kUnitList, line);
  curSel = static_cast<std::int16_t>(line);
  curPos = PosArr[static_cast<std::size_t>(line)];
  ShowCurrent(window);
  ShowPrestige(window);
}

namespace {

void SetCaption(toolkit::Dialog& window) {
  window.SetCaption(MainCaption(szFileName.view(), AXIS));
}

// Makes the unit at list line `index` the current one.
void MakeCurrent(int index) {
  // An index outside the table, such as -1, leaves the current unit as it is.
  if (index < 0 || static_cast<std::size_t>(index) >= PosArr.size()) return;
  curSel = static_cast<std::int16_t>(index);
  curPos = PosArr[static_cast<std::size_t>(index)];
}

// Stores every field, then checks every listed unit's position; on a
// reported unit that unit becomes the current one.
bool StoreAndCheck(toolkit::Dialog& window) {
  // Storing comes before the check, so that TestLim sees the values just typed and not those from
  // before the edit.
  if (!StoreUnit(window, kAllFields)) return false;
  const PositionCheck check = TestLim(window);
  if (!check.ok) {
    // Later commands, such as Info and Change, work on the record at curPos, so it has to follow
    // the unit that was reported.
    MakeCurrent(check.index);
    return false;
  }
  return true;
}

// The window after a game was read: its units, caption and limits.
void ShowLoaded(toolkit::Dialog& window) {
  // AXIS is not reset: a game read while side 0 is shown opens on side 0, and the side button's
  // text stays right without being set.
  ListSide(window);
  SetCaption(window);
  SetCoordinateLimits();
  LOAD = 1;
}

bool MayDropGame(toolkit::Dialog& window);

void LoadFlow(toolkit::Dialog& window) {
  if (!MayDropGame(window)) return;
  if (Load(&window)) ShowLoaded(window);
}

// A file named on the command line, or dropped: as if chosen in Load, and
// asked about once it is one Load would read.
void LoadGivenFlow(toolkit::Dialog& window, const toolkit::OpenFileResult& file) {
  const std::optional<std::string> path = GivenPath(file, &window);
  if (!path || !MayDropGame(window)) return;
  if (LoadFile(*path, &window)) ShowLoaded(window);
}

// MainDlg puts the file here because the window procedure is handed only the window and a message;
// the kOpenGiven case takes it out again.
std::optional<toolkit::OpenFileResult> given_file;  // for the window opening

// Line `line` of the unit list shown, after the fields were stored into the
// unit shown until now; false, with nothing changed, when a value is refused.
bool ShowListed(toolkit::Dialog& window, int line) {
  if (!StoreUnit(window, kUnitFields)) return false;
  if (line < 0) return true;  // nothing selected: the store is all
  window.ListSelect(kUnitList, line);
  MakeCurrent(line);
  ShowUnit(window);
  return true;
}

void SelectionFlow(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  if (!ShowListed(window, window.ListSelection(kUnitList))) window.ListSelect(kUnitList, curSel);
}

bool SaveFlow(toolkit::Dialog& window) { return StoreAndCheck(window) && Save(&window); }

// Before the game held is dropped: true to go on, after asking when it has
// changes not saved, or values typed and not stored. Yes saves as "Save"
// does; a save refused or failed drops nothing.
bool MayDropGame(toolkit::Dialog& window) {
  if (!LOAD || DStr.Empty() || (!GameUnsaved() && !FieldsTyped(window))) return true;
  switch (dialogs::AskToSave(&window, szFileName.view())) {
    case toolkit::kIdYes: return SaveFlow(window);
    case toolkit::kIdNo: return true;
    default: return false;
  }
}

void ExitFlow(toolkit::Dialog& window) {
  if (!MayDropGame(window)) return;
  ReleaseImage();
  window.End(0);
}

// Field 115 from the transport of the unit at curPos, as ShowUnit fills it.
void ShowTransport(toolkit::Dialog& window) {
  const std::uint16_t number =
      savegame::unit::GetNumber(DStr.Bytes(), curPos, savegame::unit::kTransport);
  window.SetText(kTransportField, stats::TransportName(number));
}

void ChangeTransport(toolkit::Dialog& window) {
  // On 0 the record was not written, so the field already shows what it holds.
  if (ChTrans(&window, curPos)) ShowTransport(window);
}

void BackupsFlow(toolkit::Dialog& window) {
  switch (BackupsDlg(&window)) {
    // The restored game is already in the image, so the window only has to show it, not load it
    // again.
    case Restored::Game: ShowLoaded(window); break;
    case Restored::Equipment:
      // What shows the catalogue; the fields typed into stay as they are.
      FillReplaceList(window);
      // Without a game or a unit there is no record from which to read a transport number.
      if (LOAD && HasCurrentUnit(window)) ShowTransport(window);
      break;
    case Restored::Nothing: break;
  }
}

// ---- Undo, redo and the changes dialog --------------------------------------

// The change's side and unit shown, with the checks of a side switch and a
// selection; a refused check leaves the window as it was.
void SelectChange(toolkit::Dialog& window, const changes::Change& change) {
  int side = -1;
  if (change.where == savegame::kSide1Caption) side = 1;
  if (change.where == savegame::kSide0Caption) side = 0;
  if (side < 0) return;  // bytes that no unit or side explains
  if (side != AXIS && !SwitchSide(window)) return;
  if (change.slot < 0) return;  // the side's prestige: the side shows it
  const auto listed = ListedUnits(window);
  const auto found = std::ranges::find(listed, change.record);
  if (found == listed.end()) return;
  const int line = static_cast<int>(found - listed.begin());
  if (line != curSel) ShowListed(window, line);
}

// The changes dialog's host: this window and its game.
class GameHost final : public dialogs::ChangesHost {
 public:
  explicit GameHost(toolkit::Dialog& window) : window_(window) {}
  std::string FileName() const override { return std::string(common::FileNameOf(szFileName.view())); }
  std::vector<changes::Change> List() const override { return GameChanges(); }
  void Undo() override { editor::UndoStep(window_); }
  void Redo() override { editor::RedoStep(window_); }
  void UndoAll() override { editor::UndoAll(window_); }
  void Select(const changes::Change& change) override { SelectChange(window_, change); }

 private:
  toolkit::Dialog& window_;
};

// The fields stored as Save stores them, so the list holds what was typed;
// a refused value stops it.
void ChangesFlow(toolkit::Dialog& window) {
  {
    const common::ImageStep step(DStr);
    if (!StoreUnit(window, kAllFields)) return;
  }
  GameHost host(window);
  dialogs::ChangesDlg(&window, host);
}

// The commands on the unit shown; false for any other id.
bool OnUnitCommand(toolkit::Dialog& window, int id, toolkit::Notify code) {
  using toolkit::Notify;
  const bool catalogue = stats::EQP != 0;
  const bool clicked = code == Notify::Clicked;
  // Commands on the unit shown need one; a side without units has none.
  const bool unit = LOAD != 0 && HasCurrentUnit(window);
  // Each command, with the dialog it opens, is one step of the history.
  const common::ImageStep step(DStr);
  switch (id) {
    case kReplaceButton:
      if (clicked && unit && catalogue) Replace(window);
      return true;
    case kReplaceList:
      if (code == Notify::DblClick && unit && catalogue) Replace(window);
      return true;
    case kMaxButton:
      if (clicked && unit) Max(window);
      return true;
    case kMaxAllButton:
      if (clicked && unit) MaxAll(window);
      return true;
    case kDeleteButton:
      if (clicked && unit) Delete(window);
      return true;
    case kChangeButton:
      if (clicked && unit && catalogue) ChangeTransport(window);
      return true;
    case kInfoButton:
      if (clicked && unit) InfoDlg(&window, curPos);
      return true;
    default:
      return false;
  }
}

bool OnCommand(toolkit::Dialog& window, int id, toolkit::Notify code) {
  using toolkit::Notify;
  const bool loaded = LOAD != 0;
  const bool catalogue = stats::EQP != 0;
  const bool clicked = code == Notify::Clicked;

  if (id >= kFirstClass && id <= kLastClass) {
    FillReplaceList(window);
    return true;
  }
  if (OnUnitCommand(window, id, code)) return true;
  switch (id) {
    case kLoadButton:
      if (clicked) LoadFlow(window);
      return true;
    case kUnitList:
      if (code == Notify::SelChange && loaded) SelectionFlow(window);
      return true;
    case kSaveButton:
      if (clicked && loaded) SaveFlow(window);
      return true;
    case kSideButton:
      if (clicked && loaded) SwitchSide(window);
      return true;
    case kExitButton:
      if (clicked) ExitFlow(window);
      return true;
    case kUndoCommand:
      UndoStep(window);
      return true;
    case kRedoCommand:
      RedoStep(window);
      return true;
    case kOptionsButton:
      if (clicked) options::Option(&window);
      return true;
    case kStatsButton:
      if (clicked && catalogue) stats::View(&window);
      if (clicked && !catalogue)
        toolkit::MessageBox(&window,
                            "Edit Stats needs the equipment file panzequp.eqp. Choose it in Options.",
                            "Note", toolkit::Icon::Exclamation);
      return true;
    case kBackupsButton:
      if (clicked) BackupsFlow(window);
      return true;
    case kChangesButton:
      if (clicked && loaded) ChangesFlow(window);
      return true;
    case kOpenGiven:
      if (given_file) LoadGivenFlow(window, *std::exchange(given_file, std::nullopt));
      return true;
    case toolkit::kIdCancel:
      // The close request acts as "Exit"; Escape leaves the window as it is.
      if (code == Notify::Close) ExitFlow(window);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SwitchSide(toolkit::Dialog& window) {
  if (!StoreAndCheck(window)) return false;
  AXIS = AXIS ? 0 : 1;
  ListSide(window);
  window.SetText(kSideButton, AXIS ? kSide1Button : kSide0Button);
  SetCaption(window);
  return true;
}

namespace {

// Shows what a step changed: the unit or prestige it reached first, on its
// side; after a step of the whole content, or of bytes of no unit, the unit
// shown, listed afresh. False when the side could not be shown.
bool ShowChange(toolkit::Dialog& window, const common::StepResult& step) {
  SetCoordinateLimits();  // a restore may bring another map's
  const std::optional<savegame::Place> place =
      step.whole ? std::nullopt : savegame::PlaceOf(DStr.Bytes(), Offset, step.ranges);
  if (place && place->side != AXIS && !SwitchSide(window)) return false;
  ShowUnitAt(window, place && place->slot >= 0 ? place->pos : curPos);
  return true;
}

// Values typed into the fields and not stored are stored first, as a change
// of unit stores them; false when one is refused.
bool StoreTyped(toolkit::Dialog& window) {
  return !FieldsTyped(window) || StoreUnit(window, kAllFields);
}

// Takes one step back or forward and shows it; a step whose side cannot be
// shown is taken back again, so that nothing changes unseen.
bool TakeStep(toolkit::Dialog& window, bool back) {
  if (!LOAD || DStr.Empty() || !StoreTyped(window)) return false;
  const common::StepResult step = back ? UndoGame() : RedoGame();
  if (!step.done) return false;
  if (ShowChange(window, step)) return true;
  back ? RedoGame() : UndoGame();
  return false;
}

}  // namespace

bool UndoStep(toolkit::Dialog& window) { return TakeStep(window, true); }

bool RedoStep(toolkit::Dialog& window) { return TakeStep(window, false); }

bool UndoAll(toolkit::Dialog& window) {
  if (!LOAD || DStr.Empty() || !StoreTyped(window) || !UndoAllGame()) return false;
  SetCoordinateLimits();
  ShowUnitAt(window, curPos);
  return true;
}

// A path ending in "game.sav" gives "game.sav - Allies" for axis 1. Any nonzero axis counts as
// side 1.
std::string MainCaption(std::string_view path, int axis) {
  std::string caption(common::FileNameOf(path));
  caption += axis ? kSide1Caption : kSide0Caption;
  return caption;
}

int MainDlg(toolkit::Dialog* owner, std::optional<toolkit::OpenFileResult> given) {
  given_file = std::move(given);
  const int result = toolkit::DialogBoxParam(kEditor.name, owner, MAINDLGPROC);
  // Drops a file that the window never took, so that a later window does not open it.
  given_file.reset();
  return result;
}

bool MAINDLGPROC(toolkit::Dialog& window, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    InitLim();
    // A class button has to be checked before FillReplaceList, which asks CheckR for the choice.
    window.CheckRadio(kFirstClass, kLastClass, kFirstClass);
    FillReplaceList(window);
    // Once the window shows, so that a failure's message is over it.
    if (given_file) window.Post(kOpenGiven);
    return true;
  }
  if (message.type == toolkit::Message::Type::Drop) {
    LoadGivenFlow(window, GivenFile(message.text, message.exact));
    return true;
  }
  return OnCommand(window, message.id, message.code);
}

}  // namespace editor
