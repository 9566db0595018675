#include "model/backups/save.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "common/file.h"
#include "model/backups/store.h"

namespace backups {
namespace {

namespace fs = std::filesystem;

// Comparisons read this much at a time, so no second image is held.
constexpr std::size_t kChunk = 256u << 10;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class Comparison { Same, Differs, Unreadable };

// Reads the file from its position to its end and compares with `expected`.
Comparison CompareRest(std::FILE* file, std::span<const std::uint8_t> expected) {
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  std::size_t done = 0;
  for (;;) {
    const std::size_t want = std::min(kChunk, expected.size() - done);
    // One byte more at the end tells a longer file.
    const std::size_t got = std::fread(buffer.get(), 1, want == 0 ? 1 : want, file);
    if (std::ferror(file)) return Comparison::Unreadable;
    if (want == 0) return got == 0 ? Comparison::Same : Comparison::Differs;
    if (got != want || std::memcmp(buffer.get(), expected.data() + done, got) != 0)
      return Comparison::Differs;
    done += got;
  }
}

Comparison CompareFile(const std::string& path, std::span<const std::uint8_t> expected) {
  File file(common::OpenFile(path.c_str(), "rb"));
  if (!file) return Comparison::Unreadable;
  return CompareRest(file.get(), expected);
}

struct Stamp {
  bool ok = false;
  std::uintmax_t length = 0;
  fs::file_time_type modified{};
};

Stamp StampOf(const std::string& path) {
  const fs::path file = common::PathFromText(path);
  std::error_code error;
  Stamp stamp;
  stamp.modified = fs::last_write_time(file, error);
  if (!error) stamp.length = fs::file_size(file, error);
  stamp.ok = !error;
  return stamp;
}

bool SameStamp(const Stamp& stamp, const Known& known) {
  return stamp.length == known.length() && stamp.modified == known.modified;
}

// Writes the image over the open file and makes it exactly the image, then
// flushes it and reads it back; `meanwhile` runs while the disk flushes.
template <typename Meanwhile>
Failure WriteOver(std::FILE* file, std::span<const std::uint8_t> image, std::uintmax_t length,
                  Meanwhile&& meanwhile) {
  if (!common::WriteAll(file, image.data(), image.size())) return Failure::Write;
  if (length != image.size() && !common::SetFileLength(file, image.size())) return Failure::Write;
  std::thread beside;
  try {
    beside = std::thread(meanwhile);
  } catch (const std::system_error&) {
    meanwhile();
  }
  struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) thread.join();
    }
  } join{beside};
  if (!common::FlushToDisk(file)) return Failure::Flush;
  if (std::fseek(file, 0, SEEK_SET) != 0) return Failure::ReadBack;
  switch (CompareRest(file, image)) {
    case Comparison::Same: return Failure::None;
    case Comparison::Differs: return Failure::Mismatch;
    case Comparison::Unreadable: break;
  }
  return Failure::ReadBack;
}

}  // namespace

bool Untouched(Failure failure) {
  switch (failure) {
    case Failure::Unreadable:
    case Failure::BackupFolder:
    case Failure::BackupWrite:
    case Failure::Open:
    case Failure::BackupUnreadable: return true;
    case Failure::None:
    case Failure::Write:
    case Failure::Flush:
    case Failure::ReadBack:
    case Failure::Mismatch: break;
  }
  return false;
}

ReadResult Read(const std::string& path) {
  ReadResult result;
  const Stamp stamp = StampOf(path);
  result.known.modified = stamp.modified;
  result.ok = stamp.ok && common::ReadWholeFile(path.c_str(), result.known.bytes);
  return result;
}

DiskState Check(const std::string& path, const Known& known) {
  const Stamp stamp = StampOf(path);
  if (!stamp.ok) return DiskState::Unreadable;
  if (stamp.length != known.length()) return DiskState::Changed;
  switch (CompareFile(path, known.bytes)) {
    case Comparison::Same: return SameStamp(stamp, known) ? DiskState::Same : DiskState::Changed;
    case Comparison::Differs: return DiskState::Changed;
    case Comparison::Unreadable: break;
  }
  return DiskState::Unreadable;
}

SaveResult Save(const std::string& path, std::span<const std::uint8_t> image, Known known,
                const std::string& backup_root, BackupRule rule) {
  SaveResult result;
  const Stamp stamp = StampOf(path);
  const auto fail = [&](Failure failure) {
    result.failure = failure;
    result.known = std::move(known);
    return std::move(result);
  };
  if (!stamp.ok) return fail(Failure::Unreadable);

  // What we wrote ourselves and is still there, unchanged, needs no backup;
  // the time alone does not prove it unchanged.
  bool backup = true;
  if (rule == BackupRule::WhenNotOurs && known.written_by_us && SameStamp(stamp, known)) {
    switch (CompareFile(path, known.bytes)) {
      case Comparison::Same: backup = false; break;
      case Comparison::Differs: break;
      case Comparison::Unreadable: return fail(Failure::Unreadable);
    }
  }
  if (backup) {
    std::vector<std::uint8_t> present;
    if (!common::ReadWholeFile(path.c_str(), present)) return fail(Failure::Unreadable);
    const Made made = MakeBackup(backup_root, path, present, std::time(nullptr));
    result.backup_folder = made.folder;
    result.backup_path = made.path;
    if (!made.ok())
      return fail(made.failure == BackupFailure::Folder ? Failure::BackupFolder
                                                        : Failure::BackupWrite);
  }

  // In place, so that links, permissions and the file's identity stay.
  File file(common::OpenFile(path.c_str(), "r+b"));
  if (!file) return fail(Failure::Open);
  // The new Known takes its copy of the image while the disk flushes.
  bool copied = false;
  const auto copy = [&] {
    try {
      known.bytes.assign(image.begin(), image.end());
      copied = true;
    } catch (const std::bad_alloc&) {
    }
  };
  Failure written = WriteOver(file.get(), image, stamp.length, copy);
  const bool closed = std::fclose(file.release()) == 0;
  if (written == Failure::None && !closed) written = Failure::Flush;
  // After a failed write the file is neither the old content nor surely the
  // image (and without memory for the copy we do not hold it): a Known that
  // matches nothing, so the next Save backs up what is there.
  known.written_by_us = written == Failure::None && copied;
  known.modified = known.written_by_us ? StampOf(path).modified : fs::file_time_type{};
  if (written != Failure::None) return fail(written);
  result.known = std::move(known);
  return result;
}

SaveResult Restore(const std::string& path, const std::string& backup, Known known,
                   const std::string& backup_root) {
  std::vector<std::uint8_t> bytes;
  if (!common::ReadWholeFile(backup.c_str(), bytes)) {
    SaveResult result;
    result.failure = Failure::BackupUnreadable;
    result.known = std::move(known);
    return result;
  }
  return Save(path, bytes, std::move(known), backup_root, BackupRule::Always);
}

}  // namespace backups
