// The real-window back end of the toolkit, on Qt 6 Widgets. This header
// includes no Qt header, so the program's entry can use it as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace toolkit::qt {

// Construct it after the QApplication, then install it with SetBackend.
class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  int RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
               std::intptr_t param) override;
  int ShowMessage(Dialog* owner, std::string_view text, std::string_view caption, Icon icon,
                  Buttons buttons) override;
  std::optional<OpenFileResult> ChooseFile(const OpenFileRequest& request) override;
  // Through a local socket in the user's private folder (instance_lock.h);
  // with no such folder the program runs without the lock.
  bool ClaimSingleInstance(std::string_view name, std::string_view file) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Creates the QApplication, installs a QtBackend, runs `body` and returns
// its result; the back end is uninstalled before the application ends.
int RunApplication(int& argc, char** argv, int (*body)());

}  // namespace toolkit::qt
