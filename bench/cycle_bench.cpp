// The editor at work on games of a real size: one user's whole cycle on a
// typical game, and Max all over a full side. The main window is a headless
// dialog of the "EDITOR" template; the model functions are called as its
// commands call them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "bench/bench_files.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/unit_commands.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/value_fields.h"
#include "toolkit/headless/headless.h"

namespace bench {
namespace {

using toolkit::headless::HeadlessDialog;

// A main window without its modal loop, over the back end main() installed.
std::optional<HeadlessDialog> MainWindow(benchmark::State& state) {
  auto* backend = dynamic_cast<toolkit::headless::Backend*>(toolkit::CurrentBackend());
  const toolkit::Template* editor = toolkit::FindTemplate("Editor");
  if (backend == nullptr || editor == nullptr) {
    state.SkipWithError("no headless back end or no \"EDITOR\" template");
    return std::nullopt;
  }
  return HeadlessDialog(*backend, *editor, 0);
}

// Lists side AXIS and makes its first unit the current one, as the main
// window does after Load and on a side switch. (Its caption comes from the
// main window's source file, which registers the template.)
void ListSide(HeadlessDialog& window) {
  window.SetCaption(editor::MainCaption(savegame::szFileName.view(), savegame::AXIS));
  window.ListReset(savegame::kUnitList);
  savegame::Add2List(window, savegame::AXIS);
  savegame::curSel = 0;
  savegame::curPos = savegame::PosArr[0];
  savegame::ShowUnit(window);
  savegame::ShowPrestige(window);
}

// Load, list a side, show and store every unit in turn (as clicking down the
// list does), store the prestige, check every position, Save.
bool Cycle(HeadlessDialog& window, const std::string& path) {
  if (savegame::LoadFile(path, &window) != 1) return false;
  ListSide(window);
  savegame::SetCoordinateLimits();
  const int lines = window.ListCount(savegame::kUnitList);
  for (int line = 0; line < lines; ++line) {
    window.ListSelect(savegame::kUnitList, line);
    savegame::curSel = static_cast<std::int16_t>(line);
    savegame::curPos = savegame::PosArr[static_cast<std::size_t>(line)];
    savegame::ShowUnit(window);
    if (savegame::StoreUnit(window, savegame::kUnitFields) != 1) return false;
  }
  return savegame::StoreUnit(window, savegame::kAllFields) == 1 &&
         savegame::TestLim(window).ok == 1 && savegame::Save(&window) == 1;
}

void BM_TypicalCycle(benchmark::State& state) {
  std::optional<HeadlessDialog> made = MainWindow(state);
  if (!made) return;
  HeadlessDialog& window = *made;
  const std::string path = files().typical_game.string();
  savegame::InitLim();
  savegame::AXIS = 1;
  try {
    for (auto _ : state) {
      if (!Cycle(window, path)) {
        state.SkipWithError("a step of the cycle failed");
        break;
      }
    }
  } catch (const std::exception& e) {  // a message box: something was refused
    state.SkipWithError(e.what());
  }
  if (!state.error_occurred() && window.ListCount(savegame::kUnitList) != kTypicalSide1)
    state.SkipWithError("the side did not list all its units");
  state.counters["units"] = window.ListCount(savegame::kUnitList);
  state.counters["bytes"] = static_cast<double>(savegame::Size);
  savegame::ReleaseImage();
}
BENCHMARK(BM_TypicalCycle)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MaxAll(benchmark::State& state) {
  std::optional<HeadlessDialog> made = MainWindow(state);
  if (!made) return;
  HeadlessDialog& window = *made;
  savegame::AXIS = 1;
  app::DefMax();
  std::ranges::fill(app::MaxTrue, std::int16_t{1});
  try {
    if (savegame::LoadFile(files().full_game.string(), &window) != 1) {
      state.SkipWithError("Load refused the file");
    } else {
      ListSide(window);
      if (window.ListCount(savegame::kUnitList) != 160)
        state.SkipWithError("the side did not list 160 units");
    }
    for (auto _ : state) {
      editor::MaxAll(window);
      benchmark::DoNotOptimize(savegame::DStr.data());
      benchmark::ClobberMemory();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["units"] = window.ListCount(savegame::kUnitList);
  savegame::ReleaseImage();
}
BENCHMARK(BM_MaxAll)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace bench
