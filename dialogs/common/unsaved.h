// What every document window asks before its edits could be lost.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

namespace dialogs {

// Before a document with unsaved changes is dropped: "Save the changes to
// NAME?" (the file name of `path`), captioned "Save", with Yes (the
// default), No and Cancel. Returns kIdYes, kIdNo or kIdCancel.
int AskToSave(toolkit::Dialog* owner, std::string_view path);

}  // namespace dialogs
