/*
 * Asks whether to save and hands the answer back; saving or dropping the edits is left to the
 * caller.
 */
#include "dialogs/common/unsaved.h"

#include <string>

#include "common/file.h"

namespace dialogs {

int AskToSave(toolkit::Dialog* owner, std::string_view path) {
  const std::string text = "Save the changes to " + std::string(common::FileNameOf(path)) + "?";
  return toolkit::MessageBox(owner, text, "Save", toolkit::Icon::Question,
                             toolkit::Buttons::YesNoCancel);
}

}  // namespace dialogs
