/*
 * Turns text paths into system paths and opens, reads, writes, creates, locks and lists files
 * through them, with one body for Windows and one for POSIX systems. The POSIX openers open
 * without waiting, then pass the descriptor through OnlyRegular and StreamOf, each of which closes
 * it on failure, so a caller gets either a stream to close or nullptr. ReadWhole reads an open
 * stream under a size limit, and WriteAll and FlushToDisk share the limits in g_fault.
 * OpenOwnFolder walks down folder by folder and hands back a Folder, whose POSIX methods work
 * relative to its open descriptor. FileLock and Folder are moved, not copied, and closing their
 * descriptor or handle also ends any lock on it.
 */
#include "common/file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#ifdef _WIN32
// For what the C library lacks: the program's own path, the conversion from
// the ANSI code page and a file made only if it is new.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace common {

#ifdef _WIN32

std::filesystem::path PathFromText(std::string_view text) {
  // The char8_t view makes the path constructor decode the bytes as UTF-8; plain char would be
  // read in the ANSI code page.
  const std::u8string_view utf8(reinterpret_cast<const char8_t*>(text.data()), text.size());
  try {
    return std::filesystem::path(utf8);
  } catch (const std::exception&) {  // not UTF-8
    return {};
  }
}

std::string TextFromPath(const std::filesystem::path& path) {
  try {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  } catch (const std::exception&) {  // a lone surrogate: no UTF-8 for it
    return {};
  }
}

// Text that is valid UTF-8 is taken as UTF-8 even if it could also be read in the ANSI code page,
// and plain ASCII is the same in both. With code page 1252, the single byte E9 fails the UTF-8
// test, becomes one UTF-16 unit and comes back as the two bytes C3 A9.
std::string PathTextFromSettingsFile(std::string_view text) {
  // An empty text would make the conversion calls below fail, and the upper bound keeps the cast
  // to int in range. Both cases return the text unchanged.
  if (text.empty() || text.size() > 32767) return std::string(text);
  const int size = static_cast<int>(text.size());
  // With no output buffer the call only counts units. MB_ERR_INVALID_CHARS makes it return 0 for
  // malformed UTF-8 instead of putting in replacement characters, and that 0 is what sends the
  // text on to the ANSI conversion.
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0) > 0)
    return std::string(text);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');  // one unit per byte at most
  const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
  if (units <= 0) return std::string(text);
  wide.resize(static_cast<std::size_t>(units));
  // Called twice: first without a buffer to learn the byte count, then to fill a string of just
  // that size. Neither call writes a terminator, since the length is passed explicitly.
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::FILE* OpenFile(const char* path, const char* mode) {
  const std::filesystem::path file = PathFromText(path);
  // Text that is not UTF-8 ends up here as an empty path.
  if (file.empty()) return nullptr;
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  std::FILE* opened = ::_wfopen(file.c_str(), wide_mode.c_str());
  if (opened == nullptr) return nullptr;
  // A device (CON, NUL, a serial port) or a pipe is no file of ours.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(opened)));
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(opened);
    // Set after fclose, which may change errno itself, so the caller sees EINVAL for something
    // that is not a disk file.
    errno = EINVAL;
    return nullptr;
  }
  return opened;
}

std::filesystem::path ExecutableFile() {
  // A path longer than the buffer is cut and reported with the buffer's full
  // length; grow until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  // The buffer doubles from 260 units: 520, 1040 and so on up to 33280, the first size past the
  // bound below, which is still tried once before giving up. A length equal to the buffer size
  // means the path was cut, so only a smaller one is accepted.
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return {};  // longer than any Windows path
    buffer.resize(buffer.size() * 2);
  }
}

bool CanCreateFileIn(const std::filesystem::path& dir) {
  // The process id keeps two running copies from probing with the same name, and CREATE_NEW leaves
  // a file that already has the name untouched and gives false.
  const std::filesystem::path probe =
      dir / (L"muro-write-check-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp");
  const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);  // and it is gone
  return true;
}

std::filesystem::path LocalAppDataDir() {
  const wchar_t* dir = ::_wgetenv(L"LOCALAPPDATA");
  // A variable that is set but empty counts as not set.
  return dir != nullptr && *dir != L'\0' ? std::filesystem::path(dir) : std::filesystem::path();
}

#else

std::filesystem::path PathFromText(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string TextFromPath(const std::filesystem::path& path) { return path.string(); }

std::string PathTextFromSettingsFile(std::string_view text) { return std::string(text); }

namespace {

// The open(2) flags of an fopen mode; -1 for a mode it does not know.
int OpenFlags(const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': return update ? O_RDWR : O_RDONLY;
    case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
  }
}

// Takes an open descriptor of a regular file to blocking reads again, or
// closes it and gives -1 for anything else.
int OnlyRegular(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Only the open itself had to be kept from waiting; the streams built on the descriptor expect
  // ordinary blocking reads and writes.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Passes the descriptor on to the stream, so fclose closes it; if no stream can be made it is
// closed here. A negative descriptor gives nullptr, which lets OnlyRegular's result go straight
// in.
std::FILE* StreamOf(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace

std::FILE* OpenFile(const char* path, const char* mode) {
  const int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  // Without O_NONBLOCK a FIFO would wait here for a writer for ever.
  const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  // The inner call runs first and closes what is not a regular file, so neither step leaves a
  // descriptor open on failure.
  return StreamOf(OnlyRegular(fd), mode);
}

std::filesystem::path LocalAppDataDir() { return {}; }

std::filesystem::path ExecutableFile() {
  std::error_code error;
#if defined(__APPLE__)
  // macOS has no /proc; the loader tells the path it started, maybe a link.
  std::uint32_t size = 0;
  // With size 0 this call only stores the needed size, terminator included; the second call fills
  // the buffer, which is then cut at the terminator.
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
  buffer.resize(buffer.find('\0'));
  std::filesystem::path path = std::filesystem::canonical(buffer, error);
#else
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  if (error) return {};
  return path;
}

#endif

namespace {

// Gives a new image its size. For a large file the memory is first marked
// for huge pages where the system offers them: faulting in 64 MiB page by
// page costs more than reading the file. The mark is only a hint.
void Resize(std::vector<std::uint8_t>& bytes, std::size_t size) {
  // Reserving first fixes the address, so the hint covers the memory that resize will use. The
  // hint must come before resize, which writes zeros to the new bytes and so already faults the
  // pages in.
  bytes.reserve(size);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  // Only whole 2 MiB pages inside the buffer are marked: the start is rounded up and the end down.
  // A start of 0x300000 with size 0x500000 gives 0x400000 to 0x800000, two pages; with size
  // 0x100000 both ends become 0x400000 and nothing is marked.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  bytes.resize(size);
}

// The size the file reports, with its position back at the start.
std::optional<std::uint64_t> ReportedSize(std::FILE* file) {
  // A stream that cannot seek fails here, and ReadWhole reports that as CannotRead.
  if (std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
  const long length = std::ftell(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

constexpr std::size_t kReadPiece = 64000;

}  // namespace

std::string_view FileNameOf(std::string_view path) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "\\/";
#else
  constexpr std::string_view kSeparators = "/";
#endif
  const std::size_t last = path.find_last_of(kSeparators);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool IsNotRegularFile(const char* path) {
  std::error_code error;
  const auto status = std::filesystem::status(PathFromText(path), error);
  // A path that leads nowhere, or whose status cannot be had, gives false, so true always means
  // something was found there.
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

std::string NotRegularText(std::string_view name) {
  return std::string(name) + " is not a regular file.";
}

// The limit is given in bytes: 1572864 is shown as 1 MiB, and a file above the limit is also above
// 1 MiB.
std::string LargerThanText(std::string_view name, std::uint64_t limit) {
  // Rounded down, so the statement holds for any limit.
  return std::string(name) + " is larger than " + std::to_string(limit >> 20) + " MiB.";
}

bool HasExtension(std::string_view path, std::string_view extension) {
  // Comparing within the file name alone keeps a folder's name from counting: "a.sav/b" has the
  // name "b", which is shorter than ".sav" and gives false. A file named just ".sav" matches.
  const std::string_view name = FileNameOf(path);
  if (name.size() < extension.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(name.substr(name.size() - extension.size()), extension,
                            [&](char a, char b) { return lower(a) == lower(b); });
}

bool IsMissing(std::string_view path) {
  const std::filesystem::path name = PathFromText(path);
  if (name.empty()) return false;
  std::error_code error;
  // The link itself is looked at, so a link whose target is gone is not missing. When the lookup
  // fails for another reason, such as denied access, the type is not not_found and the answer is
  // false.
  const auto status = std::filesystem::symlink_status(name, error);
  return status.type() == std::filesystem::file_type::not_found;
}

// Takes the buffer by value, so a failure gives back an empty vector and the old memory is freed.
// The caller keeps the stream open and closes it. On success at most max_size bytes are returned,
// and there may be fewer or more than the file first reported.
ReadResult ReadWhole(std::FILE* file, std::uint64_t max_size, std::vector<std::uint8_t> buffer) {
  const std::optional<std::uint64_t> reported = ReportedSize(file);
  if (!reported) return {{}, ReadFailure::CannotRead};
  if (*reported > max_size) {
    // A folder may report any size; reading it fails.
    std::uint8_t probe = 0;
    // One byte tells the two cases apart: a file that is really too long can be read, while a
    // folder with a huge reported size cannot.
    const bool readable = std::fread(&probe, 1, 1, file) == 1;
    return {{}, readable ? ReadFailure::TooLarge : ReadFailure::Incomplete};
  }
  std::vector<std::uint8_t> bytes = std::move(buffer);
  try {
    // The reported size is read in place; whatever follows it is appended.
    Resize(bytes, static_cast<std::size_t>(*reported));
    for (std::size_t done = 0; done < bytes.size();) {
      // A reported size of 150000 is read as 64000, 64000 and 22000 bytes. A short count means
      // either an error or the end of the file, and ferror decides which.
      const std::size_t piece = std::min(bytes.size() - done, kReadPiece);
      const std::size_t n = std::fread(bytes.data() + done, 1, piece, file);
      done += n;
      if (n < piece) {
        if (std::ferror(file) != 0) return {{}, ReadFailure::Incomplete};
        bytes.resize(done);  // it shrank meanwhile
        return {std::move(bytes), std::nullopt};
      }
    }
    // Never more than one byte past the limit, however long the file runs.
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
      // Cannot wrap below zero: the reported size was checked against max_size, and each append
      // below is checked before it is made.
      const std::uint64_t left = max_size - bytes.size();
      // Asks for one byte more than is left, so going over the limit shows up as a byte read. With
      // max_size 5000 and nothing read yet, the requests are 4096 and then 905; getting all 905
      // makes 5001 and fails as TooLarge. With nothing left it asks for 1 byte and expects the
      // end.
      const std::size_t want = left >= chunk.size() ? chunk.size() : static_cast<std::size_t>(left) + 1;
      const std::size_t n = std::fread(chunk.data(), 1, want, file);
      if (bytes.size() + n > max_size) return {{}, ReadFailure::TooLarge};
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
      if (n < want) {
        if (std::ferror(file) != 0) return {{}, ReadFailure::Incomplete};
        return {std::move(bytes), std::nullopt};
      }
    }
  } catch (const std::bad_alloc&) {
    return {{}, ReadFailure::NoMemory};
  } catch (const std::length_error&) {
    return {{}, ReadFailure::NoMemory};
  }
}

namespace {

// Unset unless a test set it: then `active` and what is left of each limit.
struct Fault {
  bool active = false;
  std::int64_t bytes = -1;
  int flushes = -1;
};
// Shared by all writes and flushes that go through WriteAll and FlushToDisk, whatever the stream.
// The limits count down, and 0 means used up.
Fault g_fault;

}  // namespace

void SetWriteFault(const WriteFault& fault) {
  // Replaces both limits at once, so what was left of an earlier fault is forgotten; two negative
  // values switch it off.
  g_fault = {fault.bytes >= 0 || fault.flushes >= 0, fault.bytes, fault.flushes};
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::uint64_t max_size) {
  std::FILE* file = OpenFile(path, "rb");
  // A failed open leaves the caller's `bytes` as they were, while a failed read empties them,
  // since the buffer was moved into ReadWhole by then.
  if (file == nullptr) return false;
  ReadResult read = ReadWhole(file, max_size, std::move(bytes));
  std::fclose(file);
  bytes = std::move(read.bytes);
  return !read.failure;
}

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
  if (size == 0) return true;  // the bytes of an empty file may be no pointer at all
  if (g_fault.active && g_fault.bytes >= 0) {
    const auto allowed = static_cast<std::uint64_t>(g_fault.bytes);
    // With a limit of 10, a write of 4 leaves 6. A following write of 8 puts 6 bytes in the file,
    // sets the limit to 0 and fails, like a disk that fills up midway; later writes then put
    // nothing in the file and fail. A write of size 0 succeeds even so.
    if (size > allowed) {
      std::fwrite(data, 1, static_cast<std::size_t>(allowed), file);
      g_fault.bytes = 0;
      return false;
    }
    g_fault.bytes -= static_cast<std::int64_t>(size);
  }
  return std::fwrite(data, 1, size, file) == size;
}

bool FlushToDisk(std::FILE* file) {
  if (g_fault.active && g_fault.flushes >= 0) {
    // With a limit of 2 the third flush fails, before anything is handed to the system.
    if (g_fault.flushes == 0) return false;
    --g_fault.flushes;
  }
  // The order matters: fsync and _commit know nothing of bytes still in the C library's buffer.
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return ::_commit(::_fileno(file)) == 0;  // FlushFileBuffers
#else
  return ::fsync(::fileno(file)) == 0;
#endif
}

bool SetFileLength(std::FILE* file, std::uint64_t length) {
  // Buffered bytes must reach the file first; written out after the cut, they could make it longer
  // again.
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  // Windows sets the end at the handle's file pointer, so that pointer is moved, whereas ftruncate
  // leaves the offset alone. A caller that goes on using the stream should seek first.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(length);
  return handle != INVALID_HANDLE_VALUE && ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(handle);
#else
  return ::ftruncate(::fileno(file), static_cast<off_t>(length)) == 0;
#endif
}

NewFile CreateNewFile(const char* path) {
#ifdef _WIN32
  const std::filesystem::path name = PathFromText(path);
  if (name.empty()) return {};
  // Share mode 0 refuses every other open and removal while the handle is open;
  // Folder::RemoveIfAbandoned on Windows relies on this for files made through Folder::CreateNew.
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, ::GetLastError() == ERROR_FILE_EXISTS};
  // Ownership moves up a layer at each step: the descriptor takes over the handle and the stream
  // takes over the descriptor. So each failure closes only the topmost layer reached.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
  if (fd < 0) {
    ::CloseHandle(handle);
    return {};
  }
  std::FILE* file = ::_fdopen(fd, "w+b");
  if (file == nullptr) ::_close(fd);
  return {file, false};
#else
  const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // `existed` is set only for a taken name, so a caller can try another name then and give up on
  // other errors.
  if (fd < 0) return {nullptr, errno == EEXIST};
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) ::close(fd);
  return {file, false};
#endif
}

bool MakeFolders(const char* path) {
  const std::filesystem::path folder = PathFromText(path);
  if (folder.empty()) return false;
  std::error_code error;
#ifdef _WIN32
  std::filesystem::create_directories(folder, error);
#else
  // Each missing one is made 0700 from the start, not opened up meanwhile.
  std::filesystem::path part;
  // For "/a/b" this tries "/", "/a" and "/a/b". EEXIST is no failure, as the upper folders are
  // usually there, but it is also given for a plain file of that name, which is why the last line
  // checks for a folder.
  for (const auto& name : folder) {
    part /= name;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
#endif
  return std::filesystem::is_directory(folder, error);
}

bool FlushFolder(const char* path) {
#ifdef _WIN32
  (void)path;
  return true;
#else
  // The folder holds the names, so syncing a new file alone need not make its entry last through a
  // crash.
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
#endif
}

// ---- locks ------------------------------------------------------------------

FileLock::FileLock(const char* path) {
#ifdef _WIN32
  const std::filesystem::path name = PathFromText(path);
  if (name.empty()) return;
  const HANDLE handle =
      ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  // A lock on a byte no file reaches: Windows locks are mandatory, and one on
  // the content would refuse our own writes through another handle.
  OVERLAPPED at{};
  at.Offset = 0xfffffffe;
  at.OffsetHigh = 0x7fffffff;
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    ::CloseHandle(handle);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
#else
  // A failed open passes through OnlyRegular as -1. O_CLOEXEC keeps a program started meanwhile
  // from inheriting the descriptor, which would keep the lock alive after Release.
  const int fd = OnlyRegular(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd < 0) return;
  int locked;
  do {
    // A signal may interrupt the wait; the loop then goes on waiting instead of reporting no lock.
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
#endif
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  // Without this test a move onto itself would release the lock it should keep.
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  // Makes a second call harmless, and so the destruction of a lock that was moved from or never
  // had.
  if (handle_ == kNone) return;
#ifdef _WIN32
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));  // and the lock goes with it
#else
  ::close(static_cast<int>(handle_));
#endif
  handle_ = kNone;
}

// ---- folders of the user's own ---------------------------------------------

Folder::Folder(Folder&& other) noexcept
    : open_(std::exchange(other.open_, false)),
      fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
#ifndef _WIN32
    // Closing the old folder also gives up a lock taken with Lock(); the lock of `other` comes
    // along with its descriptor.
    if (fd_ >= 0) ::close(fd_);
#endif
    open_ = std::exchange(other.open_, false);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

Folder::~Folder() {
#ifndef _WIN32
  if (fd_ >= 0) ::close(fd_);
#endif
}

// Takes a plain file name: joining an absolute one would replace the folder's path rather than
// extend it.
std::string Folder::PathOf(std::string_view name) const {
  return TextFromPath(PathFromText(path_) / PathFromText(name));
}

#ifdef _WIN32

std::vector<std::string> Folder::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  // An error ends the loop, and the names gathered until then are returned; the caller cannot tell
  // this from a full list.
  for (std::filesystem::directory_iterator it(PathFromText(path_), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular)
      names.push_back(TextFromPath(it->path().filename()));
  }
  return names;
}

NewFile Folder::CreateNew(std::string_view name) const {
  return CreateNewFile(PathOf(name).c_str());
}

std::FILE* Folder::OpenForReading(std::string_view name) const {
  return OpenFile(PathOf(name).c_str(), "rb");
}

std::FILE* Folder::OpenFollowingOwnLink(std::string_view name, const char* mode) const {
  return OpenFile(PathOf(name).c_str(), mode);
}

std::optional<std::uint64_t> Folder::LengthOf(std::string_view name) const {
  std::error_code error;
  const std::filesystem::path file = PathFromText(PathOf(name));
  if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::regular)
    return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  return size;
}

Folder::Renamed Folder::RenameNoReplace(std::string_view from, std::string_view to) const {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` is there, which gives Taken.
  // Write-through makes the call return only once the move is on the disk.
  if (::MoveFileExW(PathFromText(PathOf(from)).c_str(), PathFromText(PathOf(to)).c_str(),
                    MOVEFILE_WRITE_THROUGH))
    return Renamed::Done;
  const DWORD error = ::GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::Taken
                                                                      : Renamed::Failed;
}

bool Folder::Remove(std::string_view name) const {
  return ::DeleteFileW(PathFromText(PathOf(name)).c_str()) != 0;
}

// A writer keeps its file open without sharing, so it cannot be removed.
bool Folder::RemoveIfAbandoned(std::string_view name) const { return Remove(name); }

bool Folder::Flush() const { return true; }

bool Folder::Lock() const { return true; }

OpenedFolder OpenOwnFolder(const std::string& base, std::string_view below, bool create) {
  OpenedFolder opened;
  std::filesystem::path path = PathFromText(base.empty() ? "." : base);
  path /= PathFromText(below);
  // make_preferred changes `path` itself, so the '/' in `below` become backslashes both in the
  // stored text and in the check that follows.
  const std::string text = TextFromPath(path.make_preferred());
  std::error_code error;
  const bool there = create ? MakeFolders(text.c_str()) : std::filesystem::is_directory(path, error);
  if (!there) {
    opened.refused = FolderRefusal{text, create ? "it cannot be made" : "it does not exist"};
    return opened;
  }
  opened.folder.open_ = true;
  opened.folder.path_ = text;
  return opened;
}

#else

std::vector<std::string> Folder::Names() const {
  std::vector<std::string> names;
  // A fresh open of "." rather than a copy of fd_: a copy would share its read position, so a
  // second listing would start at the end, and closedir closes the descriptor it was given.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    bool regular = entry->d_type == DT_REG;
    // Some file systems do not give the type with the entry, so the file is asked for it, without
    // following a link.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      regular = ::fstatat(fd_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode);
    }
    if (regular) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

NewFile Folder::CreateNew(std::string_view name) const {
  const std::string file(name);
  const int fd = ::openat(fd_, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {nullptr, errno == EEXIST};
  // Locked while it is written, so RemoveIfAbandoned leaves it; removed
  // before the lock was had, it is taken as a name in use.
  struct stat info {};
  // The file can vanish between its creation and the lock: another process in RemoveIfAbandoned
  // may lock it first and unlink it. The lock then succeeds here on a file with link count 0,
  // whose bytes no name would reach. The caller is told the name is taken and can try another.
  if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
    ::close(fd);
    return {nullptr, true};
  }
  // The lock stays with the descriptor inside the stream, so it lasts until the caller closes the
  // stream.
  return {StreamOf(fd, "wb"), false};
}

std::FILE* Folder::OpenForReading(std::string_view name) const {
  const std::string file(name);
  const int fd = ::openat(fd_, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  return StreamOf(OnlyRegular(fd), "rb");
}

std::FILE* Folder::OpenFollowingOwnLink(std::string_view name, const char* mode) const {
  const std::string file(name);
  const int flags = OpenFlags(mode);
  if (flags < 0) return nullptr;
  // The folder is the user's, so what the link is cannot change meanwhile.
  struct stat link {};
  // A link owned by someone else, or a name that is not there, keeps O_NOFOLLOW, and opening a
  // link then fails. With a 'w' or 'a' mode a missing file is made with 0600.
  const bool own_link = ::fstatat(fd_, file.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(link.st_mode) && link.st_uid == ::geteuid();
  const int fd = ::openat(fd_, file.c_str(),
                          flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (own_link ? 0 : O_NOFOLLOW), 0600);
  if (fd < 0) return nullptr;
  return StreamOf(OnlyRegular(fd), mode);
}

std::optional<std::uint64_t> Folder::LengthOf(std::string_view name) const {
  const std::string file(name);
  struct stat info {};
  if (::fstatat(fd_, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

Folder::Renamed Folder::RenameNoReplace(std::string_view from, std::string_view to) const {
  const std::string a(from), b(to);
  if (::renameat2(fd_, a.c_str(), fd_, b.c_str(), RENAME_NOREPLACE) == 0) return Renamed::Done;
  if (errno == EEXIST) return Renamed::Taken;
  // EINVAL comes from a file system that does not know the flag and ENOSYS from a kernel without
  // the call; only these two lead to the fallback. There both names lead to the same file for a
  // moment, so a crash in between can leave both but never loses the file.
  if (errno != EINVAL && errno != ENOSYS) return Renamed::Failed;
  // A file system without it: a new link never replaces either.
  if (::linkat(fd_, a.c_str(), fd_, b.c_str(), 0) != 0)
    return errno == EEXIST ? Renamed::Taken : Renamed::Failed;
  ::unlinkat(fd_, a.c_str(), 0);
  return Renamed::Done;
}

bool Folder::Remove(std::string_view name) const {
  const std::string file(name);
  return ::unlinkat(fd_, file.c_str(), 0) == 0;
}

// The other half of CreateNew's lock. LOCK_NB gives up at once when a writer holds the file.
// Device and inode are compared because the name may have come to mean another file between the
// open and the lock: if inode 7 was locked and the name now leads to inode 8, nothing is removed.
bool Folder::RemoveIfAbandoned(std::string_view name) const {
  const std::string file(name);
  const int fd = ::openat(fd_, file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held {}, named {};
  // Only with its lock, and only the same file that was locked.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
      ::fstatat(fd_, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    removed = ::unlinkat(fd_, file.c_str(), 0) == 0;
  ::close(fd);
  return removed;
}

// Makes names created, renamed or removed in the folder last through a crash; the files' contents
// need FlushToDisk.
bool Folder::Flush() const { return ::fsync(fd_) == 0; }

// Locks fd_ itself, so the lock ends when the Folder is destroyed or assigned over, and there is
// no call to release it earlier. Another Folder opened on the same place waits, while a second
// call on this one returns at once.
bool Folder::Lock() const {
  int locked;
  do {
    locked = ::flock(fd_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

namespace {

// Why the folder `name` in `parent` is no folder of the user's own; empty
// when it is one.
std::string WhyNotOwn(int parent, const char* name, int fd) {
  struct stat info {};
  if (fd < 0) {
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? "it does not exist" : "it cannot be opened";
    if (S_ISLNK(info.st_mode)) return "it is a link";
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    return "it cannot be opened";
  }
  if (::fstat(fd, &info) != 0) return "it cannot be opened";
  if (info.st_uid != ::geteuid()) return "it is not owned by you";
  // Mode 0755 has neither bit and passes; 0775 has the group's write bit and is refused.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write in it";
  return {};
}

}  // namespace

OpenedFolder OpenOwnFolder(const std::string& base, std::string_view below, bool create) {
  OpenedFolder opened;
  std::string path = base.empty() ? "." : base;
  if (create && !MakeFolders(path.c_str())) {
    opened.refused = FolderRefusal{path, "it cannot be made"};
    return opened;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    opened.refused = FolderRefusal{path, errno == ENOENT ? "it does not exist" : "it cannot be opened"};
    return opened;
  }
  // Holds one descriptor at a time, that of the deepest folder accepted so far. For base "/home/u"
  // and below "x/y" it opens "x" from the base, checks it, closes the base and then opens "y" from
  // "x". Empty names, as in "x//y", are skipped.
  while (!below.empty()) {
    const std::size_t cut = below.find('/');
    const std::string name(below.substr(0, cut));
    below = cut == std::string_view::npos ? std::string_view() : below.substr(cut + 1);
    if (name.empty() || name == ".") continue;
    if (!path.ends_with('/')) path.push_back('/');
    path += name;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(fd, name.c_str(), kFlags);
    // EEXIST means another process made the folder in the meantime; it is opened all the same and
    // must pass the same checks.
    if (next < 0 && errno == ENOENT && create &&
        (::mkdirat(fd, name.c_str(), 0700) == 0 || errno == EEXIST))
      next = ::openat(fd, name.c_str(), kFlags);
    // Must run before the parent is closed, since it looks the name up there when the open failed.
    std::string why = WhyNotOwn(fd, name.c_str(), next);
    ::close(fd);
    if (!why.empty()) {
      if (next >= 0) ::close(next);
      // Worked out before `why` is moved into the refusal, which would leave nothing to compare.
      const bool not_own = why == "it is a link" || why == "it is not owned by you" ||
                           why == "others may write in it";
      opened.refused = FolderRefusal{path, std::move(why), not_own};
      return opened;
    }
    fd = next;
  }
  opened.folder.open_ = true;
  opened.folder.fd_ = fd;
  opened.folder.path_ = path;
  return opened;
}

#endif

std::string RefusalText(const FolderRefusal& refusal) {
  return "The folder " + refusal.folder + " cannot be used: " + refusal.why + ".";
}

}  // namespace common
