// The settings kept between runs: the equipment file's path, the directory
// last used in a file chooser and the Max presets, and their file "muro.ini".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/file.h"
#include "common/fixed_text.h"

namespace settings {

using PathText = common::FileNameText<79>;  // at most 79 characters, each of UTF-8
using PresetText = common::FixedText<10>;  // at most 9 characters

inline constexpr int kPresets = 6;  // experience, strength, fuel, ammo, entrenchment, moves
inline constexpr int kFlags = 7;    // one per preset, then "Set to unmoved"
inline constexpr int kUnmovedFlag = 6;

extern PathText szEqpName;  // full path of the equipment file
extern PathText szDirName;  // directory of the file last chosen in any chooser
extern std::array<PresetText, kPresets> MaxArr;
extern std::array<std::int16_t, kFlags> MaxTrue;

// Reads the settings file (IniReadPath). 1 when it could be opened
// (whatever it holds), 0 when not; then nothing changes.
int LoadIni();
// Writes the settings file (IniWritePath); 1 when every byte reached it, 0
// when not.
int SaveIni();
// The first-run presets; the "Set to unmoved" flag is left as it is.
void DefMax();

// The pieces behind LoadIni and SaveIni, for tests and the demo-data maker.
void ParseIni(std::string_view contents);  // sets every value as LoadIni does
std::string FormatIni();                    // the exact bytes SaveIni writes
// Where SaveIni writes for an executable at that path: its directory plus
// "muro.ini"; empty when the path names no directory.
std::filesystem::path SettingsPathFor(const std::filesystem::path& executable);
// The executable SaveIni writes beside; the running program's own by default.
// An empty path puts back the default.
void SetExecutablePath(std::filesystem::path executable);
// The executable SaveIni writes beside; empty when it is not known.
std::filesystem::path ExecutablePath();

// An installed program (its executable in the installation's bin folder, as
// configured at build time; on Windows the installer's
// %LOCALAPPDATA%\Programs\Muro) keeps its settings in the user's
// configuration folder (on Windows %LOCALAPPDATA%\Muro), and reads them only
// there. Decided by the folder alone: an installed program is not to write
// beside itself, even where it could. A program run from its build or an
// unpacked folder writes its settings beside the executable (on Windows, see
// UsesFallback) and reads them from there, or from the current directory
// while no file is there.
bool RunsInstalled();
// Windows: a copy whose folder it cannot write in (under Program Files, on a
// read-only share, in a guarded folder) keeps its settings in
// %LOCALAPPDATA%\Muro\muro.ini instead: written there, and read from there
// when that file exists (else from the current directory).
// FallbackIniPath is that file (empty elsewhere); UsesFallback tells whether
// this run uses it, found out by making a file beside the executable.
std::filesystem::path FallbackIniPath();
bool UsesFallback();
// The folder of that file; %LOCALAPPDATA%\Muro by default. An empty path
// puts back the default.
void SetFallbackDir(std::filesystem::path dir);
// Where LoadIni reads and SaveIni writes; empty when it is not known.
std::filesystem::path IniReadPath();
std::filesystem::path IniWritePath();
// $XDG_CONFIG_HOME/muro/muro.ini, by default ~/.config/muro/muro.ini; empty
// when there is no home folder. On Windows FallbackIniPath.
std::filesystem::path UserIniPath();
// Where the backups of the files the program overwrites are kept: the
// folder "backups" beside the settings file the program writes; for an
// installed program $XDG_DATA_HOME/muro/backups, by default
// ~/.local/share/muro/backups (on Windows beside its settings file too,
// %LOCALAPPDATA%\Muro\backups). Empty when it is not known.
std::filesystem::path BackupsDir();
// That folder as the store takes it: the user's folder `base` (taken as it
// is) and the program's own folders `below` it, which must be the user's.
struct BackupsPlace {
  std::filesystem::path base;
  std::filesystem::path below;
};
BackupsPlace BackupsPlaceOf();
// Why the last LoadIni or SaveIni did not use the settings' folder, when it
// was refused as not the user's own.
std::optional<common::FolderRefusal> IniRefusal();
// Puts the backups in `dir` instead, for tests; an empty path puts back the rule.
void SetBackupsDir(std::filesystem::path dir);
// The installation's bin folder; the configured one by default, empty for
// none. An empty path puts back the default.
void SetInstalledBinDir(std::filesystem::path bin_dir);
std::filesystem::path InstalledBinDir();

}  // namespace settings
