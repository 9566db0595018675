// Saving over a file the program loaded, without losing what was there: the
// file is compared with what the program last read or wrote of it, a backup
// is made when its content is not the program's own, and the image is written
// in place, flushed and read back.
//
// The caller keeps a Known for each file it holds: from Read at Load, then
// from each Save. At Save it takes the file's common::FileLock, calls Check;
// when the file changed on disk it asks the user, and only on Yes calls Save.
// An image equal to the file's bytes writes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/backups/digest.h"
#include "model/backups/store.h"

namespace backups {


// What the program last read from or wrote to a file.
struct Known {
  std::uint64_t length = 0;
  std::uint64_t digest = 0;  // DigestOf its bytes
  std::filesystem::file_time_type modified{};
  bool written_by_us = false;  // false: read at Load, or left by another program
};
// The Known of bytes just read from a file whose time, taken before the
// read, was `modified`.
Known KnownOf(std::span<const std::uint8_t> bytes, std::filesystem::file_time_type modified);
// A file's modification time; nothing when it cannot be had.
std::optional<std::filesystem::file_time_type> ModifiedTime(const std::string& path);

enum class Failure {
  None,
  Unreadable,        // the file is missing or cannot be read
  BackupFolder,      // the backup folder cannot be made: nothing written
  BackupWrite,       // the backup cannot be written in full: nothing written
  Open,              // the file cannot be opened for writing: nothing written
  Write,             // a write failed partway
  Flush,             // the flush to the disk failed
  ReadBack,          // the file could not be read back
  Mismatch,          // what was read back is not the image
  BackupUnreadable,  // Restore: the chosen backup cannot be read
  BackupDamaged,     // Restore: the chosen backup is not what its name records
};

// Whether a Failure left the file as it was.
bool Untouched(Failure failure);

struct ReadResult {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  Known known;  // written_by_us false
};

// Reads the whole file as Load does, with its time taken before the read.
ReadResult Read(const std::string& path, std::uint64_t max_size = UINT32_MAX);

enum class DiskState {
  Same,        // length and bytes as known, whatever its time
  Changed,     // another program wrote other bytes
  Unreadable,  // missing or cannot be read
};

// Compares the file on disk with what is known of it, bytes included.
DiskState Check(const std::string& path, const Known& known);

enum class BackupRule {
  WhenNotOurs,  // when the content on disk is not what the program wrote
  Always,       // as for a restore
};

struct SaveResult {
  Failure failure = Failure::None;
  // Saved: the image, written by us. Refused before writing: the Known
  // given. Failed while writing: one that matches nothing on disk, so that
  // the next Save backs up whatever the file then holds.
  Known known;
  std::string backup_path;    // the backup made, if one was
  std::string backup_folder;  // where a backup went or would have gone
  std::optional<common::FolderRefusal> refused;  // why that folder was not used
  bool unchanged = false;     // the file held the image already: nothing written
  bool ok() const { return failure == Failure::None; }
};

// Writes `image` over the existing file `path` (never creating it), unless it
// holds the image already, after a
// backup of its present content in `backup_root` when `rule` asks for one;
// a failed backup stops the save before anything is written. The file keeps
// its identity (links, permissions): it is written in place and then cut or
// extended to the image's length, flushed to the disk and read back.
// `checked` is what a Check just before found, if the caller made one: the
// file is then not read a second time to tell whether it is still ours.
SaveResult Save(const std::string& path, std::span<const std::uint8_t> image, Known known,
                const Root& backup_root, BackupRule rule = BackupRule::WhenNotOurs,
                std::optional<DiskState> checked = std::nullopt);

// Writes `image` to a new file at `path`, never over one that is there
// (then Failure::Open), flushed with its folder and read back; for a file
// that another program removed after it was loaded.
SaveResult SaveNew(const std::string& path, std::span<const std::uint8_t> image, Known known);

// Puts a backup's bytes back over `path` as Save does, after a backup of the
// present content, whoever wrote it; a damaged backup is not put back.
SaveResult Restore(const std::string& path, const std::string& backup, Known known,
                   const Root& backup_root);

}  // namespace backups
