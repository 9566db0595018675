#include "common/file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>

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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace common {

#ifdef _WIN32

std::filesystem::path PathFromText(std::string_view text) {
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

std::string PathTextFromSettingsFile(std::string_view text) {
  if (text.empty() || text.size() > 32767) return std::string(text);
  const int size = static_cast<int>(text.size());
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0) > 0)
    return std::string(text);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');  // one unit per byte at most
  const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
  if (units <= 0) return std::string(text);
  wide.resize(static_cast<std::size_t>(units));
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::FILE* OpenFile(const char* path, const char* mode) {
  const std::filesystem::path file = PathFromText(path);
  if (file.empty()) return nullptr;
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return ::_wfopen(file.c_str(), wide_mode.c_str());
}

std::filesystem::path ExecutableFile() {
  // A path longer than the buffer is cut and reported with the buffer's full
  // length; grow until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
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
  return dir != nullptr && *dir != L'\0' ? std::filesystem::path(dir) : std::filesystem::path();
}

#else

std::filesystem::path PathFromText(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string TextFromPath(const std::filesystem::path& path) { return path.string(); }

std::string PathTextFromSettingsFile(std::string_view text) { return std::string(text); }

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

std::filesystem::path LocalAppDataDir() { return {}; }

std::filesystem::path ExecutableFile() {
  std::error_code error;
#if defined(__APPLE__)
  // macOS has no /proc; the loader tells the path it started, maybe a link.
  std::uint32_t size = 0;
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
  bytes.reserve(size);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  bytes.resize(size);
}

// The size the file reports, with its position back at the start.
std::optional<std::uint64_t> ReportedSize(std::FILE* file) {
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

bool HasExtension(std::string_view path, std::string_view extension) {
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
  const auto status = std::filesystem::symlink_status(name, error);
  return status.type() == std::filesystem::file_type::not_found;
}

ReadResult ReadWhole(std::FILE* file, std::uint64_t max_size, std::vector<std::uint8_t> buffer) {
  const std::optional<std::uint64_t> reported = ReportedSize(file);
  if (!reported) return {{}, ReadFailure::CannotRead};
  if (*reported > max_size) {
    // A folder may report any size; reading it fails.
    std::uint8_t probe = 0;
    const bool readable = std::fread(&probe, 1, 1, file) == 1;
    return {{}, readable ? ReadFailure::TooLarge : ReadFailure::Incomplete};
  }
  std::vector<std::uint8_t> bytes = std::move(buffer);
  try {
    // The reported size is read in place; whatever follows it is appended.
    Resize(bytes, static_cast<std::size_t>(*reported));
    for (std::size_t done = 0; done < bytes.size();) {
      const std::size_t piece = std::min(bytes.size() - done, kReadPiece);
      const std::size_t n = std::fread(bytes.data() + done, 1, piece, file);
      done += n;
      if (n < piece) {
        if (std::ferror(file) != 0) return {{}, ReadFailure::Incomplete};
        bytes.resize(done);  // it shrank meanwhile
        return {std::move(bytes), std::nullopt};
      }
    }
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
      const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
      if (bytes.size() + n > max_size) return {{}, ReadFailure::TooLarge};
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
      if (n < chunk.size()) {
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
Fault g_fault;

}  // namespace

void SetWriteFault(const WriteFault& fault) {
  g_fault = {fault.bytes >= 0 || fault.flushes >= 0, fault.bytes, fault.flushes};
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  ReadResult read = ReadWhole(file, UINT64_MAX, std::move(bytes));
  std::fclose(file);
  bytes = std::move(read.bytes);
  return !read.failure;
}

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
  if (size == 0) return true;  // the bytes of an empty file may be no pointer at all
  if (g_fault.active && g_fault.bytes >= 0) {
    const auto allowed = static_cast<std::uint64_t>(g_fault.bytes);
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
    if (g_fault.flushes == 0) return false;
    --g_fault.flushes;
  }
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return ::_commit(::_fileno(file)) == 0;  // FlushFileBuffers
#else
  return ::fsync(::fileno(file)) == 0;
#endif
}

bool SetFileLength(std::FILE* file, std::uint64_t length) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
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
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, ::GetLastError() == ERROR_FILE_EXISTS};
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
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
#endif
}

}  // namespace common
