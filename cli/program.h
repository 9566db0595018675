// muro-cli's commands: export, import and prestige on a saved game or the
// equipment file, with their messages and exit codes.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/inputs.h"
#include "model/backups/save.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file that cannot be read or written, or a bad CSV
inline constexpr int kExitUsage = 2;

struct WriteOutcome {
  bool ok = false;
  std::string failure;  // the one-line message when not ok
  std::string note;     // appended to the success message
};
// Every write of a changed file goes through here: a backup of what the file
// holds, then the image over it, flushed and read back. `known` is what was
// read of the file.
WriteOutcome WriteBack(const std::string& path, std::span<const std::uint8_t> image,
                       backups::Known known);

// Runs the command line (the arguments after the program's name), printing
// to out and err; gives the exit code.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace cli
