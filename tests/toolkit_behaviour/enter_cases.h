// What Enter presses in the probe dialogs, as a table that the behaviour
// suite runs on every back end and a back end's own tests run again with
// the modifiers only its real keyboard has.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "tests/support/probe_dialog.h"

struct EnterCase {
  const char* what;
  std::string_view tmpl;
  int focus;
  std::vector<int> commands;  // what one Enter sends
};

inline void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.what; }

inline const std::vector<EnterCase> kEnterCases{
    {"FocusedButton", "probe", probe::kPress, {probe::kPress}},
    {"FocusedCancel", "probe", 2, {2}},
    {"Edit", "probe", probe::kEdit, {1}},
    {"List", "probe", probe::kList, {1}},
    {"CheckBox", "probe", probe::kTick, {1}},
    {"EditWithoutDefault", "bare", probe::kEdit, {}},
    {"ButtonWithoutDefault", "bare", probe::kPress, {probe::kPress}},
};
