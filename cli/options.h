// muro-cli's command line: one parser for the options of every command, so
// that an option is spelt, and refused, the same way wherever it is used.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace cli {

struct Options {
  std::string command;
  std::vector<std::string> operands;
  std::optional<std::string> equipment;
  bool dry_run = false;
  std::optional<char> separator;
  bool bom = false;
  bool csv = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string text;
};

// The arguments after the program's name: the command, its operands and the
// options, in any order; "--" ends the options.
std::variant<Options, UsageError> ParseOptions(std::span<const std::string> args);

}  // namespace cli
