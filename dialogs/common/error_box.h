// The error boxes every dialog shows.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

namespace dialogs {

// `text` in a message box captioned "Error", with an exclamation mark and an
// OK button, over `owner` (nullptr: over no window).
void ErrorBox(toolkit::Dialog* owner, std::string_view text);

// A typed value that is not allowed: "Illegal Value!" (then `ending`) in the
// error box over `dialog`, then the keyboard focus on the field, where the
// user corrects it.
void MsgError(toolkit::Dialog& dialog, int control_id, std::string_view ending = {});

}  // namespace dialogs
