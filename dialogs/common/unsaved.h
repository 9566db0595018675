// What every document window does before its edits could be lost, and its
// way back to the file on disk.
#pragma once

#include <string_view>

#include "common/image.h"
#include "toolkit/toolkit.h"

namespace dialogs {

// Before a document with unsaved changes is dropped: "Save the changes to
// NAME?" (the file name of `path`), captioned "Save", with Yes (the
// default), No and Cancel. Returns kIdYes, kIdNo or kIdCancel.
int AskToSave(toolkit::Dialog* owner, std::string_view path);

// Brings the image back to the file's content as last read or written, as
// one step that can be undone, and says what it changed as Undo does;
// nothing (done false) when nothing differs or a step is open.
common::StepResult RestoreSaved(common::Image& image);

}  // namespace dialogs
