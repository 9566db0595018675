// muro-cli diff: what differs between two saved games or two equipment
// files (either may be a backup), one change a line or as a CSV table.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace cli {

// The exit codes of diff and cmp.
inline constexpr int kDiffSame = 0;
inline constexpr int kDiffDiffer = 1;
inline constexpr int kDiffTrouble = 2;

// Runs `diff` on the command line's two operands, OLD and NEW.
int Diff(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace cli
