// The modal dialogs of the Win32 back end, for the back end itself. Window
// handles pass as void* so that no header outside the .cpp files needs
// windows.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace toolkit::win32 {

// Builds the template's dialog, runs it modally over `owner` (may be null)
// and returns the result the procedure ended it with.
int RunDialog(const Template& tmpl, Dialog* owner, DialogProc proc, std::intptr_t param);

// The window of a dialog this back end opened, or nullptr.
void* WindowOf(Dialog* dialog);
// The window of the dialog on top, or nullptr when none is open.
void* TopWindow();
// The dialog whose window that is, or nullptr; on the dialogs' thread.
Dialog* DialogOf(void* window);

// The window class of dialogs whose template carries `window_name`, by
// which a later start finds the window (its caption changes at run time).
std::wstring WindowClassName(std::string_view window_name);

// The face a dialog of the template's `face` is given (see there).
std::wstring DialogFace(std::string_view face);

// The message by which a later start asks the running one to come to the
// front; the window that gets it raises itself, or the modal dialog open
// over it, which stays on top of it.
unsigned RaiseMessage();
// The tag of a later start's WM_COPYDATA that hands over a file (its path's
// UTF-8 bytes), which the window takes as if it were dropped on it; and the
// message by which the window takes it once the sender has been answered.
unsigned HandOverMessage();

// Enter and Escape in our dialogs go to the back end before the dialog
// manager sees them; installed for the calling thread.
void* InstallKeyHook();
void RemoveKeyHook(void* hook);

}  // namespace toolkit::win32
