/*
 * Turns a class choice into list lines drawn from the shared catalogue. The three public builders
 * share Fill and differ only in the code that means "All", the extra first line and the reset of
 * sI.
 */
#include "dialogs/stats/class_lists.h"

#include "dialogs/stats/catalogue.h"

namespace stats {

std::int16_t sI = 0;

namespace {

void Fill(toolkit::Dialog& dialog, int list_id, int filter, int all, bool none_first) {
  dialog.ListReset(list_id);
  if (none_first) dialog.ListAdd(list_id, kNoTransport);
  for (std::size_t i = 0; i < eqpStr.size(); ++i)
    if (filter == all || eqpClass[i] == filter) dialog.ListAdd(list_id, eqpStr[i].view());
  // A class without entries leaves the list empty, and then nothing is selected.
  if (dialog.ListCount(list_id) > 0) dialog.ListSelect(list_id, 0);
}

}  // namespace

int CheckR(const toolkit::Dialog& dialog, int first, int last) {
  // With ids 120 to 137, a checked 137 gives 17, which is kAll.
  for (int id = first; id <= last; ++id) {
    // Ids the template lacks are no buttons, so they cannot be checked.
    if (toolkit::FindControl(dialog.Tmpl(), id) != nullptr && dialog.IsChecked(id))
      return id - first;
  }
  return 1;
}

void GetList2(toolkit::Dialog& dialog, int list_id, int filter) {
  Fill(dialog, list_id, filter, kMainAll, false);
}

void GetTransList(toolkit::Dialog& dialog, int list_id, int filter) {
  Fill(dialog, list_id, filter, kAll, true);
}

void GetViewList(toolkit::Dialog& dialog, int list_id, int filter) {
  Fill(dialog, list_id, filter, kAll, false);
  sI = 0;
}

}  // namespace stats
