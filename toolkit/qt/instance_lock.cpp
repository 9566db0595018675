/*
 * Turns a program name into a socket path that two starts by the same user both arrive at, then
 * offers the two roles there: asking the instance that listens, or becoming it. AskToRaise has to
 * come first and ListenForLaterStarts only after it returned false, since the latter removes
 * whatever socket is at the path, a live one included. The asking side encodes a file with
 * OpenRequest and the listening side decodes the line with OpenRequestFile, so the two must change
 * together.
 */
#include "toolkit/qt/instance_lock.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/file.h"

namespace toolkit::qt {
namespace {

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy stops one byte short of the array, so the zeroed last byte ends the string.
  // InstanceSocketPath passes on only paths that fit whole.
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  return address;
}

// lstat, so that a symbolic link planted in the folder's place is refused.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::string PrivateSocketFolder(const char* runtime_dir, const std::string& temp) {
  // A relative folder is passed over, as it would name different places for starts with different
  // working directories.
  if (runtime_dir != nullptr && runtime_dir[0] == '/' && IsPrivateFolder(runtime_dir))
    return runtime_dir;
  const std::string own = temp + "/muro-" + std::to_string(::getuid());
  ::mkdir(own.c_str(), 0700);  // an existing one is checked like a new one
  return IsPrivateFolder(own) ? own : std::string();
}

std::string CacheSocketFolder(const char* cache_home, const char* home) {
  std::string cache;
  if (cache_home != nullptr && cache_home[0] == '/')
    cache = cache_home;
  else if (home != nullptr && home[0] == '/')
    cache = std::string(home) + "/.cache";
  else
    return {};
  if (!common::MakeFolders(cache.c_str())) return {};
  const std::string own = cache + "/muro";
  ::mkdir(own.c_str(), 0700);
  return IsPrivateFolder(own) ? own : std::string();
}

std::string InstanceSocketPath(std::string_view name, const std::string& temp) {
  std::string file;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    // Anything else, a slash or dot included, becomes an underscore, so the name stays a single
    // path component: "my.app" gives "my_app".
    file.push_back(plain ? c : '_');
  }
  // A runtime folder too deep for a socket path gives way to the /tmp one,
  // and that, when another user took its name, to the user's cache folder.
  for (int place = 0; place < 3; ++place) {
    const std::string folder =
        place == 0 ? PrivateSocketFolder(std::getenv("XDG_RUNTIME_DIR"), temp)
        : place == 1 ? PrivateSocketFolder(nullptr, temp)
                     : CacheSocketFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    if (folder.empty()) continue;
    const std::string path = folder + '/' + file;
    // Strictly less, which leaves room for the terminating NUL that AddressOf relies on.
    if (path.size() < sizeof(sockaddr_un::sun_path)) return path;
  }
  return {};
}

std::string OpenRequest(std::string_view file) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line = "open ";
  for (const char c : file) {
    // Unsigned first, or a byte from 0x80 up could be negative and index outside the digits. 0xE9
    // gives "e9".
    const auto byte = static_cast<unsigned char>(c);
    line.push_back(kDigits[byte >> 4]);
    line.push_back(kDigits[byte & 15]);
  }
  line.push_back('\n');
  return line;
}

std::optional<std::string> OpenRequestFile(std::string_view line) {
  constexpr std::string_view kLead = "open ";
  // Refuses a line with no path after the lead, or with half a byte at its end.
  if (!line.starts_with(kLead) || line.size() == kLead.size() || (line.size() - kLead.size()) % 2)
    return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string file;
  for (std::size_t i = kLead.size(); i < line.size(); i += 2) {
    const int high = digit(line[i]), low = digit(line[i + 1]);
    // Upper-case digits are refused, and so is the pair "00", because a path cannot hold NUL. For
    // "open 2f61" the pairs give 2*16+15 = '/' and 6*16+1 = 'a', so the file is "/a".
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    file.push_back(static_cast<char>(high * 16 + low));
  }
  return file;
}

bool AskToRaise(const std::string& path, std::string_view file) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_un address = AddressOf(path);
  const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Refused or missing: nobody listens. A full backlog: somebody does, busy.
  const bool running = connected == 0 || errno == EAGAIN;
  if (connected == 0) {
    std::string request(kRaiseRequest);
    // The 6 counts "open " and the line feed. A path too long for the reader's limit is left out,
    // and the raise request still goes alone.
    if (!file.empty() && file.size() * 2 + 6 <= kLongestRequest) request += OpenRequest(file);
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ::close(fd);
  return running;
}

int ListenForLaterStarts(const std::string& path) {
  ::unlink(path.c_str());  // a dead instance's socket, if anything
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The folder is the user's alone, so the socket needs no access options.
  const sockaddr_un address = AddressOf(path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  // The caller owns the descriptor and closes it; it is non-blocking, so accepting can go on until
  // no connection is left.
  return fd;
}

}  // namespace toolkit::qt
