// The program's entry and exit: single instance, settings, catalogue, main
// window, settings written back.
#pragma once

#include <optional>
#include <string_view>

#include "toolkit/toolkit.h"

namespace app {

// Runs the whole program on the installed toolkit back end; the exit code (0).
// A `given` file (see CommandLineFile) is read in the main window once it
// shows. A second start, with a file or not, only raises the first.
int WinMain(const std::optional<toolkit::OpenFileResult>& given = std::nullopt);

// The saved game named on the command line by `text`, made absolute against
// the current directory so that its folder can be remembered; `exact` as the
// system's name converted.
toolkit::OpenFileResult CommandLineFile(std::string_view text, bool exact = true);

}  // namespace app
