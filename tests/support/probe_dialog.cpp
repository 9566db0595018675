/*
 * Builds two dialogs that share one procedure, which turns what the toolkit sends into a log that
 * tests can compare. Each message is stored first, then the state of some controls is sampled, and
 * last the dialog is ended if the test asked for that id. The log is one object for the whole
 * process, so entries from an earlier test stay until it is reset.
 */
#include "tests/support/probe_dialog.h"

#include <algorithm>
#include <array>

namespace probe {
namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;

// The label has kNoId because nothing addresses it. The radio buttons lie inside the group's
// rectangle: it spans 145 to 197 across and 2 to 52 down, and the last button ends at 190 and 46.
// The tick box starts at 58, below it.
constexpr std::array kProbeControls{
    Control{kEdit, Kind::Edit, "", {10, 10, 60, 12}, st::kBorder | st::kTabStop},
    Control{kReadOnly, Kind::Edit, "fixed", {10, 26, 60, 12}, st::kBorder | st::kReadOnly},
    Control{kNoId, Kind::Static, "Label\nline two", {10, 42, 60, 20}, 0},
    Control{kPath, Kind::Edit, "", {10, 70, 60, 12}, st::kBorder | st::kFileName},
    Control{kList, Kind::ListBox, "", {80, 10, 60, 60},
            st::kBorder | st::kVScroll | st::kNotify | st::kTabStop},
    Control{kGroup, Kind::GroupBox, "Group", {145, 2, 52, 50}, 0},
    Control{kRadioOne, Kind::RadioButton, "One", {150, 12, 40, 10}, 0},
    Control{kRadioTwo, Kind::RadioButton, "Two", {150, 24, 40, 10}, 0},
    Control{kRadioThree, Kind::RadioButton, "Three", {150, 36, 40, 10}, 0},
    Control{kTick, Kind::CheckBox, "Tick", {150, 58, 40, 10}, st::kTabStop},
    Control{kPress, Kind::PushButton, "Press", {10, 90, 40, 14}, st::kTabStop},
    Control{1, Kind::DefPushButton, "OK", {60, 90, 40, 14}, st::kTabStop},
    Control{2, Kind::PushButton, "Cancel", {110, 90, 40, 14}, st::kTabStop},
};

// Reuses the ids of the larger dialog so that PROBEDLGPROC serves both.
constexpr std::array kBareControls{
    Control{kEdit, Kind::Edit, "", {10, 10, 60, 12}, st::kBorder | st::kTabStop},
    Control{kPress, Kind::PushButton, "Press", {10, 30, 40, 14}, st::kTabStop},
    Control{1, Kind::PushButton, "Exit", {60, 30, 40, 14}, st::kTabStop},
};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this file.
const toolkit::Template kProbe{"PROBE", "Probe", {20, 20, 200, 112}, "MS Sans Serif", 8,
                                toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                                kProbeControls};
const toolkit::Template kBare{"BARE", "Bare", {20, 20, 110, 50}, "MS Sans Serif", 8,
                               toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                               kBareControls};

namespace {
// Must follow both templates, which are initialised in order of definition. If the first
// registration fails, the second is not tried.
const bool registered = toolkit::RegisterTemplate(kProbe) && toolkit::RegisterTemplate(kBare);
}

// Built on the first call, so it can be used even during static initialisation. Callers get the
// object itself, and assigning a fresh Recorder to it resets it.
Recorder& Record() {
  static Recorder recorder;
  return recorder;
}

bool PROBEDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  Recorder& r = Record();
  // Stored before any handling, so the message that ends the dialog is in the log too.
  r.messages.push_back(message);
  // Init returns here, so its id is never sampled or compared with end_on.
  if (message.type == toolkit::Message::Type::Init) {
    if (r.post_on_init) dialog.Post(kPress);
    return true;
  }
  // Sampled on arrival, which shows whether the control had already changed when its command was
  // sent.
  if (message.id == kTick) r.tick_state_at_command.push_back(dialog.IsChecked(kTick));
  // Relies on the three radio ids being consecutive, 110 to 112.
  if (message.id >= kRadioOne && message.id <= kRadioThree)
    r.radio_two_at_command.push_back(dialog.IsChecked(kRadioTwo));
  // With end_on holding 1 and 2, a message with id 2 ends the dialog with result 2; with end_on
  // empty, nothing ends it here.
  if (std::ranges::find(r.end_on, message.id) != r.end_on.end()) dialog.End(message.id);
  return true;
}

}  // namespace probe
