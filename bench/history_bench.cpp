// The history of a 64 MiB game's image: what 10,000 steps cost beyond the
// image, the time of one undo and one redo, of the question whether the
// image is unsaved, and of a restore of the whole content as one step.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "bench/bench_files.h"
#include "common/image.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"
#include "tests/fixtures/saved_game.h"

namespace bench {
namespace {

namespace unit = savegame::unit;

constexpr int kSteps = 10000;

// The heap in use, in bytes.
double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// The large game loaded, with `steps` steps that each store one unit's
// nine values as the main window's fields do, the units in turn.
struct EditedGame {
  common::Image image;
  std::vector<std::uint32_t> units;
  double history_heap = 0;  // what the steps added to the heap

  explicit EditedGame(int steps) {
    image.Assign(fixtures::ReadGameBytes(files().large_game));
    const auto bytes = image.Bytes();
    for (const auto& u : savegame::Units(bytes, savegame::FindOffset(bytes), 1))
      units.push_back(u.pos);
    if (units.empty()) return;
    const double before = HeapInUse();
    for (int i = 0; i < steps; ++i) StoreUnit(i);
    history_heap = HeapInUse() - before;
  }

  void StoreUnit(int i) {
    const std::uint32_t record = units[static_cast<std::size_t>(i) % units.size()];
    const auto v = static_cast<std::uint8_t>(i / static_cast<int>(units.size()));
    common::ImageStep step(image);
    const unsigned experience = 100u + v;
    image.SetByte(record + unit::kExperienceUnits, static_cast<std::uint8_t>(experience % 100));
    image.SetByte(record + unit::kExperienceHundreds, static_cast<std::uint8_t>(experience / 100));
    image.SetByte(record + unit::kStrength, static_cast<std::uint8_t>(1 + v % 15));
    image.SetByte(record + unit::kFuel, static_cast<std::uint8_t>(v + 1));
    image.SetByte(record + unit::kAmmo, static_cast<std::uint8_t>(v + 2));
    image.SetByte(record + unit::kEntrenchment, static_cast<std::uint8_t>(v % 5));
    image.SetByte(record + unit::kMoves, static_cast<std::uint8_t>(v % 9));
    image.SetByte(record + unit::kX, static_cast<std::uint8_t>(1 + v % 200));
    image.SetByte(record + unit::kY, static_cast<std::uint8_t>(2 + v % 200));
  }
};

bool Ready(benchmark::State& state, const EditedGame& game) {
  if (!game.units.empty() && game.image.history().Steps() == kSteps) return true;
  state.SkipWithError("the steps were not all recorded");
  return false;
}

// Records the steps anew each time; the heap they added is the counter.
void BM_HistorySteps(benchmark::State& state) {
  double heap = 0, footprint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      EditedGame game(0);
      state.ResumeTiming();
      const double before = HeapInUse();
      for (int i = 0; i < kSteps; ++i) game.StoreUnit(i);
      state.PauseTiming();
      heap = HeapInUse() - before;
      footprint = static_cast<double>(game.image.history().Footprint());
      if (game.image.history().Steps() != kSteps) state.SkipWithError("steps missing");
    }
    state.ResumeTiming();
  }
  state.counters["heap"] = heap;
  state.counters["footprint"] = footprint;
}
BENCHMARK(BM_HistorySteps)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(1);

// Undo of the last step, then its redo, with 10,000 steps behind.
void BM_HistoryUndoRedo(benchmark::State& state) {
  EditedGame game(kSteps);
  if (!Ready(state, game)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game.image.Undo());
    benchmark::DoNotOptimize(game.image.Redo());
  }
}
BENCHMARK(BM_HistoryUndoRedo)->Unit(benchmark::kMicrosecond);

// The oldest step undone and redone, all others undone: the other end of
// the log.
void BM_HistoryUndoRedoFirst(benchmark::State& state) {
  EditedGame game(kSteps);
  if (!Ready(state, game)) return;
  while (game.image.history().StepsDone() > 1) game.image.Undo();
  for (auto _ : state) {
    benchmark::DoNotOptimize(game.image.Undo());
    benchmark::DoNotOptimize(game.image.Redo());
  }
}
BENCHMARK(BM_HistoryUndoRedoFirst)->Unit(benchmark::kMicrosecond);

// Whether the image is unsaved, 10,000 steps after the load, decided by the
// bytes (each step changes the answer's inputs, so none is cached).
void BM_HistoryUnsaved(benchmark::State& state) {
  EditedGame game(kSteps);
  if (!Ready(state, game)) return;
  bool unsaved = false;
  for (auto _ : state) {
    game.image.Undo();
    game.image.Redo();
    unsaved = game.image.Unsaved();
    benchmark::DoNotOptimize(unsaved);
  }
  if (!unsaved) state.SkipWithError("the edited image counts as saved");
}
BENCHMARK(BM_HistoryUnsaved)->Unit(benchmark::kMillisecond);

// A restore of the whole 64 MiB content as one step, and its undo.
void BM_HistoryRestore(benchmark::State& state) {
  EditedGame game(0);
  if (game.units.empty()) {
    state.SkipWithError("no units");
    return;
  }
  std::vector<std::uint8_t> backup(game.image.Bytes().begin(), game.image.Bytes().end());
  for (std::size_t i = 0; i < backup.size(); i += 4096) backup[i] ^= 0x5A;
  for (auto _ : state) {
    game.image.Restore(backup);
    game.image.Undo();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_HistoryRestore)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
