// The program's entry and exit: single instance, settings, catalogue, main
// window, settings written back.
#pragma once

namespace app {

// Runs the whole program on the installed toolkit back end; the exit code (0).
int WinMain();

}  // namespace app
