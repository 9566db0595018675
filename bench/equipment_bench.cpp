// The equipment file: the catalogue's LoadEQP and the statistics editor's
// LoadAllEqp, each against one read() of the same whole file.
#include <benchmark/benchmark.h>

#include "bench/bench_files.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"

namespace bench {
namespace {

// Signed 64-bit, as SetBytesProcessed takes it; the check against the image's unsigned Size()
// casts it back.
constexpr auto kFullSize = static_cast<std::int64_t>(fixtures::EquipmentFile::kFullSize);

void BM_LoadEQP(benchmark::State& state) {
  const std::string path = files().equipment.string();
  for (auto _ : state) {
    if (stats::LoadEQP(path) != 1) {
      state.SkipWithError("LoadEQP could not open the file");
      // SkipWithError does not leave a range-based loop by itself, so the break has to.
      break;
    }
    benchmark::DoNotOptimize(stats::eqpStr.data());
    // Makes the compiler treat the names as read by someone, so their stores cannot be dropped
    // from the timed work.
    benchmark::ClobberMemory();
  }
  // Checked outside the timed loop, and only without an earlier error, so that the first message
  // stands.
  if (!state.error_occurred() && stats::eqpStr[0] != fixtures::EquipmentFile::DefaultName(0))
    state.SkipWithError("LoadEQP read the wrong names");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFullSize);
}
// Wall-clock time, since waiting for the file would not show up in CPU time.
BENCHMARK(BM_LoadEQP)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadAllEqp(benchmark::State& state) {
  stats::ResetStatsEditor();
  // LoadAllEqp takes no path, so the file is named through the global setting before the loop.
  settings::szEqpName = files().equipment.string();
  for (auto _ : state) {
    if (stats::LoadAllEqp() != 1) {
      state.SkipWithError("LoadAllEqp could not read the file");
      break;
    }
    benchmark::DoNotOptimize(stats::eqpImage.Bytes().data());
  }
  if (!state.error_occurred() && stats::eqpImage.Size() != static_cast<std::size_t>(kFullSize))
    state.SkipWithError("LoadAllEqp read a wrong length");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFullSize);
  // Also reached after a failed load, because the break leaves only the loop.
  stats::ResetStatsEditor();
}
BENCHMARK(BM_LoadAllEqp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadEquipmentWhole(benchmark::State& state) {
  for (auto _ : state) {
    // A short read would make the reference look faster than it is, so it counts as an error.
    if (ReadWhole(files().equipment) != kFullSize) {
      state.SkipWithError("read() did not deliver the whole file");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFullSize);
}
BENCHMARK(BM_ReadEquipmentWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace bench
