#include "app/command_line.h"

#include <cstdlib>
#include <string_view>

#include "common/printable.h"
#include "settings/settings.h"

#ifndef MURO_VERSION
#define MURO_VERSION "unknown"
#endif

namespace app {

namespace {

constexpr std::string_view kUsage =
    "Usage: muro [--help | --version] [FILE.sav]\n"
    "\n"
    "Muro edits the data files of the Windows 3.1 wargame Allied General: its\n"
    "saved games (*.sav) and its equipment file panzequp.eqp. The files are\n"
    "chosen in its windows; a saved game named here opens at the start, as if\n"
    "chosen in Load.\n"
    "\n"
    "Its settings are kept in muro.ini. An installed Muro keeps them in\n"
    "$XDG_CONFIG_HOME/muro/muro.ini (by default ~/.config/muro/muro.ini); run\n"
    "from another folder, it reads muro.ini from the current directory and\n"
    "writes it beside its executable.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// Qt's platforms that need a display server; every other one draws by itself
// (offscreen, minimal, linuxfb, eglfs, vnc, ...).
bool NeedsDisplayServer(std::string_view platform) {
  return platform.empty() || platform == "xcb" || platform.starts_with("wayland");
}

// QT_QPA_PLATFORM is a list of platforms tried in turn ("wayland;xcb"), each
// with options after a colon ("vnc:size=800x600").
bool AnyPlatformDrawsAlone(std::string_view list) {
  while (true) {
    const std::size_t end = list.find(';');
    const std::string_view entry = list.substr(0, end);
    if (!NeedsDisplayServer(entry.substr(0, entry.find(':')))) return true;
    if (end == std::string_view::npos) return false;
    list.remove_prefix(end + 1);
  }
}

}  // namespace

bool HasDisplay(const char* display, const char* wayland_display, const char* qpa_platform) {
  if (Set(display) || Set(wayland_display)) return true;
  return Set(qpa_platform) && AnyPlatformDrawsAlone(qpa_platform);
}

std::optional<int> CheckCommandLine(std::span<char* const> args, std::ostream& out,
                                    std::ostream& err, std::optional<std::string>& file) {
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
  if (!HasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                  std::getenv("QT_QPA_PLATFORM"))) {
    err << "muro: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
           "xvfb-run can provide one: xvfb-run -a muro\n";
    return 1;
  }
#endif
  return std::nullopt;
}

}  // namespace app
