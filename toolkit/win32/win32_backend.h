// The Windows back end of the toolkit: the system's own dialog manager runs
// each template as an in-memory dialog template, with native controls, keys,
// message boxes and file chooser. This header includes no system header, so
// the program's entry can use it as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace toolkit::win32 {

// The name of the per-user object by which later starts of `name` find
// this one: the name and the user's security identifier.
std::wstring InstanceObjectName(std::string_view name);

// One per program, on the thread that runs the dialogs.
class Win32Backend : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  int RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
               std::intptr_t param) override;
  int ShowMessage(Dialog* owner, std::string_view text, std::string_view caption, Icon icon,
                  Buttons buttons) override;
  std::optional<OpenFileResult> ChooseFile(const OpenFileRequest& request) override;
  bool ClaimSingleInstance(std::string_view name, std::string_view file) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One argument of the program's command line.
struct Argument {
  std::string text;   // UTF-8
  bool exact = true;  // false: a lone surrogate was replaced (see ExactFileName)
};

// The arguments after the program's name on the wide command line, split as
// CommandLineToArgvW splits it.
std::vector<Argument> CommandLineArguments();

// Installs a Win32Backend, runs `body` and returns its result; the back end
// is uninstalled before it returns.
int RunApplication(int (*body)());

}  // namespace toolkit::win32
