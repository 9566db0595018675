// The changes dialog "CHANGES": every value of a document that differs from
// its file on disk, one a line in the file's order, with Undo, Redo and
// Undo all, and a double click that shows the line's unit or type in the
// window that opened it. The window is the dialog's host.
#pragma once

#include <string>
#include <vector>

#include "model/changes/change.h"
#include "toolkit/toolkit.h"

namespace dialogs {

// What the dialog asks of the window that opens it.
class ChangesHost {
 public:
  // The document's file name (the file system's text), for the dialog to name it.
  virtual std::string FileName() const = 0;
  // What differs from the file on disk, in the file's order.
  virtual std::vector<changes::Change> List() const = 0;
  // As the window's own keys do, each showing what it changed.
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Back to the file's content on disk, in one step that can be undone.
  virtual void UndoAll() = 0;
  // Shows in the window the unit or type the change is of.
  virtual void Select(const changes::Change& change) = 0;

 protected:
  ~ChangesHost() = default;
};

// Opens the dialog over `owner` until "Close"; the result is not used.
int ChangesDlg(toolkit::Dialog* owner, ChangesHost& host);
bool CHANGESDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

}  // namespace dialogs
