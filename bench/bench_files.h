// The files the benchmarks work on, made once per run by the fixture builders
// in a temporary folder that is removed at the end, and the plain system-call
// reads and writes the program's own file handling is measured against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// A large file picked by mistake: 64 MiB with the marker as far from its end
// as in a real saved game, so that the search runs through nearly all of it.
inline constexpr std::uint32_t kLargeSize = 64u << 20;
// Repetitions of what waits for the disk: its flush times vary from run to
// run far more than the rest, so their medians need more runs.
inline constexpr int kFlushRepetitions = 15;
inline constexpr std::uint32_t kLargeMarker = kLargeSize - 4000;

// Units listed in the typical game, per side.
inline constexpr int kTypicalSide1 = 60;
inline constexpr int kTypicalSide0 = 45;

struct Files {
  std::filesystem::path dir;
  std::filesystem::path large_game;  // 64 MiB, "Allied" near the end, no "Program"
  std::filesystem::path typical_game;  // a real game's size, units on both sides
  std::filesystem::path full_game;   // all 160 slots of both sides taken
  std::filesystem::path equipment;   // a complete equipment file of 424 types
};

// Makes the files; false, with the reason on stderr, when that fails.
bool MakeFiles();
const Files& files();
void RemoveFiles();

// The large game's bytes with random filler instead of the builder's
// pattern, the marker at the same place and no "Program".
std::vector<std::uint8_t> RandomLargeImage();

// The least a loader must do: open, learn the size, obtain a fresh buffer of
// that size (not cleared) and fill it with one read(). Returns the bytes read.
std::int64_t ReadWhole(const std::filesystem::path& path);
// One write() of `size` bytes over the existing file, neither created nor
// cut short. Returns the bytes written.
std::int64_t WriteOver(const std::filesystem::path& path, const std::uint8_t* data,
                       std::size_t size);

}  // namespace bench
