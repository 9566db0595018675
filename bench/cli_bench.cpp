// muro-cli's commands on the full equipment file and a saved game with all
// 160 slots of both sides taken, run as the program runs them (cli::Run,
// output kept in memory), each beside one read() of the same file (export)
// or one read() and one write() (import).
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "cli/csv.h"
#include "cli/program.h"
#include "common/file.h"

namespace bench {
namespace {

std::int64_t SizeOf(const std::filesystem::path& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// The file's export, the command line that made it.
std::string Export(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  if (cli::Run(args, out, err) != cli::kExitOk) return {};
  return out.str();
}

// Two tables for the file, each with one column of every row set to a value
// of its own, so that importing them in turn changes every row each time.
bool WriteTables(const std::string& table, const std::string& column,
                 const std::array<const char*, 2>& values,
                 const std::array<std::filesystem::path, 2>& paths) {
  const cli::csv::ReadResult read = cli::csv::Read(table);
  const auto index = cli::csv::FindColumn(read.table, column);
  if (!read.ok() || !index) return false;
  for (std::size_t k = 0; k < 2; ++k) {
    std::vector<std::vector<std::string>> records{read.table.header};
    for (const auto& row : read.table.rows) {
      records.push_back(row.fields);
      records.back()[*index] = values[k];
    }
    std::ofstream(paths[k], std::ios::binary) << cli::csv::Write(records);
  }
  return true;
}

void RunExport(benchmark::State& state, const std::vector<std::string>& args,
               const std::filesystem::path& file) {
  for (auto _ : state) {
    std::ostringstream out, err;
    if (cli::Run(args, out, err) != cli::kExitOk || out.str().empty()) {
      state.SkipWithError("the export failed");
      break;
    }
    benchmark::DoNotOptimize(out.str().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * SizeOf(file));
}

// `turn` lasts across the library's runs of one benchmark, which may come
// between the runs of others, so that its file never already holds the table
// that comes next.
void RunImport(benchmark::State& state, std::vector<std::string> args,
               const std::filesystem::path& file, const std::array<std::filesystem::path, 2>& tables,
               std::size_t& turn) {
  for (auto _ : state) {
    args[2] = tables[turn++ % 2].string();
    std::ostringstream out, err;
    if (cli::Run(args, out, err) != cli::kExitOk || out.str().find("changed") == std::string::npos) {
      state.SkipWithError(("the import wrote nothing: " + out.str() + err.str()).c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * SizeOf(file));
}

void ReadAndWrite(benchmark::State& state, const std::filesystem::path& file) {
  const std::int64_t size = SizeOf(file);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  {
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
  }
  for (auto _ : state) {
    if (ReadWhole(file) != size || WriteOver(file, bytes.data(), bytes.size()) != size) {
      state.SkipWithError("read() or write() fell short");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

std::vector<std::string> GameArgs(const char* command) {
  return {command, files().full_game.string(), "--equipment", files().equipment.string()};
}

void BM_CliExportEquipment(benchmark::State& state) {
  RunExport(state, {"export", files().equipment.string()}, files().equipment);
}
BENCHMARK(BM_CliExportEquipment)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CliExportFullGame(benchmark::State& state) {
  RunExport(state, GameArgs("export"), files().full_game);
}
BENCHMARK(BM_CliExportFullGame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CliImportEquipment(benchmark::State& state) {
  const std::array tables{files().dir / "types-a.csv", files().dir / "types-b.csv"};
  if (!WriteTables(Export({"export", files().equipment.string()}), "val", {"100", "101"}, tables)) {
    state.SkipWithError("no table to import");
    return;
  }
  static std::size_t turn = 0;
  RunImport(state, {"import", files().equipment.string(), ""}, files().equipment, tables, turn);
}
BENCHMARK(BM_CliImportEquipment)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CliImportFullGame(benchmark::State& state) {
  const std::array tables{files().dir / "units-a.csv", files().dir / "units-b.csv"};
  if (!WriteTables(Export(GameArgs("export")), "fuel", {"30", "31"}, tables)) {
    state.SkipWithError("no table to import");
    return;
  }
  std::vector<std::string> args = GameArgs("import");
  args.insert(args.begin() + 2, "");
  static std::size_t turn = 0;
  RunImport(state, args, files().full_game, tables, turn);
}
BENCHMARK(BM_CliImportFullGame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadFullGameWhole(benchmark::State& state) {
  const std::int64_t size = SizeOf(files().full_game);
  for (auto _ : state) {
    if (ReadWhole(files().full_game) != size) {
      state.SkipWithError("read() did not deliver the whole file");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadFullGameWhole)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadWriteEquipment(benchmark::State& state) { ReadAndWrite(state, files().equipment); }
BENCHMARK(BM_ReadWriteEquipment)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadWriteFullGame(benchmark::State& state) { ReadAndWrite(state, files().full_game); }
BENCHMARK(BM_ReadWriteFullGame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace bench
