// shell32's calls, for the back end only. The DLL is loaded when one is first
// needed (a command line with arguments, a drop), not at the start: DLLs
// loaded at the start slow every start.
#pragma once

#include "toolkit/win32/windows_api.h"

namespace toolkit::win32 {

// The call of that name in shell32, or nullptr.
template <class Function>
Function ShellCall(const char* name) {
  static const HMODULE dll = LoadLibraryW(L"shell32.dll");
  if (dll == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

}  // namespace toolkit::win32
