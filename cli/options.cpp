/*
 * Sorts the arguments in one pass into a command, operands and options, stopping at the first one
 * it can't accept. It doesn't check whether an option suits the command or how many operands there
 * are; Run does that afterwards.
 */
#include "cli/options.h"

namespace cli {

std::variant<Options, UsageError> ParseOptions(std::span<const std::string> args) {
  Options options;
  bool operands_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-5" is a (wrong) prestige value rather than an option.
    const bool negative = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
    // A lone "-" and an empty argument count as operands too. The first such argument becomes the
    // command, the rest its operands.
    if (operands_only || arg.empty() || arg[0] != '-' || arg == "-" || negative) {
      if (options.command.empty())
        options.command = arg;
      else
        options.operands.push_back(arg);
    } else if (arg == "--") {
      operands_only = true;
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--dry-run") {
      options.dry_run = true;
    } else if (arg == "--csv") {
      options.csv = true;
    } else if (arg == "--bom") {
      options.bom = true;
    } else if (arg == "--excel") {
      // Sets the same fields as --bom and --separator, so the later option wins: "--excel
      // --separator tab" keeps the mark but separates with tabs.
      options.bom = true;
      options.separator = ';';
    } else if (arg == "--separator" || arg.starts_with("--separator=")) {
      std::string value;
      if (arg == "--separator") {
        if (i + 1 == args.size()) return UsageError{"--separator needs , or ; or tab"};
        value = args[++i];
      } else {
        // "--separator=" is 12 characters long, as is "--equipment=" below.
        value = arg.substr(12);
      }
      if (value == "," || value == ";") {
        options.separator = value[0];
      } else if (value == "tab" || value == "\t") {
        options.separator = '\t';
      } else {
        return UsageError{"the separator is , or ; or tab, not '" + value + "'"};
      }
    } else if (arg == "--equipment") {
      if (i + 1 == args.size()) return UsageError{"--equipment needs a PATH"};
      // The next argument is taken as it stands, even if it begins with "--".
      options.equipment = args[++i];
    } else if (arg.starts_with("--equipment=")) {
      options.equipment = arg.substr(12);
    } else {
      return UsageError{"unknown option '" + arg + "'"};
    }
  }
  return options;
}

}  // namespace cli
