#include "model/backups/save.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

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

// Compares the file's bytes with a Known's, by their digest.
Comparison CompareFile(const std::string& path, const Known& known) {
  File file(common::OpenFile(path.c_str(), "rb"));
  if (!file) return Comparison::Unreadable;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // each chunk one read, no copy through a buffer
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  Digest digest;
  std::uint64_t length = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, kChunk, file.get());
    if (std::ferror(file.get())) return Comparison::Unreadable;
    digest.Add({buffer.get(), got});
    length += got;
    if (length > known.length) return Comparison::Differs;
    if (got < kChunk) break;
  }
  return length == known.length && digest.Value() == known.digest ? Comparison::Same
                                                                   : Comparison::Differs;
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

// Writes the image over the open file and makes it exactly the image, then
// flushes it and reads it back.
Failure WriteOver(std::FILE* file, std::span<const std::uint8_t> image, std::uintmax_t length) {
  if (!common::WriteAll(file, image.data(), image.size())) return Failure::Write;
  if (length != image.size() && !common::SetFileLength(file, image.size())) return Failure::Write;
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

Known KnownOf(std::span<const std::uint8_t> bytes, fs::file_time_type modified) {
  return {bytes.size(), DigestOf(bytes), modified, false};
}

std::optional<fs::file_time_type> ModifiedTime(const std::string& path) {
  std::error_code error;
  const fs::file_time_type modified = fs::last_write_time(common::PathFromText(path), error);
  if (error) return std::nullopt;
  return modified;
}

bool Untouched(Failure failure) {
  switch (failure) {
    case Failure::Unreadable:
    case Failure::BackupFolder:
    case Failure::BackupWrite:
    case Failure::Open:
    case Failure::BackupUnreadable:
    case Failure::BackupDamaged: return true;
    case Failure::None:
    case Failure::Write:
    case Failure::Flush:
    case Failure::ReadBack:
    case Failure::Mismatch: break;
  }
  return false;
}

ReadResult Read(const std::string& path, std::uint64_t max_size) {
  ReadResult result;
  const Stamp stamp = StampOf(path);
  result.ok = stamp.ok && common::ReadWholeFile(path.c_str(), result.bytes, max_size);
  if (result.ok) result.known = KnownOf(result.bytes, stamp.modified);
  return result;
}

DiskState Check(const std::string& path, const Known& known) {
  const Stamp stamp = StampOf(path);
  if (!stamp.ok) return DiskState::Unreadable;
  // The bytes decide: a copy or a touch gives a new time to the same ones.
  if (stamp.length != known.length) return DiskState::Changed;
  switch (CompareFile(path, known)) {
    case Comparison::Same: return DiskState::Same;
    case Comparison::Differs: return DiskState::Changed;
    case Comparison::Unreadable: break;
  }
  return DiskState::Unreadable;
}

SaveResult Save(const std::string& path, std::span<const std::uint8_t> image, Known known,
                const Root& backup_root, BackupRule rule,
                std::optional<DiskState> checked) {
  SaveResult result;
  const Stamp stamp = StampOf(path);
  const auto fail = [&](Failure failure) {
    result.failure = failure;
    result.known = std::move(known);
    return std::move(result);
  };
  if (!stamp.ok) return fail(Failure::Unreadable);

  // A file that holds the image already is left alone: no write, no backup.
  const std::uint64_t image_digest = DigestOf(image);
  const bool known_is_image = known.length == image.size() && known.digest == image_digest;
  // The file's bytes, read once if at all: to tell whether it holds the
  // image, and for its backup.
  std::optional<std::vector<std::uint8_t>> present;
  const auto read_present = [&] {
    if (present) return true;
    std::vector<std::uint8_t> bytes;
    if (!common::ReadWholeFile(path.c_str(), bytes, UINT32_MAX)) return false;
    present = std::move(bytes);
    return true;
  };
  if (stamp.length == image.size()) {
    // Just checked to hold what is known: the digests tell it without a read.
    bool same = known_is_image && checked == DiskState::Same;
    if (checked != DiskState::Same) {
      if (!read_present()) return fail(Failure::Unreadable);
      same = std::ranges::equal(*present, image);
    }
    if (same) {
      result.unchanged = true;
      result.known = {image.size(), image_digest, stamp.modified,
                      known_is_image && known.written_by_us};
      return result;
    }
  }

  // What we wrote ourselves and is still there, unchanged, needs no backup.
  bool backup = true;
  if (rule == BackupRule::WhenNotOurs && known.written_by_us && stamp.length == known.length) {
    const Comparison compared =
        checked == DiskState::Same      ? Comparison::Same
        : checked == DiskState::Changed ? Comparison::Differs
        : checked                       ? Comparison::Unreadable
        : present ? (DigestOf(*present) == known.digest ? Comparison::Same : Comparison::Differs)
                  : CompareFile(path, known);
    switch (compared) {
      case Comparison::Same: backup = false; break;
      case Comparison::Differs: break;
      case Comparison::Unreadable: return fail(Failure::Unreadable);
    }
  }
  if (backup) {
    if (!read_present()) return fail(Failure::Unreadable);
    Made made = MakeBackup(backup_root, path, *present, std::time(nullptr));
    result.backup_folder = made.folder;
    result.backup_path = made.path;
    result.refused = std::move(made.refused);
    if (!made.ok())
      return fail(made.failure == BackupFailure::Folder ? Failure::BackupFolder
                                                        : Failure::BackupWrite);
  }

  // In place, so that links, permissions and the file's identity stay.
  File file(common::OpenFile(path.c_str(), "r+b"));
  if (!file) return fail(Failure::Open);
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // the image and the chunks read back go straight
  Failure written = WriteOver(file.get(), image, stamp.length);
  const bool closed = std::fclose(file.release()) == 0;
  if (written == Failure::None && !closed) written = Failure::Flush;
  if (written != Failure::None) {
    // The file is neither the old content nor surely the image: a Known
    // that matches nothing, so the next Save backs up what is there.
    known = Known{};
    return fail(written);
  }
  result.known = {image.size(), image_digest, StampOf(path).modified, true};
  return result;
}

SaveResult SaveNew(const std::string& path, std::span<const std::uint8_t> image, Known known) {
  SaveResult result;
  const auto fail = [&](Failure failure, Known left) {
    result.failure = failure;
    result.known = std::move(left);
    return std::move(result);
  };
  File file(common::CreateNewFile(path.c_str()).file);
  if (!file) return fail(Failure::Open, std::move(known));
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  Failure written = WriteOver(file.get(), image, 0);
  const bool closed = std::fclose(file.release()) == 0;
  if (written == Failure::None && !closed) written = Failure::Flush;
  const fs::path parent = common::PathFromText(path).parent_path();
  const std::string folder = parent.empty() ? "." : common::TextFromPath(parent);
  if (written == Failure::None && !common::FlushFolder(folder.c_str())) written = Failure::Flush;
  if (written != Failure::None) return fail(written, Known{});
  result.known = {image.size(), DigestOf(image), StampOf(path).modified, true};
  return result;
}

SaveResult Restore(const std::string& path, const std::string& backup, Known known,
                   const Root& backup_root) {
  BackupRead read = ReadBackup(backup, UINT32_MAX);
  if (read.state != BackupState::Good) {
    SaveResult result;
    result.failure =
        read.state == BackupState::Damaged ? Failure::BackupDamaged : Failure::BackupUnreadable;
    result.known = std::move(known);
    return result;
  }
  return Save(path, read.bytes, std::move(known), backup_root, BackupRule::Always);
}

}  // namespace backups
