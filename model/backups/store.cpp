/*
 * Keeps dated copies of a file in a folder of their own under a root. FolderFor derives that
 * folder from the file's parent path, MakeBackup writes a new copy into it, and List finds the
 * copies again by parsing their names. There is no index: the name alone carries time and
 * sequence, so what Stamp and MakeBackup write and what Parse accepts must change together. After
 * a successful write Prune walks List's newest-first order and removes what exceeds kKept.
 */
#include "model/backups/store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/file.h"

namespace backups {
namespace {

namespace fs = std::filesystem;

// "-YYYYMMDD-HHMMSS" after the stem.
constexpr std::size_t kStampSize = 16;

// The highest "-N" tried before giving up on a name; far beyond kKept.
constexpr int kMostSequences = 9999;

bool IsDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Checks nothing itself: callers pass text that IsDigits accepted, at most four digits long, so
// the int cannot overflow.
int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The stem and extension of a file's name, as GAME01 and .SAV.
struct NameParts {
  std::string stem;
  std::string extension;
};

NameParts PartsOf(const std::string& file) {
  const fs::path name = common::PathFromText(file).filename();
  return {common::TextFromPath(name.stem()), common::TextFromPath(name.extension())};
}

// The time and sequence of a backup's name, when it is one of this file's.
std::optional<Backup> Parse(std::string_view name, const NameParts& parts) {
  // The length test keeps stem and extension from overlapping and makes the fixed positions below
  // valid. For GAME01 and .SAV the shortest match is 6 + 16 + 4 = 26 characters, as in
  // GAME01-20240131-235959.SAV.
  if (name.size() < parts.stem.size() + kStampSize + parts.extension.size() ||
      !name.starts_with(parts.stem) || !name.ends_with(parts.extension))
    return std::nullopt;
  std::string_view stamp = name.substr(parts.stem.size());
  stamp.remove_suffix(parts.extension.size());
  if (stamp[0] != '-' || stamp[9] != '-' || !IsDigits(stamp.substr(1, 8)) ||
      !IsDigits(stamp.substr(10, 6)))
    return std::nullopt;
  Backup backup;
  // Anything after the 16 characters must be "-2" to "-9999", the suffixes MakeBackup can write. A
  // lone "-" gives an empty sequence, which IsDigits rejects before sequence[0] is read.
  if (stamp.size() > kStampSize) {
    const std::string_view sequence = stamp.substr(kStampSize + 1);
    if (stamp[kStampSize] != '-' || !IsDigits(sequence) || sequence[0] == '0' ||
        sequence.size() > 4 || Number(sequence) < 2)
      return std::nullopt;
    backup.sequence = Number(sequence);
  }
  Time& t = backup.time;
  t = {Number(stamp.substr(1, 4)),  Number(stamp.substr(5, 2)),  Number(stamp.substr(7, 2)),
       Number(stamp.substr(10, 2)), Number(stamp.substr(12, 2)), Number(stamp.substr(14, 2))};
  // Second 60 passes because std::tm allows a leap second.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60)
    return std::nullopt;
  return backup;
}

// Sequences compare as numbers, so within one second "-10" is newer than "-9", which a comparison
// of names would reverse.
bool Newer(const Backup& a, const Backup& b) {
  return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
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

// Removes the oldest backups of `file` beyond kKept, never `made`. A backup
// that cannot be removed stays; the save goes on.
void Prune(const std::string& root, const std::string& file, const std::string& made) {
  // `made` is counted up front and recognised by its path, not its place in the list: if the clock
  // was set back, older copies can sort before it.
  int kept = 1;  // the one just made
  for (const Backup& backup : List(root, file)) {
    if (backup.path == made) continue;
    if (kept < kKept) {
      ++kept;
      continue;
    }
    std::error_code error;
    fs::remove(common::PathFromText(backup.path), error);
  }
}

}  // namespace

// 32-bit FNV-1a. The result is part of folder names on disk, so another hash would leave existing
// backups where List no longer looks. The cast keeps bytes above 127 from being sign-extended
// where char is signed.
std::uint32_t PathHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string FolderFor(const std::string& root, const std::string& file) {
  std::error_code error;
  // Normalising first gives "a/../b/x" and "b/x" the same folder. The hash covers the whole parent
  // path, so two directories that are both called "saves" stay apart.
  const fs::path folder =
      fs::absolute(common::PathFromText(file), error).lexically_normal().parent_path();
  std::string name = common::TextFromPath(folder.filename());
  if (name.empty()) name = "root";  // a file at the top of a drive
  char hash[12];
  std::snprintf(hash, sizeof hash, "-%08x", static_cast<unsigned>(PathHash(common::TextFromPath(folder))));
  return common::TextFromPath(common::PathFromText(root) / common::PathFromText(name + hash));
}

std::string TimeText(const Time& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::vector<Backup> List(const std::string& root, const std::string& file) {
  const NameParts parts = PartsOf(file);
  std::vector<Backup> found;
  std::error_code error;
  // A folder that does not exist sets `error`, and the result is an empty list.
  for (fs::directory_iterator it(common::PathFromText(FolderFor(root, file)), error), end;
       !error && it != end; it.increment(error)) {
    // Kept apart from `error`, so an entry whose status cannot be read is skipped without ending
    // the loop.
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    auto backup = Parse(common::TextFromPath(it->path().filename()), parts);
    if (!backup) continue;
    backup->path = common::TextFromPath(it->path());
    found.push_back(std::move(*backup));
  }
  std::ranges::sort(found, Newer);
  return found;
}

Made MakeBackup(const std::string& root, const std::string& file,
                std::span<const std::uint8_t> bytes, std::time_t when) {
  Made made;
  made.folder = FolderFor(root, file);
  if (!common::MakeFolders(made.folder.c_str())) {
    made.failure = BackupFailure::Folder;
    return made;
  }
  const NameParts parts = PartsOf(file);
  const std::string base = parts.stem + Stamp(when);
  const fs::path folder = common::PathFromText(made.folder);
  // An existing backup is not overwritten: a second one within the same second becomes "-2". Only
  // a taken name leads to another try; any other failure to create the file ends the loop.
  for (int sequence = 1; sequence <= kMostSequences; ++sequence) {
    std::string name = base;
    if (sequence > 1) name.append("-").append(std::to_string(sequence));
    name.append(parts.extension);
    const std::string path = common::TextFromPath(folder / common::PathFromText(name));
    const common::NewFile created = common::CreateNewFile(path.c_str());
    if (created.existed) continue;
    if (created.file == nullptr) break;
    const bool written = common::WriteAll(created.file, bytes.data(), bytes.size()) &&
                         common::FlushToDisk(created.file);
    const bool closed = std::fclose(created.file) == 0;
    // Older backups are pruned only once the new one is completely written, flushed and closed.
    if (written && closed && common::FlushFolder(made.folder.c_str())) {
      made.path = path;
      Prune(root, file, path);
      return made;
    }
    // List judges by name alone and would offer a partial file as a backup, so it is removed.
    std::error_code error;
    fs::remove(common::PathFromText(path), error);
    break;
  }
  made.failure = BackupFailure::Write;
  return made;
}

}  // namespace backups
