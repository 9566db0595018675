/*
 * Steps through the equipment image's history for the changes dialog and jumps to a changed type.
 * StatHost passes requests on to the functions below it; a step changes the image first, then
 * ShowStats refills the fields and gives the new statPos. StatChangesFlow stores the typed values
 * before the dialog opens, so that List compares an image that already holds them.
 */
#include "dialogs/stats/stat_changes.h"

#include <string>
#include <vector>

#include "common/file.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/equipment/diff.h"
#include "settings/settings.h"

namespace stats {

using namespace stat_ids;

namespace {

void ShowStep(toolkit::Dialog& dialog, bool done) {
  if (done) statPos = ShowStats(dialog);
}

// The list line that shows catalogue entry `index`, or -1.
int LineOf(const toolkit::Dialog& dialog, int index) {
  // Lines are matched by name, since a list line carries no catalogue index.
  const int count = dialog.ListCount(kList);
  for (int line = 0; line < count; ++line)
    if (FindEqp(dialog.ListLine(kList, line)) == index) return line;
  return -1;
}

// The changes dialog's host: STAT and its equipment file.
class StatHost final : public dialogs::ChangesHost {
 public:
  explicit StatHost(toolkit::Dialog& dialog) : dialog_(dialog) {}
  std::string FileName() const override {
    return std::string(common::FileNameOf(settings::szEqpName.view()));
  }
  std::vector<changes::Change> List() const override {
    return equipment::CompareEquipment(eqpImage.SavedBytes(), eqpImage.Bytes());
  }
  void Undo() override { UndoStats(dialog_); }
  void Redo() override { RedoStats(dialog_); }
  void UndoAll() override { UndoAllStats(dialog_); }
  void Select(const changes::Change& change) override { SelectType(dialog_, change); }

 private:
  toolkit::Dialog& dialog_;
};

}  // namespace

void UndoStats(toolkit::Dialog& dialog) { ShowStep(dialog, UndoEqp().done); }

void RedoStats(toolkit::Dialog& dialog) { ShowStep(dialog, RedoEqp().done); }

void UndoAllStats(toolkit::Dialog& dialog) { ShowStep(dialog, UndoAllEqp()); }

void SelectType(toolkit::Dialog& dialog, const changes::Change& change) {
  if (change.where != equipment::kTypeWhere || change.slot < 1 || change.slot > equipment::kTypes)
    return;
  const int index = change.slot - 1;  // types are numbered from 1
  // Must come before the list or statPos changes, because the fields still belong to the old
  // record.
  if (!SaveStats(dialog, statPos)) return;
  int line = LineOf(dialog, index);
  if (line < 0) {
    const int code = eqpClass[static_cast<std::size_t>(index)];
    // A class code of 17 or more has no button of its own and falls back to "All"; code 3 stays 3.
    const int filter = code < kAll ? code : kAll;
    dialog.CheckRadio(kFirstClass, kLastClass, kFirstClass + filter);
    GetViewList(dialog, kList, filter);
    line = LineOf(dialog, index);
  }
  if (line >= 0) {
    dialog.ListSelect(kList, line);
    sI = static_cast<std::int16_t>(line);
  }
  statPos = ShowStats(dialog);
}

void StatChangesFlow(toolkit::Dialog& dialog) {
  {
    // The braces end this step before the dialog opens, since its Undo and Redo work on the same
    // history.
    const common::ImageStep step = EqpStep();
    if (!SaveStats(dialog, statPos)) return;
  }
  StatHost host(dialog);
  dialogs::ChangesDlg(&dialog, host);
}

}  // namespace stats
