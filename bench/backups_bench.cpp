// Save of a 64 MiB file through the backup store, with a backup and without
// one, each against the system calls it makes done bare: read the file (to
// compare it, or to copy it aside), write the copy, write over the file,
// flush and read it back.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_files.h"
#include "model/backups/save.h"
#include "model/backups/store.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// The read-back reads as the store does: a chunk at a time.
constexpr std::size_t kChunk = 256u << 10;

// The saved file, its image and the backup roots; made at first use.
struct Setup {
  fs::path file;
  fs::path root;       // the store's backups
  fs::path bare_root;  // the bare copies
  std::vector<std::uint8_t> image;
};

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

const Setup* TheSetup() {
  static const std::unique_ptr<Setup> setup = [] {
    auto s = std::make_unique<Setup>();
    s->file = files().dir / "backed.sav";
    s->root = files().dir / "backups";
    s->bare_root = files().dir / "bare";
    s->image = RandomLargeImage();
    std::error_code error;
    fs::create_directories(s->bare_root, error);
    if (error || !WriteFile(s->file, s->image)) s.reset();
    return s;
  }();
  return setup.get();
}

// Both sides start with a full store, so that each run removes the oldest
// backup as a save does in steady use.
bool FillStore(const Setup& s) {
  if (backups::List(s.root.string(), s.file.string()).size() >= backups::kKept) return true;
  for (int i = 0; i < backups::kKept; ++i)
    if (!backups::MakeBackup(s.root.string(), s.file.string(), s.image, 86400 * (i + 1)).ok())
      return false;
  return true;
}

std::deque<fs::path>& BareCopies() {
  static std::deque<fs::path> copies;
  return copies;
}

bool FillBare(const Setup& s) {
  auto& copies = BareCopies();
  while (copies.size() < static_cast<std::size_t>(backups::kKept)) {
    copies.push_back(s.bare_root / ("fill-" + std::to_string(copies.size())));
    if (!WriteFile(copies.back(), s.image)) return false;
  }
  return true;
}

// Writes over the existing file, flushes it and reads it back in chunks,
// each compared with the image: a read back that checks nothing is no check.
bool BareWriteFlushReadBack(const Setup& s, std::uint8_t* chunk) {
  const int fd = open(s.file.c_str(), O_RDWR);
  if (fd < 0) return false;
  bool ok = write(fd, s.image.data(), s.image.size()) == static_cast<ssize_t>(s.image.size()) &&
            fsync(fd) == 0;
  for (off_t at = 0; ok && at < static_cast<off_t>(s.image.size()); at += kChunk) {
    const ssize_t got = pread(fd, chunk, kChunk, at);
    ok = got > 0 && std::memcmp(chunk, s.image.data() + at, static_cast<std::size_t>(got)) == 0;
  }
  return close(fd) == 0 && ok;
}

// Copies the file to a new one, flushed with its folder, and removes the
// oldest copy beyond kKept.
bool BareCopy(const Setup& s, int round) {
  const int in = open(s.file.c_str(), O_RDONLY);
  if (in < 0) return false;
  struct stat info {};
  bool ok = fstat(in, &info) == 0;
  const auto size = static_cast<std::size_t>(info.st_size);
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  ok = ok && read(in, buffer.get(), size) == static_cast<ssize_t>(size);
  close(in);
  const fs::path copy = s.bare_root / ("copy-" + std::to_string(round));
  const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (out < 0) return false;
  ok = ok && write(out, buffer.get(), size) == static_cast<ssize_t>(size) && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  const int folder = open(s.bare_root.c_str(), O_RDONLY | O_DIRECTORY);
  ok = ok && folder >= 0 && fsync(folder) == 0;
  if (folder >= 0) close(folder);
  auto& copies = BareCopies();
  copies.push_back(copy);
  while (copies.size() > static_cast<std::size_t>(backups::kKept)) {
    ok = unlink(copies.front().c_str()) == 0 && ok;
    copies.pop_front();
  }
  return ok;
}

// The Known of a Load of the file.
bool Loaded(const Setup& s, backups::Known& known) {
  backups::ReadResult read = backups::Read(s.file.string());
  known = std::move(read.known);
  return read.ok;
}

void BM_SaveWithBackup(benchmark::State& state) {
  const Setup* s = TheSetup();
  backups::Known known;
  if (s == nullptr || !FillStore(*s) || !Loaded(*s, known)) {
    state.SkipWithError("cannot set up the file and its store");
    return;
  }
  // Two contents in turn: a Save of what the file already holds writes
  // nothing, and a backup equal to the newest is not made again.
  std::vector<std::uint8_t> other = s->image;
  other.back() ^= 1;
  bool flip = true;
  for (auto _ : state) {
    known.written_by_us = false;  // as after a Load: the first Save backs it up
    backups::SaveResult saved = backups::Save(s->file.string(), flip ? other : s->image,
                                              std::move(known), s->root.string());
    flip = !flip;
    if (!saved.ok() || saved.backup_path.empty()) {
      state.SkipWithError("Save failed or made no backup");
      break;
    }
    known = std::move(saved.known);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_SaveWithBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

void BM_BareCopyWriteFlushReadBack(benchmark::State& state) {
  const Setup* s = TheSetup();
  if (s == nullptr || !FillBare(*s)) {
    state.SkipWithError("cannot set up the file and its copies");
    return;
  }
  static int round = 0;
  const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  for (auto _ : state) {
    if (!BareCopy(*s, round++) || !BareWriteFlushReadBack(*s, chunk.get())) {
      state.SkipWithError("a system call failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_BareCopyWriteFlushReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

void BM_SaveWithoutBackup(benchmark::State& state) {
  const Setup* s = TheSetup();
  backups::Known known;
  if (s == nullptr || !FillStore(*s) || !Loaded(*s, known)) {
    state.SkipWithError("cannot set up the file and its store");
    return;
  }
  // One Save of our own first; after it the file is ours, so no backup.
  backups::SaveResult first = backups::Save(s->file.string(), s->image, std::move(known), s->root.string());
  known = std::move(first.known);
  // Two contents in turn, as a Save of what the file holds writes nothing.
  std::vector<std::uint8_t> other = s->image;
  other.back() ^= 1;
  bool flip = true;
  for (auto _ : state) {
    backups::SaveResult saved = backups::Save(s->file.string(), flip ? other : s->image,
                                              std::move(known), s->root.string());
    flip = !flip;
    if (!saved.ok() || !saved.backup_path.empty()) {
      state.SkipWithError("Save failed or made a backup");
      break;
    }
    known = std::move(saved.known);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_SaveWithoutBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

// What Save reads first to see that the file is still its own: the file in
// chunks, as the read-back does.
bool BareRead(const Setup& s, std::uint8_t* chunk) {
  const int fd = open(s.file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = true;
  for (off_t at = 0; ok && at < static_cast<off_t>(s.image.size()); at += kChunk)
    ok = pread(fd, chunk, kChunk, at) > 0;
  benchmark::DoNotOptimize(chunk);
  return close(fd) == 0 && ok;
}

void BM_BareReadWriteFlushReadBack(benchmark::State& state) {
  const Setup* s = TheSetup();
  if (s == nullptr) {
    state.SkipWithError("cannot set up the file");
    return;
  }
  const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  for (auto _ : state) {
    if (!BareRead(*s, chunk.get()) || !BareWriteFlushReadBack(*s, chunk.get())) {
      state.SkipWithError("a system call failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_BareReadWriteFlushReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

void BM_BareWriteFlushReadBack(benchmark::State& state) {
  const Setup* s = TheSetup();
  if (s == nullptr) {
    state.SkipWithError("cannot set up the file");
    return;
  }
  const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  for (auto _ : state) {
    if (!BareWriteFlushReadBack(*s, chunk.get())) {
      state.SkipWithError("a system call failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLargeSize);
}
BENCHMARK(BM_BareWriteFlushReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kFlushRepetitions);

}  // namespace
}  // namespace bench
