// The figures of a run side by side: each of the program's functions beside
// the system call it is measured against, with the goal and the verdict.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/peak_memory.h"

namespace bench {

// Shows the medians of the repetitions (or the only run) as the console
// reporter does, and keeps, per benchmark, the time of every repetition.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector();
  void ReportRuns(const std::vector<Run>& runs) override;

  // Real time per iteration in seconds, the median of the repetitions;
  // nothing when not run or failed.
  std::optional<double> Seconds(std::string_view name) const;
  // The same for each repetition.
  std::vector<double> Runs(std::string_view name) const;
  std::optional<double> Counter(std::string_view name, std::string_view counter) const;

 private:
  struct Result {
    bool median = false;
    bool failed = false;
    double seconds = 0;
    std::vector<double> runs;
    std::map<std::string, double, std::less<>> counters;
  };
  std::map<std::string, Result, std::less<>> results_;
};

// Prints the verdicts; false when a goal is missed or was not measured.
bool PrintVerdicts(const Collector& results, const PeakMemory& memory);

}  // namespace bench
