#include "model/backups/save.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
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

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87u;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fu;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9u;
constexpr std::uint64_t kPrime4 = 0x85ebca77c2b2ae63u;
constexpr std::uint64_t kPrime5 = 0x27d4eb2f165667c5u;

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t Word(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);  // the digest is never stored: any byte order does
  return word;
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
  return stamp.length == known.length && stamp.modified == known.modified;
}

// Writes the image over the open file and makes it exactly the image, then
// flushes it and reads it back; `meanwhile` runs while the disk flushes.
template <typename Meanwhile>
Failure WriteOver(std::FILE* file, std::span<const std::uint8_t> image, std::uintmax_t length,
                  Meanwhile&& meanwhile) {
  if (!common::WriteAll(file, image.data(), image.size())) return Failure::Write;
  if (length != image.size() && !common::SetFileLength(file, image.size())) return Failure::Write;
  std::jthread beside;  // joined however this returns
  try {
    beside = std::jthread(meanwhile);
  } catch (const std::system_error&) {
    meanwhile();
  }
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

void Digest::Add(std::span<const std::uint8_t> bytes) {
  length_ += bytes.size();
  const auto block = [this](const std::uint8_t* at) {
    for (std::size_t i = 0; i < 4; ++i) lanes_[i] = Mix(lanes_[i], Word(at + 8 * i));
  };
  if (pending_size_ > 0) {
    const std::size_t take = std::min(bytes.size(), sizeof pending_ - pending_size_);
    std::ranges::copy(bytes.first(take), pending_ + pending_size_);
    pending_size_ += take;
    bytes = bytes.subspan(take);
    if (pending_size_ < sizeof pending_) return;
    block(pending_);
    pending_size_ = 0;
  }
  for (; bytes.size() >= sizeof pending_; bytes = bytes.subspan(sizeof pending_)) block(bytes.data());
  std::ranges::copy(bytes, pending_);  // an empty span may have no data at all
  pending_size_ = bytes.size();
}

std::uint64_t Digest::Value() const {
  std::uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                    std::rotl(lanes_[3], 18);
  for (const std::uint64_t lane : lanes_) h = (h ^ Mix(0, lane)) * kPrime1 + kPrime4;
  h += length_;
  for (std::size_t i = 0; i < pending_size_; ++i) h = std::rotl(h ^ (pending_[i] * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  return h ^ (h >> 32);
}

std::uint64_t DigestOf(std::span<const std::uint8_t> bytes) {
  Digest digest;
  digest.Add(bytes);
  return digest.Value();
}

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
  result.ok = stamp.ok && common::ReadWholeFile(path.c_str(), result.bytes);
  if (result.ok) result.known = KnownOf(result.bytes, stamp.modified);
  return result;
}

DiskState Check(const std::string& path, const Known& known) {
  const Stamp stamp = StampOf(path);
  if (!stamp.ok) return DiskState::Unreadable;
  // Another length or time is another file; the same ones are not proof
  // of the same bytes.
  if (!SameStamp(stamp, known)) return DiskState::Changed;
  switch (CompareFile(path, known)) {
    case Comparison::Same: return DiskState::Same;
    case Comparison::Differs: return DiskState::Changed;
    case Comparison::Unreadable: break;
  }
  return DiskState::Unreadable;
}

SaveResult Save(const std::string& path, std::span<const std::uint8_t> image, Known known,
                const std::string& backup_root, BackupRule rule,
                std::optional<DiskState> checked) {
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
    const Comparison compared = !checked                        ? CompareFile(path, known)
                                : *checked == DiskState::Same    ? Comparison::Same
                                : *checked == DiskState::Changed ? Comparison::Differs
                                                                 : Comparison::Unreadable;
    switch (compared) {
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
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // the image and the chunks read back go straight
  // The new Known's digest is taken while the disk flushes.
  std::uint64_t digest = 0;
  Failure written =
      WriteOver(file.get(), image, stamp.length, [&] { digest = DigestOf(image); });
  const bool closed = std::fclose(file.release()) == 0;
  if (written == Failure::None && !closed) written = Failure::Flush;
  if (written != Failure::None) {
    // The file is neither the old content nor surely the image: a Known
    // that matches nothing, so the next Save backs up what is there.
    known = Known{};
    return fail(written);
  }
  result.known = {image.size(), digest, StampOf(path).modified, true};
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
  std::uint64_t digest = 0;
  Failure written = WriteOver(file.get(), image, 0, [&] { digest = DigestOf(image); });
  const bool closed = std::fclose(file.release()) == 0;
  if (written == Failure::None && !closed) written = Failure::Flush;
  const fs::path parent = common::PathFromText(path).parent_path();
  const std::string folder = parent.empty() ? "." : common::TextFromPath(parent);
  if (written == Failure::None && !common::FlushFolder(folder.c_str())) written = Failure::Flush;
  if (written != Failure::None) return fail(written, Known{});
  result.known = {image.size(), digest, StampOf(path).modified, true};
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
