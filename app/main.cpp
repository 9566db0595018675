// The program's entry: the command line first (it needs no display), then
// real windows on Qt and the start-up sequence.
#include <iostream>
#include <span>

#include "app/command_line.h"
#include "app/startup.h"
#include "toolkit/qt/qt_backend.h"

int main(int argc, char** argv) {
  // argc is 0 when the starter passes not even the program's name.
  const std::span<char* const> args(argv + (argc > 0 ? 1 : 0), argc > 1 ? argc - 1 : 0);
  if (const auto code = app::CheckCommandLine(args, std::cout, std::cerr)) return *code;
  return toolkit::qt::RunApplication(argc, argv, app::WinMain);
}
