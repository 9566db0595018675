/*
 * Registers a dialog template while static objects are initialised, and lets a test play user
 * steps in a window made from it. Run adds the closing click to the test's steps and gives the
 * whole script to the headless back end before it opens the dialog, because the steps must be
 * waiting when the window comes up. FIELDSDLGPROC then turns that click into the end of the
 * dialog.
 */
#include "tests/support/fields_dialog.h"

#include <array>
#include <utility>

#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"

namespace {

namespace window_ids = editor::main_window_ids;
using toolkit::Control;
using toolkit::Kind;
namespace st = toolkit::style;

constexpr unsigned kField = st::kBorder | st::kTabStop;
// Ids come from the main window's own list, so code that addresses its controls finds them here
// too. The button's id 1 is a literal that FIELDSDLGPROC and Run both repeat; change all three
// together.
constexpr std::array kFieldsControls{
    Control{window_ids::kUnitList, Kind::ListBox, "", {4, 21, 82, 173},
            st::kBorder | st::kVScroll | st::kNotify},
    Control{window_ids::kExperienceField, Kind::Edit, "", {139, 45, 28, 12}, kField},
    Control{window_ids::kStrengthField, Kind::Edit, "", {139, 59, 28, 12}, kField},
    Control{window_ids::kFuelField, Kind::Edit, "", {139, 73, 28, 12}, kField},
    Control{window_ids::kAmmoField, Kind::Edit, "", {139, 87, 28, 12}, kField},
    Control{window_ids::kEntrenchmentField, Kind::Edit, "", {139, 101, 28, 12}, kField},
    Control{window_ids::kMovesField, Kind::Edit, "", {139, 115, 28, 12}, kField},
    Control{window_ids::kXField, Kind::Edit, "", {139, 129, 28, 12}, kField},
    Control{window_ids::kYField, Kind::Edit, "", {139, 143, 28, 12}, kField},
    Control{window_ids::kPrestigeField, Kind::Edit, "", {139, 21, 28, 12}, kField},
    Control{window_ids::kTransportField, Kind::Edit, "", {44, 196, 76, 12}, kField | st::kReadOnly},
    Control{1, Kind::PushButton, "Close", {91, 215, 38, 14}, st::kTabStop},
};
const toolkit::Template kFields{.name = "FIELDS",
                                .caption = "Fields",
                                .rect = {0, 0, 180, 231},
                                .window_name = {},
                                .controls = kFieldsControls};
// Run for its side effect; the result is kept for SetUp to assert. It must stay below kFields,
// since objects in one file are initialised in the order they are defined.
const bool registered = toolkit::RegisterTemplate(kFields);

// Claims only the command of control 1. Other messages, such as commands from the value fields,
// get false and have no effect here.
bool FIELDSDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type != toolkit::Message::Type::Command || message.id != 1) return false;
  dialog.End(0);
  return true;
}

}  // namespace

void FieldsTest::SetUp() {
  HeadlessTest::SetUp();
  // A fatal failure in SetUp makes GoogleTest skip the test body, so Run is not reached without a
  // template.
  ASSERT_TRUE(registered);
}

void FieldsTest::Run(toolkit::headless::Script steps) {
  // Goes last so that the test's steps find the window open; with no steps it is the only one. A
  // step that closes the window itself would leave this click unused, which HeadlessTest::TearDown
  // reports.
  steps.push_back(toolkit::headless::user::Click(1));
  Script(std::move(steps));
  toolkit::DialogBoxParam("Fields", nullptr, FIELDSDLGPROC);
}
