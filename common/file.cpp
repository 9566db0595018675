#include "common/file.h"

#include <cstdint>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#ifdef _WIN32
// Only for GetModuleFileNameW: the C library has no call for a program's
// own path.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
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

#else

std::filesystem::path PathFromText(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string TextFromPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const char* path, const char* mode) { return std::fopen(path, mode); }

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

}  // namespace common
