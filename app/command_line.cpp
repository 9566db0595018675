/*
 * Sorts the arguments into options and at most one saved game and then, outside Windows, finds out
 * whether a display can be reached before the toolkit starts. CheckCommandLine either gives an
 * exit code or leaves the file name in its reference parameter and lets the start go on. The
 * display check has two stages: HasDisplay looks only at the environment values, then
 * UnreachableDisplay connects to the X and Wayland sockets they name. Nothing is kept between
 * calls, and a connection made as a test is closed at once.
 */
#include "app/command_line.h"

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#endif

#include "common/printable.h"
#include "settings/settings.h"

#ifndef MURO_VERSION
// Fallback for a build that defines no version; --version then prints "Muro unknown".
#define MURO_VERSION "unknown"
#endif

namespace app {

namespace {

// Goes to the normal output for --help and to the error output after a wrong argument. Only the
// paragraph on where settings are kept differs by platform.
constexpr std::string_view kUsage =
    "Usage: muro [--help | --version] [FILE.sav]\n"
    "\n"
    "Muro edits the data files of the Windows 3.1 wargame Allied General: its\n"
    "saved games (*.sav) and its equipment file panzequp.eqp. The files are\n"
    "chosen in its windows; a saved game named here opens at the start, as if\n"
    "chosen in Load.\n"
    "\n"
#ifdef _WIN32
    "Its settings are kept in muro.ini beside muro.exe, or in\n"
    "%LOCALAPPDATA%\\Muro\\muro.ini where Muro cannot write in its own folder\n"
    "(under \"Program Files\", say); only while there is none there is a\n"
    "muro.ini read from the current folder. The backups of the files it\n"
    "overwrites are in the folder \"backups\" beside that muro.ini.\n"
#else
    "Its settings are kept in muro.ini. An installed Muro keeps them in\n"
    "$XDG_CONFIG_HOME/muro/muro.ini (by default ~/.config/muro/muro.ini) and\n"
    "its backups in $XDG_DATA_HOME/muro/backups; run from another folder, it\n"
    "keeps muro.ini beside its executable, and reads one from the current\n"
    "directory only while there is none there.\n"
#endif
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// A variable set to the empty string counts the same as one that is not set.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Qt's platforms that need a display server; every other one draws by itself
// (offscreen, minimal, linuxfb, eglfs, vnc, ...).
bool NeedsDisplayServer(std::string_view platform) {
  // An empty name counts as needing a server, so an empty entry in the list cannot pass for a
  // platform that draws alone.
  return platform.empty() || platform == "xcb" || platform.starts_with("wayland");
}

// QT_QPA_PLATFORM is a list of platforms tried in turn ("wayland;xcb"), each
// with options after a colon ("vnc:size=800x600").
bool AnyPlatformDrawsAlone(std::string_view list) {
  // With "wayland;xcb" the first pass tests "wayland", drops eight characters and tests "xcb",
  // which is the last entry, so the result is false. "vnc:size=800x600" is cut at the colon to
  // "vnc" and gives true. One such entry anywhere in the list is enough.
  while (true) {
    const std::size_t end = list.find(';');
    const std::string_view entry = list.substr(0, end);
    if (!NeedsDisplayServer(entry.substr(0, entry.find(':')))) return true;
    if (end == std::string_view::npos) return false;
    list.remove_prefix(end + 1);
  }
}

#ifndef _WIN32
// Whether something listens at the socket: a path, or with a leading '@' a
// name in the abstract namespace.
bool Listens(const std::string& where) {
  // Callers pass a name that is not empty, as its first character is read below. The address
  // starts zeroed, and a name that would fill sun_path completely is refused, so a path keeps its
  // terminating zero.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (where.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, where.data(), where.size());
  if (where.front() == '@') address.sun_path[0] = '\0';
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The length covers just the name. In the abstract namespace trailing zeros are part of a name,
  // so passing the size of the whole structure would ask for a different socket.
  const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + where.size());
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
  ::close(fd);
  return connected;
}

// A TCP connection within a few seconds, as to a display forwarded by ssh.
bool Answers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (const addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
    // Non-blocking, so that a host that drops packets cannot hold up the start for the system's
    // own, much longer, connect timeout.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      // poll reports a refused connection as writable too, so SO_ERROR decides whether it
      // succeeded. The three seconds apply to one address; a host with several silent addresses
      // takes that long for each.
      connected = ::poll(&wait, 1, 3000) == 1 &&
                  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return connected;
}

// An X display, [host]:number[.screen], as the X libraries reach it.
bool XServerAnswers(std::string_view display) {
  // The last colon is the separator, since the host part may hold colons itself. "box:10.0" gives
  // host "box" and number "10", the screen being dropped, and so port 6010 below; ":0" gives an
  // empty host and the local socket X0.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string host(display.substr(0, colon));
  std::string_view number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  // Digits only and at most five of them, so the stoi below can neither throw nor overflow.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos ||
      number.size() > 5)
    return false;
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + std::string(number);
    // The abstract name is tried first, then the socket file, as a server may listen at just one
    // of them.
    return Listens("@" + socket) || Listens(socket);
  }
  if (host.front() == '/') return Listens(host + ":" + std::string(number));  // a launcher's socket
  return Answers(host, 6000 + std::stoi(std::string(number)));
}

// A relative name such as "wayland-0" is looked up in XDG_RUNTIME_DIR, and without that folder
// nothing can answer; an absolute path is used as it stands.
bool WaylandAnswers(std::string_view name) {
  std::string socket(name);
  if (socket.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!Set(runtime)) return false;
    socket = std::string(runtime) + "/" + socket;
  }
  return Listens(socket);
}
#endif

}  // namespace

#ifndef _WIN32
std::optional<std::string> UnreachableDisplay(const char* display, const char* wayland_display,
                                              const char* qpa_platform) {
  // One platform that draws alone settles it, without any socket being tried.
  if (Set(qpa_platform) && AnyPlatformDrawsAlone(qpa_platform)) return std::nullopt;
  // Without a platform named, Qt takes whichever the session offers.
  const std::string_view platforms = Set(qpa_platform) ? qpa_platform : "xcb;wayland";
  // A display counts only if the platform list names its kind: with QT_QPA_PLATFORM=xcb a Wayland
  // socket that answers does not help.
  if (Set(display) && platforms.find("xcb") != std::string_view::npos && XServerAnswers(display))
    return std::nullopt;
  if (Set(wayland_display) && platforms.find("wayland") != std::string_view::npos &&
      WaylandAnswers(wayland_display))
    return std::nullopt;
  // With both variables set and neither usable, the X display is the one reported.
  if (Set(display)) return std::string(display);
  if (Set(wayland_display)) return std::string(wayland_display);
  return std::nullopt;  // no display at all: said otherwise
}
#endif

bool HasDisplay(const char* display, const char* wayland_display, const char* qpa_platform) {
  // Says only that a name is given, not that anything answers there; UnreachableDisplay tests
  // that.
  if (Set(display) || Set(wayland_display)) return true;
  return Set(qpa_platform) && AnyPlatformDrawsAlone(qpa_platform);
}

std::optional<int> CheckCommandLine(std::span<char* const> args, std::ostream& out,
                                    std::ostream& err, std::optional<std::string>& file) {
  // The options are only noted in the loop and acted on after it, so a wrong argument wins
  // wherever it stands: "--help --bogus" returns 2. With both options given, help is shown and the
  // version is not.
  bool help = false;
  bool version = false;
  file.reset();
  for (const char* arg : args) {
    const std::string_view text = arg;
    if (text == "--help") {
      help = true;
    } else if (text == "--version") {
      version = true;
    } else if (text.empty() || text.starts_with('-')) {
      // Names reach the terminal escaped, a field of them cut short.
      err << "muro: unknown argument " << common::QuotedField(text) << "\n\n" << kUsage;
      return 2;
    } else if (file) {
      err << "muro: one saved game at a time, not " << common::QuotedField(*file) << " and "
          << common::QuotedField(text) << "\n\n"
          << kUsage;
      return 2;
    } else {
      file = std::string(text);
    }
  }
  if (help) {
    out << kUsage;
    if (settings::RunsInstalled()) out << "\nThis Muro's settings file: " << common::Printable(settings::UserIniPath().string()) << '\n';
    return 0;
  }
  if (version) {
    out << "Muro " << MURO_VERSION << '\n';
    return 0;
  }
#ifndef _WIN32
  // Must come before the connection test, which also returns nothing when neither variable is set
  // and would let the start go on.
  if (!HasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                  std::getenv("QT_QPA_PLATFORM"))) {
    err << "muro: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
           "xvfb-run can provide one: xvfb-run -a muro\n";
    return 1;
  }
  // Said here rather than by the toolkit, which would abort.
  if (const auto name = UnreachableDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                           std::getenv("QT_QPA_PLATFORM"))) {
    err << "muro: cannot open the display " << *name << ".\n";
    return 1;
  }
#endif
  return std::nullopt;
}

}  // namespace app
