// The saved-game image at 64 MiB: the marker search against memmem on the same
// buffer, Load against one read() of the file, and Save (which checks, writes,
// flushes and reads back) against the same calls bare and one write().
#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "dialogs/editor/game_file.h"
#include "model/savegame/game.h"
#include "tests/fixtures/saved_game.h"

namespace bench {
namespace {

// The builder's pattern, random bytes, or every byte an "A": the marker's
// first letter, so that a search by its first byte finds a candidate at each.
enum class Filler { Pattern, Random, Dense };

// Holds the large game's image with that filler as Load would, without the file.
void HoldLargeImage(Filler filler) {
  switch (filler) {
    case Filler::Pattern: editor::DStr.Assign(fixtures::ReadGameBytes(files().large_game)); break;
    case Filler::Random: editor::DStr.Assign(RandomLargeImage()); break;
    case Filler::Dense: {
      std::vector<std::uint8_t> dense(kLargeSize, 'A');
      std::memcpy(dense.data() + kLargeMarker, "Allied", 6);
      editor::DStr.Assign(std::move(dense));
      break;
    }
  }
  editor::Size = editor::DStr.Size();
}

// What MemSearch must find: the marker near the end, no "Program".
constexpr std::uint32_t kExpectedOffset = kLargeSize - kLargeMarker + savegame::kWithoutProgram;

// MemSearch scans for "Allied" and, through isProgLine, for "Program".
void BM_MemSearch(benchmark::State& state, Filler filler) {
  HoldLargeImage(filler);
  for (auto _ : state) {
    editor::Offset = savegame::FindOffset(editor::DStr.Bytes());
    benchmark::DoNotOptimize(editor::Offset);
  }
  if (editor::Offset != kExpectedOffset) state.SkipWithError("MemSearch missed the marker");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
  editor::ReleaseImage();
}
BENCHMARK_CAPTURE(BM_MemSearch, pattern, Filler::Pattern)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemSearch, random, Filler::Random)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemSearch, dense, Filler::Dense)->Unit(benchmark::kMillisecond);

// The C library's search for the same two texts in the same buffer.
void BM_Memmem(benchmark::State& state, Filler filler) {
  HoldLargeImage(filler);
  const auto image = editor::DStr.Bytes();
  const void* allied = nullptr;
  const void* program = nullptr;
  for (auto _ : state) {
    allied = memmem(image.data(), image.size(), "Allied", 6);
    program = memmem(image.data(), image.size(), "Program", 7);
    benchmark::DoNotOptimize(allied);
    benchmark::DoNotOptimize(program);
  }
  if (allied != image.data() + kLargeMarker || program != nullptr)
    state.SkipWithError("memmem missed the marker");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
  editor::ReleaseImage();
}
BENCHMARK_CAPTURE(BM_Memmem, pattern, Filler::Pattern)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memmem, random, Filler::Random)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memmem, dense, Filler::Dense)->Unit(benchmark::kMillisecond);

// A refusal shows a message box, which the headless back end, having no
// script, turns into an exception: the benchmark reports it as an error.
template <typename Body>
void Guarded(benchmark::State& state, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// Load of the large game; every run replaces the image of the run before, as
// a second Load in the editor does.
void BM_Load(benchmark::State& state) {
  const std::string path = files().large_game.string();
  Guarded(state, [&] {
    for (auto _ : state) {
      if (editor::LoadFile(path, nullptr) != 1) {
        state.SkipWithError("Load refused the file");
        break;
      }
      benchmark::DoNotOptimize(editor::DStr.Bytes().data());
    }
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
  editor::ReleaseImage();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWhole(benchmark::State& state) {
  for (auto _ : state) {
    if (ReadWhole(files().large_game) != kLargeSize) {
      state.SkipWithError("read() did not deliver the whole file");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_ReadWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loads the large game for the writers; false (reported) when refused.
bool LoadLargeGame(benchmark::State& state) {
  bool loaded = false;
  Guarded(state, [&] { loaded = editor::LoadFile(files().large_game.string(), nullptr) == 1; });
  if (!loaded && !state.error_occurred()) state.SkipWithError("Load refused the file");
  return loaded;
}

void BM_Save(benchmark::State& state) {
  if (LoadLargeGame(state)) {
    Guarded(state, [&] {
      // The first Save after a Load keeps a backup (measured with the backup
      // store); the Saves timed are the later ones, of a file that is ours.
      if (editor::Save(nullptr) != 1) {
        state.SkipWithError("Save failed");
        return;
      }
      for (auto _ : state) {
        // One byte changed each time: a Save of what the file holds writes nothing.
        editor::DStr.SetByte(editor::DStr.Size() - 1, editor::DStr.Byte(editor::DStr.Size() - 1) ^ 1);
        if (editor::Save(nullptr) != 1) {
          state.SkipWithError("Save failed");
          break;
        }
      }
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
  editor::ReleaseImage();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

// The same image, in the same buffer, written back by one write().
void BM_WriteOver(benchmark::State& state) {
  if (LoadLargeGame(state)) {
    for (auto _ : state) {
      if (WriteOver(files().large_game, editor::DStr.Bytes().data(), editor::DStr.Size()) !=
          kLargeSize) {
        state.SkipWithError("write() did not take the whole image");
        break;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
  editor::ReleaseImage();
}
BENCHMARK(BM_WriteOver)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

}  // namespace
}  // namespace bench
