// Files named by paths as the program keeps them: 8-bit text in the file
// system's encoding, which is UTF-8 on Linux and, inside the program, also on
// Windows, where the system calls take UTF-16. Every file the program opens
// by its path goes through here, so a path with any letters opens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The path named by the text. On Windows the text is UTF-8; text that is not
// gives an empty path, which opens nothing.
std::filesystem::path PathFromText(std::string_view text);

// The text of a path, the inverse of PathFromText.
std::string TextFromPath(const std::filesystem::path& path);

// The text of a path as a settings file holds it: UTF-8, as this program
// writes it, or on Windows the ANSI code page, as Notepad's "ANSI" and older
// programs write it, which is given then as UTF-8. Elsewhere, and when the
// text is UTF-8 already, it comes back as it is.
std::string PathTextFromSettingsFile(std::string_view text);

// std::fopen for a path given as text, of a regular file only: a folder, a
// device or a FIFO is refused (nullptr) without waiting for it to open.
std::FILE* OpenFile(const char* path, const char* mode);

// Whether the path names something that is there but is not a regular file
// (after links): what a refused OpenFile tells the user.
bool IsNotRegularFile(const char* path);

// "X is not a regular file." and "X is larger than N MiB." for a name.
std::string NotRegularText(std::string_view name);
std::string LargerThanText(std::string_view name, std::uint64_t limit);

// The file name of a path given as text: what follows its last separator
// ('/', and on Windows also '\\').
std::string_view FileNameOf(std::string_view path);
// Whether the file name of a path ends in `extension` (".sav"), in any case
// of the letters A to Z.
bool HasExtension(std::string_view path, std::string_view extension);

// Whether the system says there is no file at the path: not for a file that
// is there but cannot be reached.
bool IsMissing(std::string_view path);

// Why ReadWhole read nothing.
enum class ReadFailure {
  CannotRead,  // the file does not tell its size or where it is
  TooLarge,    // longer than the limit the caller gave
  NoMemory,
  Incomplete,  // a read failed part of the way
};
struct ReadResult {
  std::vector<std::uint8_t> bytes;  // empty on failure
  std::optional<ReadFailure> failure;
};
// Reads an open file from its start to its end, refusing one of more than
// max_size bytes. It reads to the end rather than trusting the size the
// file reports, and never more than max_size + 1 bytes, so a file that grows
// is never read past the limit. A buffer given is reused for the bytes.
ReadResult ReadWhole(std::FILE* file, std::uint64_t max_size, std::vector<std::uint8_t> buffer = {});

// The running program's own file; empty when the system does not tell.
std::filesystem::path ExecutableFile();

#ifdef _WIN32
// Whether a new file can be made in the folder, found out by making one (and
// removing it at once): attributes do not tell of read-only shares, guarded
// folders or rights.
bool CanCreateFileIn(const std::filesystem::path& dir);
#endif

// Windows: the user's local application data (%LOCALAPPDATA%); empty
// elsewhere and when it is not set.
std::filesystem::path LocalAppDataDir();

// Whole files, written over in place and flushed to the disk. Paths are text,
// as for OpenFile.

// ReadWhole for a path, reusing `bytes`; false when it cannot be opened or read
// to its end within max_size bytes.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::uint64_t max_size);

// Writes all `size` bytes at the file's position; false when any is refused.
bool WriteAll(std::FILE* file, const void* data, std::size_t size);

// Flushes the C library's buffer and then the system's to the disk (fsync,
// FlushFileBuffers), so the bytes survive a crash of either.
bool FlushToDisk(std::FILE* file);

// Cuts or extends the file to `length` bytes.
bool SetFileLength(std::FILE* file, std::uint64_t length);

// Makes a new file for writing and reading back, never one that is there
// already; on Linux only its owner may use it.
struct NewFile {
  std::FILE* file = nullptr;  // the caller closes it
  bool existed = false;       // refused because the name is taken
};
NewFile CreateNewFile(const char* path);

// Makes the folder and those above it that are missing; on Linux only their
// owner may use them (0700). True when the folder is there afterwards.
bool MakeFolders(const char* path);

// Flushes a folder's entries to the disk, so a file just made in it stays
// (Linux; Windows keeps them with the file's own flush).
bool FlushFolder(const char* path);

// An exclusive lock on an existing regular file, held until it is destroyed
// (flock; on Windows LockFileEx on a byte far beyond any end, so that reads
// and writes through other handles go on). Every writer of the program takes
// it before it reads what it will write over; it waits for another holder.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(const char* path);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
  bool held() const { return handle_ != kNone; }

 private:
  void Release();
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

struct OpenedFolder;

// A folder of the user's own, opened and kept open: a real folder (not a
// link), owned by the user and writable by no one else, as ssh wants its
// folder. On Linux every name is then reached relative to the open folder,
// so nothing swapped in by another user after the check is used. On Windows
// the folders are the user's by their access rights and are used by path.
class Folder {
 public:
  Folder() = default;
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }
  // The path of a name in the folder, as text.
  std::string PathOf(std::string_view name) const;

  // The names of the regular files in it (links and folders left out).
  std::vector<std::string> Names() const;
  // A new file of that name for writing, only the user's (0600), never one
  // that is there already or a link.
  NewFile CreateNew(std::string_view name) const;
  // A regular file of the folder for reading; no link is followed.
  std::FILE* OpenForReading(std::string_view name) const;
  // A regular file of the folder, or the one a link of the user's own in it
  // leads to (a settings file kept elsewhere), opened with an fopen mode.
  std::FILE* OpenFollowingOwnLink(std::string_view name, const char* mode) const;
  // Its length; nothing when it is not a regular file of the folder.
  std::optional<std::uint64_t> LengthOf(std::string_view name) const;
  // Gives `from` the name `to` unless `to` is taken.
  enum class Renamed { Done, Taken, Failed };
  Renamed RenameNoReplace(std::string_view from, std::string_view to) const;
  bool Remove(std::string_view name) const;
  // Removes the file unless a writer holds it open under its lock (a file
  // left by a crash has none).
  bool RemoveIfAbandoned(std::string_view name) const;
  bool Flush() const;
  // Waits for the folder's own exclusive lock, held while the Folder is
  // open (Linux; on Windows the file's FileLock serializes its writers).
  bool Lock() const;

 private:
  friend OpenedFolder OpenOwnFolder(const std::string& base, std::string_view below, bool create);
  bool open_ = false;
  int fd_ = -1;
  std::string path_;
};

// Why a folder of `below` was refused: the folder (as text) and the reason.
struct FolderRefusal {
  std::string folder;
  std::string why;  // "it is a link", "it is not owned by you", ...
  bool not_own = false;  // it is there but not the user's own (not missing or unmakeable)
};
struct OpenedFolder {
  Folder folder;  // open when there is no refusal
  std::optional<FolderRefusal> refused;
};
// Opens the folder `below` (names separated by '/') inside `base`, making
// the missing ones (0700) when `create`. `base` is the user's choice and
// taken as it is; each folder from the first of `below` down must be the
// user's own (see Folder). A missing folder without `create` is refused with
// why "it does not exist".
OpenedFolder OpenOwnFolder(const std::string& base, std::string_view below, bool create);
// "The folder F cannot be used: WHY."
std::string RefusalText(const FolderRefusal& refusal);

// For tests: the writes and flushes above fail once this many bytes have
// been written, or this many flushes done, since it was set (negative: no
// limit). Programs never set it; unset, it costs a test of one flag.
struct WriteFault {
  std::int64_t bytes = -1;
  int flushes = -1;
};
void SetWriteFault(const WriteFault& fault);

}  // namespace common
