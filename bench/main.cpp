// The benchmark program behind `make bench`: makes its files, runs every
// benchmark (five repetitions, medians shown, unless told otherwise), the
// repetitions of all of them interleaved in a random order so that a program's
// figure and its reference's see the same load, then measures the peak memory
// of one Load in a fresh process and prints the verdicts. Exits with 1 when a
// goal is missed or could not be measured.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "bench/bench_files.h"
#include "bench/peak_memory.h"
#include "bench/verdict.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "toolkit/headless/headless.h"

int main(int argc, char** argv) {
  if (argc == 3 && argv[1] == bench::kLoadChildFlag) return bench::RunLoadChild(argv[2]);

  // The defaults go first, so that flags given on the command line win.
  char repetitions[] = "--benchmark_repetitions=5";
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args{argv[0], repetitions, interleaved};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  // A message box would mean something was refused; without a script the
  // headless back end throws, and the benchmark reports the error.
  toolkit::headless::Backend backend;
  toolkit::SetBackend(&backend);

  if (!bench::MakeFiles()) {
    bench::RemoveFiles();
    return 1;
  }
  // The editor's saves keep their backups with the files, not beside this program.
  settings::SetBackupsDir(bench::files().dir / "editor-backups");
  // The catalogue names transports and tells aircraft, as at start-up.
  stats::EQP = static_cast<std::int16_t>(stats::LoadEQP(bench::files().equipment.string()));

  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const bench::PeakMemory memory = bench::MeasureLoadPeak(bench::files().large_game);
  const bool met = bench::PrintVerdicts(collector, memory);

  bench::RemoveFiles();
  toolkit::SetBackend(nullptr);
  benchmark::Shutdown();
  return met ? 0 : 1;
}
