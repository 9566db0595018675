// The resident memory a Load of the large game adds to a fresh process: its
// peak after the Load against its peak before.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

struct PeakMemory {
  bool ok = false;
  double before_mib = 0;  // peak resident memory before the Load
  double after_mib = 0;   // and after it
  std::string error;
};

// main() hands over to RunLoadChild when this is its first argument.
inline constexpr std::string_view kLoadChildFlag = "--measure-load";

// Runs this program again as a child that does nothing but that one Load.
PeakMemory MeasureLoadPeak(const std::filesystem::path& game);
// The child's side: loads the game and prints "<loaded> <before kB> <after kB>".
int RunLoadChild(const char* game);

}  // namespace bench
