// The order Tab takes through every template: as a sighted user reads the
// window, by its columns and groups from the top, then its row of buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/location_dialogs.h"
#include "app/location_dialogs_ids.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/common/changes_dialog_ids.h"
#include "dialogs/editor/backups_dialog.h"
#include "dialogs/editor/backups_dialog_ids.h"
#include "dialogs/editor/info_dialog.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/options/options_dialog.h"
#include "dialogs/options/options_dialog_ids.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "tests/support/headless_test.h"

namespace {

using toolkit::kIdCancel;
using toolkit::kIdOk;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;
namespace user = toolkit::headless::user;

// Linked in, so that every template is registered (read at run time, so that
// no linker drops the reference).
toolkit::DialogProc volatile kLinked[] = {
    &editor::MAINDLGPROC, &editor::INFODLGPROC,  &editor::TRANSDLGPROC, &editor::BACKUPSDLGPROC,
    &options::OPTDLGPROC, &stats::VIEWDLGPROC,   &app::NEWDLGPROC,      &app::UNABLEDLGPROC,
    &dialogs::CHANGESDLGPROC,
};

// The template alone, without its dialog's state: only Escape ends it.
bool Bare(toolkit::Dialog& dialog, const toolkit::Message& message) {
  // Escape arrives as the command kIdCancel. The 0 given to End comes back from DialogBoxParam,
  // where the test checks it.
  if (message.type == toolkit::Message::Type::Command && message.id == kIdCancel) dialog.End(0);
  // True for Init alone. Where the focus starts does not matter, as each script sets it in its
  // first step.
  return message.type == toolkit::Message::Type::Init;
}

// The script starts at the first stop and must come back to the last, so stops must not be empty.
struct Order {
  const char* tmpl;
  std::vector<int> stops;  // a run of radio buttons is one stop, at its first button
};

class TabOrder : public HeadlessTest {};

TEST_F(TabOrder, EveryTemplateIsReadByColumnsAndGroupsThenItsButtons) {
  for (const toolkit::DialogProc proc : kLinked) ASSERT_NE(proc, nullptr);
  namespace w = editor::main_window_ids;
  namespace s = stats::stat_ids;
  namespace o = options::options_ids;
  // The order follows the window, not the ids: OPTIONS goes 110, 103, 111, 104 and so on. A new
  // control with a tab stop needs its id at its place here, except a further radio button of a
  // run.
  const Order orders[] = {
      {"EDITOR",
       {w::kUnitList, w::kPrestigeField, w::kExperienceField, w::kStrengthField, w::kFuelField,
        w::kAmmoField, w::kEntrenchmentField, w::kMovesField, w::kXField, w::kYField,
        w::kMaxAllButton, w::kMaxButton, w::kInfoButton, w::kDeleteButton, w::kTransportField,
        w::kChangeButton, w::kFirstClass, w::kReplaceButton, w::kReplaceList, w::kLoadButton,
        w::kSaveButton, w::kExitButton, w::kOptionsButton, w::kStatsButton, w::kBackupsButton,
        w::kChangesButton, w::kSideButton}},
      {"STAT",
       {s::kFirstClass, s::kList, s::kDate, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
        114, 115, 116, s::kTarget, s::kSave, s::kExit, s::kChanges}},
      {"OPTIONS",
       {o::kFirstFlag, o::kFirstValue, 110, 103, 111, 104, 112, 105, 113, 106, 114, 107, o::kUnmoved,
        o::kBrowse, kIdOk, kIdCancel}},
      {"INFO", {editor::info_ids::kMounted, editor::info_ids::kVisible, editor::info_ids::kHasMoved,
                kIdOk, kIdCancel}},
      {"TRANSPORT", {editor::transport_ids::kFirstClass, editor::transport_ids::kList, kIdOk,
                     kIdCancel}},
      {"BACKUPS", {editor::backups_ids::kList, editor::backups_ids::kRestore, kIdCancel}},
      {"CHANGES", {dialogs::changes_ids::kList, dialogs::changes_ids::kUndo,
                   dialogs::changes_ids::kRedo, dialogs::changes_ids::kUndoAll, kIdCancel}},
      {"NEW", {app::new_ids::kBrowse, kIdOk, kIdCancel}},
      {"UNABLE", {app::unable_ids::kPath, app::unable_ids::kBrowse, kIdOk, kIdCancel}},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.tmpl);
    std::vector<int> seen;
    // Copies of this one step go into the script, and all of them append to the same vector. It is
    // captured by reference, so it must outlive the dialog's run below.
    auto record = user::Inspect([&](HeadlessDialog& d) { seen.push_back(d.Focus()); });
    toolkit::headless::Script script{user::Focus(order.stops.front()), record};
    // One Tab for each stop, so the last one wraps round to the first. BACKUPS has three stops:
    // the focus is recorded once at the start, three times after Tab and once after Shift+Tab,
    // five ids in all.
    for (std::size_t i = 0; i < order.stops.size(); ++i) {
      script.push_back(user::Press(Key::Tab));
      script.push_back(record);
    }
    // The focus is on the first stop again here, so one step back must wrap to the last.
    script.push_back(user::Press(Key::ShiftTab));
    script.push_back(record);
    script.push_back(user::Press(Key::Escape));
    // Inside the fixture this name is the member function that hands the steps to the back end,
    // not the type. It must come before the dialog opens, as the steps run inside that call.
    Script(script);
    EXPECT_EQ(toolkit::DialogBoxParam(order.tmpl, nullptr, Bare), 0);
    std::vector<int> expected = order.stops;
    expected.push_back(order.stops.front());  // round again
    expected.push_back(order.stops.back());   // and back
    // An expectation, not an assertion, so that a wrong order in one template still lets the
    // others be checked.
    EXPECT_EQ(seen, expected);
  }
  std::vector<std::string> names;
  for (const toolkit::Template* tmpl : toolkit::RegisteredTemplates()) names.emplace_back(tmpl->name);
  // Only the counts are compared: with nine orders above, a tenth registered template fails here.
  // A new dialog should have its procedure in kLinked too, so that its template is registered and
  // counted.
  EXPECT_EQ(names.size(), std::size(orders)) << "a template without its order here";
}

}  // namespace
