/*
 * Keeps all that is known of a backup in its file name: NumberedName writes it, Parse and
 * RecordedIn read it back, and no index lies beside the files. List and MakeBackup both go through
 * ListIn, which parses the names, marks damaged backups and sorts them with Newer. MakeBackup
 * needs its order: lock, clear temporaries, list, compare with the newest, write under a temporary
 * name, rename, flush the folder, and only then prune. ReadBackup works from one path alone and
 * checks the bytes against the name in it.
 */
#include "model/backups/store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "model/backups/digest.h"

namespace backups {
namespace {

namespace fs = std::filesystem;

// Renames and names tried before giving up; far beyond any race.
constexpr int kMostTries = 100;

// Empty text is refused, so an empty piece between two '-' is no number.
bool IsDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Checks nothing itself: its callers pass digits only and at most 18 of them, which stays below
// 2^64.
std::uint64_t Number(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// Takes what %016llx writes and nothing else: 16 digits, lower case. They fill the 64 bits
// exactly, so the shifts lose nothing.
std::optional<std::uint64_t> Hex16(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// The pieces of text between '-'.
std::vector<std::string_view> Split(std::string_view text) {
  // Adjacent or trailing '-' give empty pieces: "a--b" becomes "a", "" and "b". The pieces point
  // into the caller's text, which must outlive them.
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t cut = text.find('-');
    pieces.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) return pieces;
    text.remove_prefix(cut + 1);
  }
}

// "YYYYMMDD" and "HHMMSS" as a Time, when they are one.
std::optional<Time> TimeOf(std::string_view date, std::string_view clock) {
  // The lengths are tested first, so no substr below runs past the end and every part fits an int.
  if (date.size() != 8 || clock.size() != 6 || !IsDigits(date) || !IsDigits(clock))
    return std::nullopt;
  const auto n = [](std::string_view d) { return static_cast<int>(Number(d)); };
  const Time t{n(date.substr(0, 4)),  n(date.substr(4, 2)),  n(date.substr(6, 2)),
               n(clock.substr(0, 2)), n(clock.substr(2, 2)), n(clock.substr(4, 2))};
  // Ranges only, not the calendar: 20260231 passes as day 31 of month 2. Second 60 is let in
  // because std::tm allows a leap second, which Stamp would write.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60)
    return std::nullopt;
  return t;
}

// A number of at most 18 digits (no overflow), none of them a leading zero
// unless `padded`.
std::optional<std::uint64_t> Count(std::string_view digits, bool padded) {
  // "000042" passes only when padded, as the number is written with %06llu; the length is written
  // plain, so "01234" is no length while "0" is one.
  if (!IsDigits(digits) || digits.size() > 18 || (!padded && digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  return Number(digits);
}

// The five last pieces of a numbered name: number, date, time, length, digest.
std::optional<Backup> ParseNumbered(std::span<const std::string_view> p) {
  if (p.size() != 5) return std::nullopt;
  const auto sequence = Count(p[0], true);
  const auto time = TimeOf(p[1], p[2]);
  const auto length = Count(p[3], false);
  const auto digest = Hex16(p[4]);
  // Number 0 is refused because a sequence of 0 marks an older name, and Newer would sort the
  // backup among those.
  if (!sequence || *sequence == 0 || !time || !length || !digest) return std::nullopt;
  Backup backup;
  backup.sequence = *sequence;
  backup.time = *time;
  backup.length = length;
  backup.digest = digest;
  return backup;
}

// The pieces of an older name: date, time and maybe "N" (2 to 9999).
std::optional<Backup> ParseOld(std::span<const std::string_view> p) {
  if (p.size() != 2 && p.size() != 3) return std::nullopt;
  const auto time = TimeOf(p[0], p[1]);
  if (!time) return std::nullopt;
  // The sequence stays 0 and length and digest stay empty, so such a backup sorts behind the
  // numbered ones and ListIn has nothing to call it damaged by.
  Backup backup;
  backup.time = *time;
  if (p.size() == 3) {
    const auto n = Count(p[2], false);
    // "-1" is refused because a name without this piece already stands for 1. Four digits at most
    // keep the value within an int.
    if (!n || p[2].size() > 4 || *n < 2) return std::nullopt;
    backup.old_sequence = static_cast<int>(*n);
  }
  return backup;
}

// The stem and extension of a file's name, as GAME01 and .SAV.
struct NameParts {
  std::string stem;
  std::string extension;
};

// Only the last extension is split off: "a.b.SAV" gives "a.b" and ".SAV". Parse takes both parts
// off again, so making and listing must both start from here.
NameParts PartsOf(const std::string& file) {
  const fs::path name = common::PathFromText(file).filename();
  return {common::TextFromPath(name.stem()), common::TextFromPath(name.extension())};
}

// Matches the temporary names of every file whose backups share the folder, not just the one being
// saved.
bool IsTemporary(std::string_view name) { return name.starts_with('.') && name.ends_with(".tmp"); }

// The backup a name in the folder is, when it is one of this file's.
std::optional<Backup> Parse(std::string_view name, const NameParts& parts) {
  // The length test keeps stem and extension from overlapping in a short name; the 1 is room for
  // the '-' after the stem.
  if (IsTemporary(name) || name.size() < parts.stem.size() + 1 + parts.extension.size() ||
      !name.starts_with(parts.stem) || !name.ends_with(parts.extension))
    return std::nullopt;
  std::string_view rest = name.substr(parts.stem.size());
  rest.remove_suffix(parts.extension.size());
  // Keeps out files whose names merely begin alike: for GAME01, a backup of GAME011 leaves "1-..."
  // here. One of GAME01-2 passes this test but gives six pieces, which neither parser takes.
  if (!rest.starts_with('-')) return std::nullopt;
  const std::vector<std::string_view> pieces = Split(rest.substr(1));
  if (auto numbered = ParseNumbered(pieces)) return numbered;
  return ParseOld(pieces);
}

std::string Stamp(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char text[80];
  std::snprintf(text, sizeof text, "-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The counterpart of ParseNumbered: change both together, or backups already on disk are no longer
// listed. Six digits are the least width, so number 1000000 takes seven and still parses.
std::string NumberedName(const NameParts& parts, std::uint64_t sequence, const std::string& stamp,
                         std::uint64_t length, std::uint64_t digest) {
  char text[96];
  std::snprintf(text, sizeof text, "-%06llu%s-%llu-%016llx", static_cast<unsigned long long>(sequence),
                stamp.c_str(), static_cast<unsigned long long>(length),
                static_cast<unsigned long long>(digest));
  return parts.stem + text + parts.extension;
}

std::string Joined(const std::string& below, const std::string& name) {
  return below.empty() ? name : below + "/" + name;
}

// Whether the open file holds exactly `length` bytes of that digest.
bool Holds(std::FILE* file, std::uint64_t length, std::uint64_t digest) {
  // Reading in pieces of 256 KiB keeps a large backup out of memory, and reading stops once more
  // than `length` bytes have come.
  constexpr std::size_t kChunk = 256u << 10;
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
  Digest sum;
  std::uint64_t read = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.get(), 1, kChunk, file);
    // fread returns a short count on an error as well as at the end, so the error is tested before
    // a short count is taken for the end.
    if (std::ferror(file) != 0) return false;
    read += got;
    if (read > length) return false;
    sum.Add({buffer.get(), got});
    if (got < kChunk) break;
  }
  return read == length && sum.Value() == digest;
}

// Drops the result of fclose, which suits files that were only read; MakeBackup closes the file it
// writes by hand to see that result.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The backups of the file among `names` of the open folder, newest first.
std::vector<Backup> ListIn(const common::Folder& folder, const std::vector<std::string>& names,
                           const NameParts& parts, Check check) {
  std::vector<Backup> found;
  for (const std::string& name : names) {
    auto backup = Parse(name, parts);
    if (!backup) continue;
    backup->path = folder.PathOf(name);
    if (backup->length) {
      backup->damaged = folder.LengthOf(name) != backup->length;
      // The bytes are read only when the length fits. A backup that cannot be opened counts as
      // damaged. The digest is there whenever the length is, since ParseNumbered sets both.
      if (!backup->damaged && check == Check::Content) {
        const File file(folder.OpenForReading(name));
        backup->damaged = !file || !Holds(file.get(), *backup->length, *backup->digest);
      }
    }
    found.push_back(std::move(*backup));
  }
  std::ranges::sort(found, Newer);
  return found;
}

// Whether the backup's bytes are `bytes`.
bool SameBytes(const common::Folder& folder, const Backup& backup, std::span<const std::uint8_t> bytes) {
  const std::string name = common::TextFromPath(common::PathFromText(backup.path).filename());
  // The length is compared first, so a backup of another size is not opened. The bytes themselves
  // decide in the end, because equal digests do not prove equal bytes and an older name has no
  // digest.
  if (backup.damaged || folder.LengthOf(name) != bytes.size()) return false;
  const File file(folder.OpenForReading(name));
  if (!file) return false;
  common::ReadResult read = common::ReadWhole(file.get(), bytes.size());
  return !read.failure && std::ranges::equal(read.bytes, bytes);
}

// Removes what lies beyond the newest kKept good backups, never `made`: the
// older good ones, and damaged ones older than the last good one kept. A
// backup that cannot be removed stays; the save goes on.
void Prune(const common::Folder& folder, const NameParts& parts, const std::string& made) {
  // With kKept at 20, the new backup and 19 other good ones stay: of 21 others, all good, the last
  // two are removed. A damaged one met before the count is full stays and takes no place.
  int kept = 1;  // the one just made
  for (const Backup& backup : ListIn(folder, folder.Names(), parts, Check::Length)) {
    // Both paths come from PathOf of the same folder, so equal text means the same backup.
    if (backup.path == made) continue;
    if (kept < kKept) {
      if (!backup.damaged) ++kept;
      continue;
    }
    folder.Remove(common::TextFromPath(common::PathFromText(backup.path).filename()));
  }
}

}  // namespace

// "saves/backups" gives base "saves" and below "backups". A path ending in '/' has no filename, so
// it goes into `base` whole and `below` stays empty.
Root::Root(const std::string& folder) {
  const fs::path path = common::PathFromText(folder);
  base = common::TextFromPath(path.parent_path());
  below = common::TextFromPath(path.filename());
}

std::string Root::Text() const {
  // Joining an empty path would leave a separator at the end of the text.
  if (below.empty()) return base;
  return common::TextFromPath(common::PathFromText(base) / common::PathFromText(below));
}

// A higher number wins even when the clock was set back between the two. Older names all have
// number 0, so time decides there, then old_sequence: "-3" is newer than "-2", and both are newer
// than the plain name of that second.
bool Newer(const Backup& a, const Backup& b) {
  if (a.sequence != b.sequence) return a.sequence > b.sequence;  // any number beats 0
  return a.time != b.time ? a.time > b.time : a.old_sequence > b.old_sequence;
}

// The subfolder names on disk depend on this value; with another hash, backups already made would
// not be found.
std::uint32_t PathHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up would be sign-extended where char is signed and give
    // another hash there.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string SubfolderFor(const std::string& file) {
  std::error_code error;
  // Normalizing makes "a/../b/GAME01.SAV" and "b/GAME01.SAV" share one subfolder. It works on the
  // text only, so the same folder reached through a link has another one.
  const fs::path folder =
      fs::absolute(common::PathFromText(file), error).lexically_normal().parent_path();
  std::string name = common::TextFromPath(folder.filename());
  if (name.empty()) name = "root";  // a file at the top of a drive
  char hash[12];
  std::snprintf(hash, sizeof hash, "-%08x", static_cast<unsigned>(PathHash(common::TextFromPath(folder))));
  return name + hash;
}

std::string FolderFor(const Root& root, const std::string& file) {
  return common::TextFromPath(common::PathFromText(root.Text()) / common::PathFromText(SubfolderFor(file)));
}

std::string TimeText(const Time& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Takes no lock, so a backup being made or pruned meanwhile may or may not be in the list.
std::vector<Backup> List(const Root& root, const std::string& file, Check check) {
  const common::OpenedFolder opened =
      common::OpenOwnFolder(root.base, Joined(root.below, SubfolderFor(file)), false);
  if (!opened.folder.IsOpen()) return {};
  return ListIn(opened.folder, opened.folder.Names(), PartsOf(file), check);
}

std::optional<Recorded> RecordedIn(std::string_view path) {
  const fs::path file = common::PathFromText(path);
  // The pieces point into this string, so it has to stay alive until they are parsed.
  const std::string stem = common::TextFromPath(file.stem());
  const std::vector<std::string_view> pieces = Split(stem);
  if (pieces.size() < 6) return std::nullopt;  // a stem and five pieces
  // The file's own stem is not known here and may hold '-' itself, so the pieces are counted from
  // the end: MY-GAME gives seven, and the last five are still the record.
  const auto backup = ParseNumbered(std::span(pieces).last(5));
  if (!backup) return std::nullopt;
  return Recorded{backup->sequence, *backup->length, *backup->digest};
}

BackupRead ReadBackup(const std::string& path, std::uint64_t max_size) {
  BackupRead result;
  const File file(common::OpenFile(path.c_str(), "rb"));
  if (!file) return result;
  common::ReadResult read = common::ReadWhole(file.get(), max_size);
  if (read.failure) return result;
  // A name that records nothing has nothing to be checked against, so its bytes are Good once they
  // are read whole.
  const auto recorded = RecordedIn(path);
  if (recorded && (read.bytes.size() != recorded->length || DigestOf(read.bytes) != recorded->digest)) {
    result.state = BackupState::Damaged;
    return result;
  }
  result.state = BackupState::Good;
  result.bytes = std::move(read.bytes);
  return result;
}

Made MakeBackup(const Root& root, const std::string& file, std::span<const std::uint8_t> bytes,
                std::time_t when) {
  Made made;
  made.folder = FolderFor(root, file);
  common::OpenedFolder opened =
      common::OpenOwnFolder(root.base, Joined(root.below, SubfolderFor(file)), true);
  if (!opened.folder.IsOpen()) {
    made.failure = BackupFailure::Folder;
    made.refused = std::move(opened.refused);
    return made;
  }
  const common::Folder& folder = opened.folder;
  made.folder = folder.Path();
  // Set ahead of the work, so each early return below reports Write until a success sets None.
  made.failure = BackupFailure::Write;
  // One maker at a time in the folder, so two never take one number.
  if (!folder.Lock()) return made;

  const NameParts parts = PartsOf(file);
  // Read under the lock, so the numbers in it are current. Temporaries removed next remain in this
  // list, but Parse passes over them.
  const std::vector<std::string> names = folder.Names();
  for (const std::string& name : names)
    if (IsTemporary(name)) folder.RemoveIfAbandoned(name);
  const std::vector<Backup> listed = ListIn(folder, names, parts, Check::Length);
  const std::uint64_t digest = DigestOf(bytes);
  // The newest read only when its name says it may hold the same bytes.
  if (!listed.empty() && (!listed.front().digest || listed.front().digest == digest) &&
      SameBytes(folder, listed.front(), bytes)) {
    // Only the newest is compared: saving content A, then B, then A again makes three backups, so
    // the newest is still the content given last.
    made.failure = BackupFailure::None;
    made.path = listed.front().path;
    made.reused = true;
    return made;
  }

  // One above the highest number listed, damaged backups included: 40 and 42 give 43. With no
  // backups, or older names only, it stays 1.
  std::uint64_t sequence = 1;
  for (const Backup& backup : listed) sequence = std::max(sequence, backup.sequence + 1);
  const std::string stamp = Stamp(when);
  std::string name = NumberedName(parts, sequence, stamp, bytes.size(), digest);

  std::string temporary;
  common::NewFile created;
  for (int attempt = 0; attempt < kMostTries && created.file == nullptr; ++attempt) {
    temporary.clear();
    temporary.push_back('.');
    temporary.append(name);
    if (attempt > 0) temporary.append("-").append(std::to_string(attempt));
    temporary.append(".tmp");
    created = folder.CreateNew(temporary);
    // Only a name already taken is worth another try, with "-1", "-2" and so on before ".tmp"; any
    // other failure would just repeat.
    if (created.file == nullptr && !created.existed) return made;
  }
  if (created.file == nullptr) return made;
  const bool written =
      common::WriteAll(created.file, bytes.data(), bytes.size()) && common::FlushToDisk(created.file);
  // Closed whether or not the write succeeded, before the file is removed or renamed. The result
  // counts, since fclose can itself report a failed write.
  const bool closed = std::fclose(created.file) == 0;
  if (!written || !closed) {
    folder.Remove(temporary);
    return made;
  }
  common::Folder::Renamed renamed = folder.RenameNoReplace(temporary, name);
  // A taken name raises the number instead of replacing the file there. The temporary keeps the
  // number it was created with; only the target changes.
  for (int attempt = 0; renamed == common::Folder::Renamed::Taken && attempt < kMostTries; ++attempt) {
    name = NumberedName(parts, ++sequence, stamp, bytes.size(), digest);
    renamed = folder.RenameNoReplace(temporary, name);
  }
  if (renamed != common::Folder::Renamed::Done) {
    folder.Remove(temporary);
    return made;
  }
  // Until the folder is flushed, the new name itself may be lost in a power cut. When that fails
  // the backup is taken away again, so none is left behind a reported failure.
  if (!folder.Flush()) {
    folder.Remove(name);
    return made;
  }
  made.failure = BackupFailure::None;
  made.path = folder.PathOf(name);
  // Comes last, so older backups are removed only once the new one is on the disk under its name.
  Prune(folder, parts, made.path);
  return made;
}

}  // namespace backups
