// The program's entry on Windows: the wide command line (a file dropped on
// muro.exe arrives as its argument), native dialogs, then the start-up
// sequence.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/win32_backend.h"

namespace {

std::optional<toolkit::OpenFileResult> given;  // the saved game named on the command line

int Run() { return app::WinMain(given); }

}  // namespace

int main() {
  std::vector<toolkit::win32::Argument> arguments = toolkit::win32::CommandLineArguments();
  std::vector<char*> args;
  for (auto& argument : arguments) args.push_back(argument.text.data());
  std::optional<std::string> file;
  if (const auto code = app::CheckCommandLine(args, std::cout, std::cerr, file)) return *code;
  // Options are plain ASCII: a name that did not convert is the file's.
  const bool exact = std::ranges::all_of(arguments, [](const auto& a) { return a.exact; });
  if (file) given = app::CommandLineFile(*file, exact);
  return toolkit::win32::RunApplication(Run);
}
