// muro-cli's commands: export, import and prestige on a saved game or the
// equipment file, with their messages and exit codes.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file that cannot be read or written, or a bad CSV
inline constexpr int kExitUsage = 2;

enum class FileKind { SavedGame, Equipment };
// An equipment file by its name's ending ".eqp", in any case.
FileKind KindOf(std::string_view path);

struct WriteOutcome {
  bool ok = false;
  std::string failure;  // the one-line message when not ok
  std::string note;     // appended to the success message
};
// Every write of a changed file goes through here.
WriteOutcome WriteBack(std::string_view path, FileKind kind, std::span<const std::uint8_t> image);

// Runs the command line (the arguments after the program's name), printing
// to out and err; gives the exit code.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace cli
