// The program's entry: the command line first (it needs no display), then
// real windows on Qt and the start-up sequence.
#include <iostream>
#include <span>

#include "app/command_line.h"
#include "app/startup.h"
#include "toolkit/qt/qt_backend.h"

int main(int argc, char** argv) {
  if (const auto code = app::CheckCommandLine(std::span(argv + 1, argc - 1), std::cout, std::cerr))
    return *code;
  return toolkit::qt::RunApplication(argc, argv, app::WinMain);
}
