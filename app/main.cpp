// The program's entry: the command line first (it needs no display), then
// real windows on Qt and the start-up sequence.
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "app/command_line.h"
#include "app/startup.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/toolkit.h"

namespace {

std::optional<toolkit::OpenFileResult> given;  // the saved game named on the command line

int Run() { return app::WinMain(given); }

}  // namespace

int main(int argc, char** argv) {
  // argc is 0 when the starter passes not even the program's name.
  const std::span<char* const> args(argv + (argc > 0 ? 1 : 0), argc > 1 ? argc - 1 : 0);
  std::optional<std::string> file;
  if (const auto code = app::CheckCommandLine(args, std::cout, std::cerr, file)) return *code;
  if (file) given = app::CommandLineFile(*file);
  return toolkit::qt::RunApplication(argc, argv, Run);
}
