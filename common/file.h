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

// std::fopen for a path given as text.
std::FILE* OpenFile(const char* path, const char* mode);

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
// file reports, so a device or a file that grows is never read past the limit.
// A buffer given is reused for the bytes.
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
// to its end.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes);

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

// For tests: the writes and flushes above fail once this many bytes have
// been written, or this many flushes done, since it was set (negative: no
// limit). Programs never set it; unset, it costs a test of one flag.
struct WriteFault {
  std::int64_t bytes = -1;
  int flushes = -1;
};
void SetWriteFault(const WriteFault& fault);

}  // namespace common
