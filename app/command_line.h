// What the command line asks for, decided before any window, setting or lock
// is touched. Free of any window system, so that every entry can use it.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace app {

// Prints what --version, --help or a wrong argument ask for, or that there is
// no display, and gives the exit code to end with (0, 2 or 1); nothing when the
// editor is to start. `args` are the arguments after the program's name; an
// argument that is no option names a saved game to open, held in `file` (at
// most one).
std::optional<int> CheckCommandLine(std::span<char* const> args, std::ostream& out,
                                    std::ostream& err, std::optional<std::string>& file);

// Whether a window can be shown, judged from DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM (each null when not set). A platform that draws without a
// display server, such as "offscreen", needs neither variable.
bool HasDisplay(const char* display, const char* wayland_display, const char* qpa_platform);

#ifndef _WIN32
// The display named (DISPLAY, else WAYLAND_DISPLAY) when none of those named
// answers at its socket; nothing when one does, when the platform needs no
// display server, or when neither is set.
std::optional<std::string> UnreachableDisplay(const char* display, const char* wayland_display,
                                              const char* qpa_platform);
#endif

}  // namespace app
