// The backup store: where the backups of a file are kept, making one, listing
// them newest first and keeping the newest kKept of each file.
//
// Inside a root folder chosen by the caller, the files of one folder have a
// subfolder `<folder's name>-<8 hex digits of PathHash of its full path>`, so
// two folders of the same name keep their backups apart. A backup of
// GAME01.SAV made at 2026-12-24 10:15:00 local time is
// GAME01-20261224-101500.SAV there, or GAME01-20261224-101500-2.SAV (-3, ...)
// when that name is taken; a backup never replaces another.
//
// Paths are text in the file system's encoding (UTF-8 on Windows too).
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace backups {

// Backups kept of each file; the newest is never removed.
inline constexpr int kKept = 20;

// FNV-1a, 32 bits, of the text's bytes: the same on every run and system.
std::uint32_t PathHash(std::string_view text);

// The folder inside `root` for the backups of `file`. A relative `file` is
// taken from the current folder.
std::string FolderFor(const std::string& root, const std::string& file);

// A backup's time as its name gives it, in local time.
struct Time {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend auto operator<=>(const Time&, const Time&) = default;
};

// "2026-12-24 10:15:00".
std::string TimeText(const Time& time);

struct Backup {
  std::string path;
  Time time;
  int sequence = 1;  // 1 for the plain name, 2 for "-2" and so on
};

// The backups of `file`, newest first (of one second, "-2" is newer than the
// plain name). Other files in the folder are left out; a folder that is
// missing or cannot be read has none.
std::vector<Backup> List(const std::string& root, const std::string& file);

enum class BackupFailure {
  None,
  Folder,  // the folder could not be made
  Write,   // the backup could not be made, written or flushed in full
};

struct Made {
  BackupFailure failure = BackupFailure::None;
  std::string folder;  // where it went, or would have
  std::string path;    // the backup, when made
  bool ok() const { return failure == BackupFailure::None; }
};

// Writes `bytes` as a new backup of `file`, named from `when` in local time,
// flushed to the disk with its folder entry; then removes the oldest beyond
// kKept. A backup that fails halfway is removed again.
Made MakeBackup(const std::string& root, const std::string& file,
                std::span<const std::uint8_t> bytes, std::time_t when);

}  // namespace backups
