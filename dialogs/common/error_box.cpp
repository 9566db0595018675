/*
 * Shows errors in a message box; MsgError moves the focus only after the box has been answered.
 */
#include "dialogs/common/error_box.h"

#include <string>

namespace dialogs {

void ErrorBox(toolkit::Dialog* owner, std::string_view text) {
  toolkit::MessageBox(owner, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
}

void MsgError(toolkit::Dialog& dialog, int control_id, std::string_view ending) {
  ErrorBox(&dialog, "Illegal Value!" + std::string(ending));
  dialog.SetFocus(control_id);
}

}  // namespace dialogs
