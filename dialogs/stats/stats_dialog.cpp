/*
 * Shows one equipment record at a time and stores the fields into the file's image before another
 * record takes their place. VIEWDLGPROC sends each message to a handler; a handler that leaves the
 * record first stores the fields through SaveStats, stops if a value is refused, and only then
 * lets ShowStats refill them and give the new statPos. The list's selection, sI, statPos and the
 * fields therefore have to change together. Stores reach the image alone, as steps of its history;
 * the file on disk is written by SaveAllEqp, from "Save" or from a Yes on exit.
 */
#include "dialogs/stats/stats_dialog.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file.h"
#include "common/number.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/common/error_box.h"
#include "dialogs/common/unsaved.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/equipment/catalogue.h"
#include "model/equipment/diff.h"
#include "model/equipment/statistics.h"
#include "settings/settings.h"

namespace stats {

// The fields belong to this record until ShowStats refills them. Stores go by this position and
// not by the list's selection, which has already moved on when a selection change arrives.
std::uint32_t statPos = 0;

namespace {

using toolkit::Control;
using toolkit::Dialog;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;

using namespace stat_ids;

// Statistic i is edited in control kFirstStat + i, so the order of equipment::kStatistics and the
// run of edit ids must stay in step; a new entry in one needs its counterpart in the other.
constexpr int kStatFields = static_cast<int>(equipment::kStatistics.size());
constexpr std::uint32_t StatOffset(int field) {
  return equipment::kStatistics[static_cast<std::size_t>(field)].offset;
}
constexpr std::size_t kStatChars = 7;  // characters of a statistic field that are read
constexpr std::size_t kDateChars = 9;

constexpr unsigned kRadio = 0;
constexpr unsigned kField = st::kBorder | st::kTabStop;

// A class button's id is 120 plus its class code: 128 is class 8, and 137 gives 17, the kAll
// filter. CheckR and ShowType convert between id and code by that sum, so the run must keep its
// order and have no gaps. The kTarget field is read-only, and SaveStats does not read it.
constexpr std::array kStatControls{
    // Class buttons, row by row: left column class 0 to 8, right column 9 to 16 and "All".
    Control{120, Kind::RadioButton, "Infantry", {10, 21, 51, 12}, st::kTabStop},  // the run's stop
    Control{129, Kind::RadioButton, "Tact. Bomber", {67, 21, 55, 12}, kRadio},
    Control{121, Kind::RadioButton, "Tank", {10, 38, 51, 12}, kRadio},
    Control{130, Kind::RadioButton, "Level bomber", {67, 38, 55, 12}, kRadio},
    Control{122, Kind::RadioButton, "Recon", {10, 55, 51, 12}, kRadio},
    Control{131, Kind::RadioButton, "Submarine", {67, 55, 55, 12}, kRadio},
    Control{123, Kind::RadioButton, "Anti-tank", {10, 72, 51, 12}, kRadio},
    Control{132, Kind::RadioButton, "Destroyer", {67, 72, 55, 12}, kRadio},
    Control{124, Kind::RadioButton, "Artillery", {10, 89, 51, 12}, kRadio},
    Control{133, Kind::RadioButton, "Capital ship", {67, 89, 55, 12}, kRadio},
    Control{125, Kind::RadioButton, "Anti-aircraft", {10, 106, 51, 12}, kRadio},
    Control{134, Kind::RadioButton, "Carrier", {67, 106, 55, 12}, kRadio},
    Control{126, Kind::RadioButton, "Air-defense", {10, 123, 51, 12}, kRadio},
    Control{135, Kind::RadioButton, "Land transp", {67, 123, 55, 12}, kRadio},
    Control{127, Kind::RadioButton, "Fortification", {10, 140, 51, 12}, kRadio},
    Control{136, Kind::RadioButton, "Air transp", {67, 140, 55, 12}, kRadio},
    Control{128, Kind::RadioButton, "Fighter", {10, 157, 51, 12}, kRadio},
    Control{137, Kind::RadioButton, "All", {67, 157, 55, 12}, kRadio},
    Control{kGroup, Kind::GroupBox, "View", {6, 6, 120, 172}, 0},
    Control{kList, Kind::ListBox, "", {134, 10, 83, 173},
            st::kNotify | st::kVScroll | st::kBorder | st::kTabStop},
    Control{kNoId, Kind::Static, "Date :", {225, 12, 21, 12}, 0},
    Control{kDate, Kind::Edit, "", {247, 10, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Val :", {225, 34, 21, 12}, 0},
    Control{103, Kind::Edit, "", {247, 32, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Mvt :", {225, 56, 21, 12}, 0},
    Control{104, Kind::Edit, "", {247, 54, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Spt :", {225, 78, 21, 12}, 0},
    Control{105, Kind::Edit, "", {247, 76, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Fuel :", {225, 100, 21, 12}, 0},
    Control{106, Kind::Edit, "", {247, 98, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Amm :", {225, 122, 21, 12}, 0},
    Control{107, Kind::Edit, "", {247, 120, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Int :", {225, 144, 21, 12}, 0},
    Control{108, Kind::Edit, "", {247, 142, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Rng :", {225, 166, 21, 12}, 0},
    Control{109, Kind::Edit, "", {247, 164, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Sa :", {294, 12, 21, 12}, 0},
    Control{110, Kind::Edit, "", {316, 10, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Ha :", {294, 34, 21, 12}, 0},
    Control{111, Kind::Edit, "", {316, 32, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Aa :", {294, 56, 21, 12}, 0},
    Control{112, Kind::Edit, "", {316, 54, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Na :", {294, 78, 21, 12}, 0},
    Control{113, Kind::Edit, "", {316, 76, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Gd :", {294, 100, 21, 12}, 0},
    Control{114, Kind::Edit, "", {316, 98, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Ad :", {294, 122, 21, 12}, 0},
    Control{115, Kind::Edit, "", {316, 120, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Cd :", {294, 144, 21, 12}, 0},
    Control{116, Kind::Edit, "", {316, 142, 26, 12}, kField},
    Control{kNoId, Kind::Static, "Tt :", {294, 166, 21, 12}, 0},
    Control{kTarget, Kind::Edit, "", {316, 164, 26, 12}, kField | st::kReadOnly},
    Control{kSave, Kind::DefPushButton, "Save", {118, 192, 50, 14}, st::kTabStop},
    Control{kExit, Kind::PushButton, "Exit", {185, 192, 50, 14}, st::kTabStop},
    Control{kChanges, Kind::PushButton, "Changes", {252, 192, 50, 14}, st::kTabStop},
};

// Undo and redo have no button in the template; these keys are what sends their ids to
// VIEWDLGPROC. Redo answers to two keys, Y and the Z entry with the extra flag set.
constexpr std::array kStatKeys{
    toolkit::Accelerator{'S', kSave},
    toolkit::Accelerator{'Z', kUndoCommand},
    toolkit::Accelerator{'Y', kRedoCommand},
    toolkit::Accelerator{'Z', kRedoCommand, true},
};

// Nothing labels the list but the window's caption.
constexpr std::array kStatNames{toolkit::SpokenName{kList, "Equipment types"}};

constexpr toolkit::Template kStat{
    .name = "STAT",
    .caption = "Edit statistics",
    .rect = {70, 87, 353, 212},
    .controls = kStatControls,
    .accelerators = kStatKeys,
    .names = kStatNames,
};

// The initialiser is run for its effect, which puts the template in place for View to open by
// name; nothing reads the flag itself.
[[maybe_unused]] const bool registered = toolkit::RegisterTemplate(kStat);

constexpr std::string_view kConfirm =
    "Saving these stats will modify the panzequp.eqp file.\n Are you sure you want to do this?\n";

// The record of the list's selected line, or 0 when the line names none or
// the file is too short to hold it.
std::uint32_t SelectedRecord(const Dialog& dialog) {
  const int line = dialog.ListSelection(kList);
  if (line < 0) return 0;
  // The line holds only a name, so the entry is looked up again; where entries share a name, the
  // one with the lowest index is shown.
  const std::optional<int> index = FindEqp(dialog.ListLine(kList, line));
  if (!index) return 0;
  const std::uint32_t pos = equipment::RecordPos(*index);
  return equipment::IsRecord(eqpImage.Bytes(), pos) ? pos : 0;
}

// A field's number as the dialog reads it: its leading number, 0 without one.
std::optional<std::int64_t> FieldNumber(std::string_view text) {
  // The result always holds a value, so a date part without digits reaches the date checks as 0
  // and not as a missing number.
  return common::ReadNumber(text, text.size());
}

std::string QuotedPath() {
  std::string quoted = "\"";
  quoted.append(settings::szEqpName.view()).push_back('"');
  return quoted;
}

void OnInit(Dialog& dialog) {
  // LoadAllEqp overwrites this when it fails; the two messages below depend on it.
  EqpFailure why = EqpFailure::CannotOpen;
  if (!LoadAllEqp(&why)) {
    // Without an image there is nothing to show or save: say so and close.
    const std::string text =
        why == EqpFailure::TooLarge
            ? "The equipment file " + QuotedPath() + " is too large to be edited (more than " +
                  std::to_string(equipment::kMaxFileSize >> 20) + " MiB)."
            : "The equipment file " + QuotedPath() + " cannot be opened.";
    dialogs::ErrorBox(&dialog, text);
    dialog.End(0);
    return;
  }
  // The first class button and filter 0 stand for the same class, so button and list agree from
  // the start. The list must be filled before ShowStats, which reads its selected line.
  dialog.CheckRadio(kFirstClass, kLastClass, kFirstClass);
  GetViewList(dialog, kList, 0);
  statPos = ShowStats(dialog);
  if (RDONLY) dialog.Enable(kSave, false);
}

void OnSelectionChange(Dialog& dialog) {
  // The list already shows the new line, but the fields still hold the old record, so they are
  // stored at the old statPos. On a refusal the selection goes back to sI, the line those fields
  // belong to.
  if (!SaveStats(dialog, statPos)) {
    dialog.ListSelect(kList, sI);
    return;
  }
  statPos = ShowStats(dialog);
  // Remembered only after the store succeeded, so that sI names the line to return to when the
  // next store is refused.
  sI = static_cast<std::int16_t>(dialog.ListSelection(kList));
}

void OnClass(Dialog& dialog) {
  if (!SaveStats(dialog, statPos)) return;
  GetViewList(dialog, kList, CheckR(dialog, kFirstClass, kLastClass));
  statPos = ShowStats(dialog);
}

void OnSave(Dialog& dialog) {
  if (RDONLY) return;  // the button is disabled then; nothing could be written
  // The values go into the image before the question is asked. After a Cancel they stay there as
  // an unsaved change, which can still be undone or saved later.
  if (!SaveStats(dialog, statPos)) return;
  if (toolkit::MessageBox(&dialog, kConfirm, "Note", toolkit::Icon::Exclamation,
                          toolkit::Buttons::OkCancel) != toolkit::kIdOk)
    return;
  SaveAllEqp(&dialog);
}

// "Exit", Escape and the close request: after asking when the file has
// changes not saved, or values typed and not stored. Yes stores and saves
// (the question stands for the confirmation of "Save"); a value refused or
// a save refused or failed keeps the dialog open.
void OnExit(Dialog& dialog) {
  // Both tests are needed: the first sees changes already stored in the image, the second sees
  // values that are still only in the fields.
  if (EqpUnsaved() || StatsTyped(dialog, statPos)) {
    switch (dialogs::AskToSave(&dialog, settings::szEqpName.view())) {
      case toolkit::kIdYes:
        // The order matters: SaveStats brings the fields into the image that SaveAllEqp then
        // writes, and a refused value stops before the file is touched.
        if (!SaveStats(dialog, statPos) || !SaveAllEqp(&dialog)) return;
        break;
      case toolkit::kIdNo: break;
      default: return;
    }
  }
  // After a No this is what discards the changes: the image goes, and the next opening reads the
  // file again.
  ReleaseEqp();
  dialog.End(1);
}

// ---- Undo, redo and the changes dialog --------------------------------------

// The list line that shows catalogue entry `index`, or -1.
int LineOf(const Dialog& dialog, int index) {
  const int count = dialog.ListCount(kList);
  for (int line = 0; line < count; ++line)
    if (FindEqp(dialog.ListLine(kList, line)) == index) return line;
  return -1;
}

// Catalogue entry `index` selected, its class's list chosen when the list
// shown lacks it, and its values shown.
void ShowType(Dialog& dialog, int index) {
  int line = LineOf(dialog, index);
  if (line < 0) {
    const int code = eqpClass[static_cast<std::size_t>(index)];
    // Code 8 selects the ninth button and its list. A code of 17 or more has no button of its own,
    // so the type is looked for under "All".
    const int filter = code < kAll ? code : kAll;
    dialog.CheckRadio(kFirstClass, kLastClass, kFirstClass + filter);
    GetViewList(dialog, kList, filter);
    line = LineOf(dialog, index);
  }
  if (line >= 0) {
    dialog.ListSelect(kList, line);
    // Kept equal to the selection made here, so that a later refused value returns to this line
    // and not to an older one.
    sI = static_cast<std::int16_t>(line);
  }
  statPos = ShowStats(dialog);
}

// The equipment type a step reached, shown; without one, the record shown
// again.
void ShowChange(Dialog& dialog, const std::vector<common::ByteRange>& ranges) {
  // The ranges are the bytes the step wrote back. Even when they name no type the fields are
  // filled again, as they may show bytes that have just changed.
  if (const std::optional<int> changed = equipment::TypeOf(ranges))
    ShowType(dialog, *changed);
  else
    statPos = ShowStats(dialog);
}

// The change's type shown, after the values shown were stored; a refused
// value leaves the dialog as it was.
void SelectType(Dialog& dialog, const changes::Change& change) {
  // Only changes to types can be shown here. The slot bounds also keep the index within eqpClass,
  // which ShowType reads: slot 1 becomes index 0, slot kTypes the last entry.
  if (change.where != equipment::kTypeWhere || change.slot < 1 || change.slot > equipment::kTypes)
    return;
  if (!SaveStats(dialog, statPos)) return;
  ShowType(dialog, change.slot - 1);  // types are numbered from 1
}

// Values typed and not stored, stored first; false when one is refused.
bool StoreTyped(Dialog& dialog) {
  // With nothing typed SaveStats is not called at all, so an undo or redo is not preceded by a
  // needless store.
  return !StatsTyped(dialog, statPos) || SaveStats(dialog, statPos);
}

bool TakeStep(Dialog& dialog, bool back) {
  // Typed values become a step of their own first, so undo takes back the typing before older
  // steps. With 7 typed over a stored 5, the 7 is stored and the undo brings back the 5.
  if (eqpImage.Empty() || !StoreTyped(dialog)) return false;
  const common::StepResult step = back ? UndoEqp() : RedoEqp();
  if (!step.done) return false;
  ShowChange(dialog, step.ranges);
  return true;
}

// The changes dialog's host: this dialog and its equipment file.
class StatHost final : public dialogs::ChangesHost {
 public:
  // Keeps a reference, so the dialog must outlive the host; OnChanges creates the host on its
  // stack for one run of the changes dialog.
  explicit StatHost(Dialog& dialog) : dialog_(dialog) {}
  std::string FileName() const override {
    return std::string(common::FileNameOf(settings::szEqpName.view()));
  }
  std::vector<changes::Change> List() const override { return EqpChanges(); }
  void Undo() override { stats::UndoStep(dialog_); }
  void Redo() override { stats::RedoStep(dialog_); }
  void UndoAll() override { stats::UndoAll(dialog_); }
  void Select(const changes::Change& change) override { SelectType(dialog_, change); }

 private:
  Dialog& dialog_;
};

// The values shown stored as a change of line stores them, so the list
// holds what was typed; a refused value stops it.
void OnChanges(Dialog& dialog) {
  {
    // The block closes this step before the changes dialog opens, whose Undo and Redo act on the
    // same history.
    const common::ImageStep step = EqpStep();
    if (!SaveStats(dialog, statPos)) return;
  }
  StatHost host(dialog);
  dialogs::ChangesDlg(&dialog, host);
}

}  // namespace

int View(Dialog* owner) { return toolkit::DialogBoxParam("Stat", owner, VIEWDLGPROC); }

bool VIEWDLGPROC(Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    OnInit(dialog);
    return true;
  }
  const int id = message.id;
  if (id == kList) {
    // Other notifications of the list are reported as not handled.
    if (message.code != toolkit::Notify::SelChange) return false;
    OnSelectionChange(dialog);
    return true;
  }
  if (id >= kFirstClass && id <= kLastClass) {
    OnClass(dialog);
    return true;
  }
  if (id == kSave) {
    OnSave(dialog);
    return true;
  }
  if (id == kExit) {
    OnExit(dialog);
    return true;
  }
  if (id == kUndoCommand || id == kRedoCommand) {
    // The result is dropped: the key counts as handled even when there was no step to take.
    TakeStep(dialog, id == kUndoCommand);
    return true;
  }
  if (id == kChanges) {
    OnChanges(dialog);
    return true;
  }
  return false;
}

bool UndoStep(Dialog& dialog) { return TakeStep(dialog, true); }

bool RedoStep(Dialog& dialog) { return TakeStep(dialog, false); }

bool UndoAll(Dialog& dialog) {
  // Typed values are stored first, so they are part of the history and UndoStep can bring them
  // back after everything was undone.
  if (eqpImage.Empty() || !StoreTyped(dialog) || !UndoAllEqp()) return false;
  statPos = ShowStats(dialog);  // the record shown, as on disk
  return true;
}

std::uint32_t ShowStats(Dialog& dialog) {
  const std::uint32_t pos = SelectedRecord(dialog);
  // Blank fields go with position 0, for which SaveStats has nothing to check or store.
  if (pos == 0) {
    dialog.SetText(kDate, "");
    for (int i = 0; i < kStatFields; ++i) dialog.SetText(kFirstStat + i, "");
    dialog.SetText(kTarget, "");
    return 0;
  }
  dialog.SetText(kDate, equipment::DateText(eqpImage.Bytes(), pos));
  // Each statistic is one byte at its own offset in the record: with pos 1000 and offset 3, byte
  // 1003 is shown as a decimal number.
  for (int i = 0; i < kStatFields; ++i)
    dialog.SetText(kFirstStat + i, std::to_string(eqpImage.Byte(pos + StatOffset(i))));
  dialog.SetText(kTarget, equipment::TargetText(eqpImage.Byte(pos + equipment::kTargetOffset)));
  return pos;
}

int SaveStats(Dialog& dialog, std::uint32_t pos) {
  // Reported as success, so that a file open for reading only can still be browsed; a 0 would
  // block each change of line or class.
  if (RDONLY) return 1;
  // No record shown: nothing to check or store.
  if (!equipment::IsRecord(eqpImage.Bytes(), pos)) return 1;

  // All values are collected and checked before the first store. If the last field or the date is
  // refused, the image has not been touched, and the error names the control at fault.
  std::array<std::int64_t, kStatFields> values{};
  for (int i = 0; i < kStatFields; ++i) {
    const std::int64_t value = common::ReadNumber(dialog.Text(kFirstStat + i, kStatChars), kStatChars);
    if (!equipment::IsValidStatistic(value)) {
      dialogs::MsgError(dialog, kFirstStat + i);
      return 0;
    }
    values[static_cast<std::size_t>(i)] = value;
  }

  const std::optional<equipment::Date> date =
      equipment::ParseDate(dialog.Text(kDate, kDateChars), FieldNumber);
  // A date is refused when it cannot be parsed, or when CheckDate returns a nonzero result for it.
  if (!date || equipment::CheckDate(*date)) {
    dialogs::MsgError(dialog, kDate);
    return 0;
  }

  // Lives until the function returns, so the date and all statistics are undone together.
  const auto step = EqpStep();
  StoreDate(pos, *date);
  for (int i = 0; i < kStatFields; ++i)
    StoreStatistic(pos, equipment::kStatistics[static_cast<std::size_t>(i)],
                   values[static_cast<std::size_t>(i)]);
  return 1;
}

bool StatsTyped(const Dialog& dialog, std::uint32_t pos) {
  if (RDONLY || !equipment::IsRecord(eqpImage.Bytes(), pos)) return false;
  for (int i = 0; i < kStatFields; ++i) {
    const std::int64_t value = common::ReadNumber(dialog.Text(kFirstStat + i, kStatChars), kStatChars);
    // Numbers are compared, not texts, so another spelling of the same number does not count as
    // typed. A number too large for a byte, such as 300, differs from whatever is stored and is
    // left for SaveStats to judge.
    if (value != eqpImage.Byte(pos + StatOffset(i))) return true;
  }
  const std::optional<equipment::Date> date =
      equipment::ParseDate(dialog.Text(kDate, kDateChars), FieldNumber);
  // A date that cannot be parsed counts as typed, so that leaving the dialog asks about it. For a
  // parsed date the month and the year decide.
  return !date || date->month != eqpImage.Byte(pos + equipment::kMonthOffset) ||
         date->year != eqpImage.Byte(pos + equipment::kYearOffset);
}

void ResetStatsEditor() {
  // statPos is a position in the image, so it is cleared together with the image that
  // ResetEquipmentFile drops.
  statPos = 0;
  ResetEquipmentFile();
}

}  // namespace stats
