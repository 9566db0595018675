// The backup store: where the backups of a file are kept, making one, listing
// them newest first and keeping the newest kKept of each file.
//
// Inside a root folder chosen by the caller, the files of one folder have a
// subfolder `<folder's name>-<8 hex digits of PathHash of its full path>`, so
// two folders of the same name keep their backups apart. The 42nd backup of
// GAME01.SAV, made at 2026-12-24 10:15:00 local time, of 1234 bytes, is
//   GAME01-000042-20261224-101500-1234-<16 hex digits of its digest>.SAV
// there. The number counts the backups of that file, so the order never
// depends on the clock; the time is for people to read; the length and the
// digest tell a damaged backup. Older versions named them
// GAME01-20261224-101500[-N].SAV; those are listed too, older than every
// numbered one.
//
// A backup is written under a temporary name (".<name>.tmp") and given its
// name only once it is on the disk in full, so a crash leaves no cut backup
// under a backup's name; the temporary files a crash leaves are never listed
// and are removed at the next backup into that folder.
//
// Every folder from the root's own down must be the user's (common::Folder).
// Paths are text in the file system's encoding (UTF-8 on Windows too).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file.h"

namespace backups {

// Backups kept of each file; the newest is never removed.
inline constexpr int kKept = 20;

// The backups' root folder: `below` (names separated by '/') inside `base`.
// `base` is the user's choice and taken as it is; `below` is the program's
// own and checked. A single path puts its last name below its parent.
struct Root {
  std::string base;
  std::string below;
  Root() = default;
  Root(std::string base_folder, std::string below_base)
      : base(std::move(base_folder)), below(std::move(below_base)) {}
  Root(const std::string& folder);  // NOLINT: a path is a root
  Root(const char* folder) : Root(std::string(folder)) {}  // NOLINT
  std::string Text() const;
  bool empty() const { return base.empty() && below.empty(); }
};

// FNV-1a, 32 bits, of the text's bytes: the same on every run and system.
std::uint32_t PathHash(std::string_view text);

// The name of the subfolder of the root for the backups of `file`. A
// relative `file` is taken from the current folder.
std::string SubfolderFor(const std::string& file);
// That subfolder's path, as text.
std::string FolderFor(const Root& root, const std::string& file);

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
  // The number of the making, counted per file from 1; 0 for a name of an
  // older version, which then has its "-N" (1 for the plain name) in
  // old_sequence.
  std::uint64_t sequence = 0;
  int old_sequence = 1;
  // What a numbered name records; an older name records nothing.
  std::optional<std::uint64_t> length;
  std::optional<std::uint64_t> digest;
  // Its length, or with Check::Content its bytes, are not what its name
  // records: it is never restored and never counts toward kKept.
  bool damaged = false;
};

// Whether the first was made after the second.
bool Newer(const Backup& a, const Backup& b);

enum class Check {
  Length,   // by the length on disk: no byte read
  Content,  // every backup read and its digest compared
};

// The backups of `file`, newest first. Other files in the folder are left
// out; a folder that is missing, cannot be read or is not the user's own has
// none.
std::vector<Backup> List(const Root& root, const std::string& file, Check check = Check::Length);

// What a backup's name records, from its path; nothing for an older name or
// a name that is no backup's.
struct Recorded {
  std::uint64_t sequence = 0;
  std::uint64_t length = 0;
  std::uint64_t digest = 0;
};
std::optional<Recorded> RecordedIn(std::string_view path);

// A backup read whole and checked against what its name records.
enum class BackupState { Good, Damaged, Unreadable };
struct BackupRead {
  BackupState state = BackupState::Unreadable;
  std::vector<std::uint8_t> bytes;  // empty unless Good
};
BackupRead ReadBackup(const std::string& path, std::uint64_t max_size);

enum class BackupFailure {
  None,
  Folder,  // the folder could not be made, or is not the user's own
  Write,   // the backup could not be made, written or flushed in full
};

struct Made {
  BackupFailure failure = BackupFailure::None;
  std::string folder;  // where it went, or would have
  std::string path;    // the backup, when made (or the newest, when equal)
  std::optional<common::FolderRefusal> refused;  // why the folder was not used
  bool reused = false;  // the newest backup held the same bytes: none made
  bool ok() const { return failure == BackupFailure::None; }
};

// Writes `bytes` as a new backup of `file`, named with the next number and
// `when` in local time, flushed to the disk with its folder entry; then
// removes the oldest beyond kKept and the temporary files a crash left.
// Bytes equal to the newest backup's make none.
Made MakeBackup(const Root& root, const std::string& file, std::span<const std::uint8_t> bytes,
                std::time_t when);

}  // namespace backups
