// The editor at work on games of a real size: one user's whole cycle on a
// typical game, and Max all over a full side. The main window is a headless
// dialog of the "EDITOR" template; the model functions are called as its
// commands call them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "bench/bench_files.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/unit_commands.h"
#include "dialogs/editor/value_fields.h"
#include "settings/settings.h"
#include "toolkit/headless/headless.h"

namespace bench {
namespace {

namespace window_ids = editor::main_window_ids;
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
  window.SetCaption(editor::MainCaption(editor::szFileName.view(), editor::AXIS));
  editor::ListSide(window);
}

// Load, list a side, show and store every unit in turn (as clicking down the
// list does), store the prestige, check every position, Save.
bool Cycle(HeadlessDialog& window, const std::string& path) {
  if (editor::LoadFile(path, &window) != 1) return false;
  ListSide(window);
  editor::SetCoordinateLimits();
  const int lines = window.ListCount(window_ids::kUnitList);
  for (int line = 0; line < lines; ++line) {
    window.ListSelect(window_ids::kUnitList, line);
    editor::curSel = static_cast<std::int16_t>(line);
    editor::curPos = editor::PosArr[static_cast<std::size_t>(line)];
    editor::ShowUnit(window);
    if (editor::StoreUnit(window, editor::kUnitFields) != 1) return false;
  }
  return editor::StoreUnit(window, editor::kAllFields) == 1 &&
         editor::TestLim(window).ok == 1 && editor::Save(&window) == 1;
}

void BM_TypicalCycle(benchmark::State& state) {
  std::optional<HeadlessDialog> made = MainWindow(state);
  if (!made) return;
  HeadlessDialog& window = *made;
  const std::string path = files().typical_game.string();
  editor::InitLim();
  editor::AXIS = 1;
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
  if (!state.error_occurred() && window.ListCount(window_ids::kUnitList) != kTypicalSide1)
    state.SkipWithError("the side did not list all its units");
  state.counters["units"] = window.ListCount(window_ids::kUnitList);
  state.counters["bytes"] = static_cast<double>(editor::Size);
  editor::ReleaseImage();
}
BENCHMARK(BM_TypicalCycle)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MaxAll(benchmark::State& state) {
  std::optional<HeadlessDialog> made = MainWindow(state);
  if (!made) return;
  HeadlessDialog& window = *made;
  editor::AXIS = 1;
  settings::DefMax();
  std::ranges::fill(settings::MaxTrue, std::int16_t{1});
  try {
    if (editor::LoadFile(files().full_game.string(), &window) != 1) {
      state.SkipWithError("Load refused the file");
    } else {
      ListSide(window);
      if (window.ListCount(window_ids::kUnitList) != 160)
        state.SkipWithError("the side did not list 160 units");
    }
    for (auto _ : state) {
      editor::MaxAll(window);
      benchmark::DoNotOptimize(editor::DStr.Bytes().data());
      benchmark::ClobberMemory();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["units"] = window.ListCount(window_ids::kUnitList);
  editor::ReleaseImage();
}
BENCHMARK(BM_MaxAll)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace bench
