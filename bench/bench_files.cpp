/*
 * Builds three saved games and an equipment file in a temporary folder named after the process,
 * and offers plain system-call reads and writes to measure against. MakeFiles has to succeed
 * before the paths from files() are used; RemoveFiles deletes the folder with whatever the
 * benchmarks added to it. RandomLargeImage needs neither, as it works in memory only.
 */
#include "bench/bench_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using fixtures::EquipmentFile;
using fixtures::SavedGame;

Files g_files;

// The longest path the settings keep for the equipment file.
constexpr std::size_t kEquipmentPathLimit = 79;

// A unit of an ordinary kind; its type walks through the catalogue, so the
// classes (aircraft among them) are mixed as in a real army.
void AddUnit(SavedGame& game, int side, int slot) {
  // With 424 types, slot 60 of side 1 gives 423, the last one, and slot 61 wraps round to 6.
  const int type = (slot * 7 + side * 3) % EquipmentFile::kTypes;
  // Everything follows from side and slot, so each run builds the same armies. Every fourth slot
  // gets a transport, from 400 to 416 in steps of four; strength runs from 5 to 15.
  game.Unit(side, slot)
      .Name(std::to_string(slot + 1) + " " + EquipmentFile::DefaultName(type))
      .Equipment(static_cast<std::uint16_t>(type + 1))
      .Transport(slot % 4 == 0 ? static_cast<std::uint16_t>(400 + slot % 20) : 0)
      .X(static_cast<std::uint8_t>(10 + slot % 40))
      .Y(static_cast<std::uint8_t>(5 + slot % 30))
      .Strength(static_cast<std::uint8_t>(5 + slot % 11))
      .Experience(static_cast<unsigned>(slot * 3 % 500))
      .HasMoved(static_cast<std::uint8_t>(slot % 2));
}

// The result is false so that it can end an || chain or be returned directly.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "muro_bench: %s\n", why.c_str());
  return false;
}

bool Write(const SavedGame& game, const fs::path& path) {
  return game.Write(path) || Fail("cannot write " + path.string());
}

}  // namespace

bool MakeFiles() {
  std::error_code error;
  const fs::path dir = fs::temp_directory_path(error) / ("muro_bench." + std::to_string(getpid()));
  // create_directories also gives false for a folder that already exists, so one left by an
  // earlier process with the same number is refused, not reused.
  if (error || !fs::create_directories(dir, error)) return Fail("cannot make a temporary folder");
  // Recorded before any file is written, so that RemoveFiles can clean up after a failure further
  // down.
  g_files.dir = dir;
  g_files.large_game = dir / "large.sav";
  g_files.typical_game = dir / "typical.sav";
  g_files.full_game = dir / "full.sav";
  g_files.equipment = dir / "panzequp.eqp";
  if (g_files.equipment.string().size() > kEquipmentPathLimit)
    return Fail("the temporary folder's path is too long; set TMPDIR to a shorter one");

  SavedGame large;
  large.TotalSize(kLargeSize).Marker(kLargeMarker).NoProgram();
  for (int slot = 0; slot < kTypicalSide1; ++slot) AddUnit(large, 1, slot);

  SavedGame typical;  // the builder's own size, 40000 bytes, as a real game
  typical.Prestige(1, 1450).Prestige(0, 980);
  for (int slot = 0; slot < kTypicalSide1; ++slot) AddUnit(typical, 1, slot);
  for (int slot = 0; slot < kTypicalSide0; ++slot) AddUnit(typical, 0, slot);

  SavedGame full;
  for (int slot = 0; slot < fixtures::Layout::kSlots; ++slot) {
    AddUnit(full, 1, slot);
    AddUnit(full, 0, slot);
  }

  return Write(large, g_files.large_game) && Write(typical, g_files.typical_game) &&
         Write(full, g_files.full_game) &&
         (EquipmentFile().Write(g_files.equipment) || Fail("cannot write the equipment file"));
}

const Files& files() { return g_files; }

void RemoveFiles() {
  if (g_files.dir.empty()) return;
  std::error_code error;
  fs::remove_all(g_files.dir, error);
}

std::vector<std::uint8_t> RandomLargeImage() {
  std::vector<std::uint8_t> image(kLargeSize);
  std::mt19937_64 random(20240601);
  // Whole words fit because kLargeSize is a multiple of 8; with another size the last copy would
  // run past the end.
  for (std::size_t i = 0; i < image.size(); i += sizeof(std::uint64_t)) {
    const std::uint64_t word = random();
    std::memcpy(image.data() + i, &word, sizeof word);
  }
  // Chance alone might have spelt a marker; break any such spelling.
  for (const char* text : {"Allied", "Program"}) {
    const std::size_t n = std::strlen(text);
    // Each hit loses its first letter to '_', which occurs in neither word, so no new spelling can
    // arise and the search ends.
    for (void* hit = memmem(image.data(), image.size(), text, n); hit != nullptr;
         hit = memmem(image.data(), image.size(), text, n))
      *static_cast<std::uint8_t*>(hit) = '_';
  }
  // Must follow the loop above, which would break this marker as well.
  std::memcpy(image.data() + kLargeMarker, "Allied", 6);
  return image;
}

std::int64_t ReadWhole(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat info {};
  std::int64_t got = -1;
  if (fstat(fd, &info) == 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    // A short read returns fewer bytes and a failed one -1, so callers compare the result with the
    // file's size.
    got = read(fd, buffer.get(), size);
    // Makes the bytes count as used, so the compiler cannot drop the work being timed.
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
  }
  close(fd);
  return got;
}

std::int64_t WriteOver(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return -1;
  // Nothing is flushed here, so the time does not include waiting for the disk to take the bytes.
  const std::int64_t put = write(fd, data, size);
  close(fd);
  return put;
}

}  // namespace bench
