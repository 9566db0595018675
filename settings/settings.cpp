#include "settings/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "common/file.h"

namespace settings {

PathText szEqpName;
PathText szDirName;
std::array<PresetText, kPresets> MaxArr;
std::array<std::int16_t, kFlags> MaxTrue{};

namespace {

constexpr const char* kIniName = "muro.ini";
constexpr char kEndOfFile = 26;  // what an old editor leaves at the end of a text file

constexpr std::array<std::string_view, kPresets> kDefaultPresets{"599", "15", "255",
                                                                 "255", "8",  "5"};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDirectorySeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// The settings text with every CR dropped and nothing from the first byte 26.
std::string Clean(std::string_view contents) {
  contents = contents.substr(0, contents.find(kEndOfFile));
  std::string text;
  text.reserve(contents.size());
  for (char c : contents)
    if (c != '\r') text.push_back(c);
  return text;
}

// Reads the items of the settings text one after the other. Once the end of
// the text has been met, or a flag could not be read, it reads nothing more.
class IniReader {
 public:
  explicit IniReader(std::string_view text) : text_(text) {}

  // The characters up to the next line feed, which is consumed. Whatever
  // does not fit the field is dropped.
  std::string Line(std::size_t capacity) {
    if (stopped_) return {};
    const std::size_t end = text_.find('\n', pos_);
    std::string_view line = text_.substr(pos_, end - pos_);
    if (end == std::string_view::npos) {
      stopped_ = true;
      pos_ = text_.size();
    } else {
      pos_ = end + 1;
    }
    return std::string(line.substr(0, capacity));
  }

  // White space skipped, then the characters up to the next white space;
  // whatever does not fit the field is dropped.
  std::string Word(std::size_t capacity) {
    if (stopped_) return {};
    SkipSpace();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    if (pos_ == text_.size()) stopped_ = true;
    return std::string(text_.substr(start, std::min(pos_ - start, capacity)));
  }

  // White space skipped, then an optionally signed decimal number. Nothing
  // when there is none or it does not fit 16 bits; reading then stops.
  std::optional<std::int16_t> Flag() {
    if (stopped_) return std::nullopt;
    SkipSpace();
    const std::size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (pos_ == text_.size()) stopped_ = true;
    if (pos_ == digits) {
      stopped_ = true;
      return std::nullopt;
    }
    // from_chars takes no '+'; it refuses what does not fit 16 bits.
    const std::size_t from = text_[start] == '+' ? start + 1 : start;
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(text_.data() + from, text_.data() + pos_, value);
    if (error != std::errc() || end != text_.data() + pos_) {
      stopped_ = true;
      return std::nullopt;
    }
    return value;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ == text_.size()) stopped_ = true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool stopped_ = false;
};

// An override that an empty path takes back.
void Override(std::optional<std::filesystem::path>& slot, std::filesystem::path value) {
  if (value.empty())
    slot.reset();
  else
    slot = std::move(value);
}

std::optional<std::filesystem::path>& ExecutableOverride() {
  static std::optional<std::filesystem::path> executable;
  return executable;
}

std::optional<std::filesystem::path>& BinDirOverride() {
  static std::optional<std::filesystem::path> bin_dir;
  return bin_dir;
}

std::optional<std::filesystem::path>& FallbackDirOverride() {
  static std::optional<std::filesystem::path> fallback_dir;
  return fallback_dir;
}

std::optional<std::filesystem::path>& BackupsDirOverride() {
  static std::optional<std::filesystem::path> backups_dir;
  return backups_dir;
}

#ifndef _WIN32
// A variable that is set and not empty, else nothing.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::filesystem::path HomeDir() {
  if (const auto home = Environment("HOME")) return *home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

// The folders of `dir` that do not exist yet are made, readable by their
// owner only, as the XDG rules ask.
bool MakePrivateDirs(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path p = dir; !p.empty() && !std::filesystem::exists(p, error);
       p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!std::filesystem::create_directory(*it, error)) return false;
    std::filesystem::permissions(*it, std::filesystem::perms::owner_all, error);
  }
  return std::filesystem::is_directory(dir, error);
}
#endif

}  // namespace

void ParseIni(std::string_view contents) {
  const std::string text = Clean(contents);
  IniReader reader(text);
  // Converted before the cut: the field holds what fits of the path's UTF-8.
  szEqpName = common::PathTextFromSettingsFile(reader.Line(std::string::npos));
  szDirName = common::PathTextFromSettingsFile(reader.Line(std::string::npos));
  for (PresetText& preset : MaxArr) preset = reader.Word(PresetText::kCapacity);
  for (std::int16_t& flag : MaxTrue) {
    if (const auto value = reader.Flag()) flag = *value;
  }
}

std::string FormatIni() {
  std::string text;
  text.append(szEqpName.view()).append("\r\n");
  text.append(szDirName.view()).append("\r\n");
  for (const PresetText& preset : MaxArr) text.append(preset.view()).push_back(' ');
  for (std::int16_t flag : MaxTrue) text.append(std::to_string(flag)).push_back(' ');
  return text;
}

int LoadIni() {
  const std::filesystem::path source = IniReadPath();
  if (source.empty()) return 0;
  std::error_code error;
  if (std::filesystem::is_directory(source, error)) return 0;
  std::ifstream in(source, std::ios::binary);
  if (!in) return 0;
  const std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  ParseIni(contents);
  return 1;
}

std::filesystem::path SettingsPathFor(const std::filesystem::path& executable) {
  const std::string path = common::TextFromPath(executable);
  std::size_t cut = path.size();
  while (cut > 0 && !IsDirectorySeparator(path[cut - 1])) --cut;
  if (cut == 0) return {};
  return common::PathFromText(path.substr(0, cut) + kIniName);
}

void SetExecutablePath(std::filesystem::path executable) {
  Override(ExecutableOverride(), std::move(executable));
}

std::filesystem::path ExecutablePath() {
  return ExecutableOverride() ? *ExecutableOverride() : common::ExecutableFile();
}

void SetInstalledBinDir(std::filesystem::path bin_dir) {
  Override(BinDirOverride(), std::move(bin_dir));
}

std::filesystem::path InstalledBinDir() {
  if (BinDirOverride()) return *BinDirOverride();
#if defined(_WIN32)
  // Where the per-user installer puts the program.
  const std::filesystem::path local = common::LocalAppDataDir();
  if (local.empty()) return {};
  return local / "Programs" / "Muro";
#elif defined(MURO_INSTALL_BINDIR)
  return MURO_INSTALL_BINDIR;
#else
  return {};
#endif
}

bool RunsInstalled() {
  const std::filesystem::path bin_dir = InstalledBinDir();
  const std::filesystem::path executable = ExecutablePath();
  if (bin_dir.empty() || !executable.has_parent_path()) return false;
  // The same folder however it is spelt (/bin and /usr/bin on a merged /usr;
  // on Windows in any case, or by its short name).
  std::error_code error;
  return std::filesystem::equivalent(executable.parent_path(), bin_dir, error);
}

std::filesystem::path UserIniPath() {
#ifdef _WIN32
  return FallbackIniPath();
#else
  // A relative XDG_CONFIG_HOME is to be ignored.
  std::filesystem::path config;
  if (const auto value = Environment("XDG_CONFIG_HOME"); value && value->front() == '/') {
    config = *value;
  } else {
    const std::filesystem::path home = HomeDir();
    if (home.empty()) return {};
    config = home / ".config";
  }
  return config / "muro" / kIniName;
#endif
}

void SetBackupsDir(std::filesystem::path dir) { Override(BackupsDirOverride(), std::move(dir)); }

std::filesystem::path BackupsDir() {
  if (BackupsDirOverride()) return *BackupsDirOverride();
#ifndef _WIN32
  if (RunsInstalled()) {
    // Data, not configuration: the XDG data folder, whose relative values
    // are to be ignored as well.
    std::filesystem::path data;
    if (const auto value = Environment("XDG_DATA_HOME"); value && value->front() == '/') {
      data = *value;
    } else {
      const std::filesystem::path home = HomeDir();
      if (home.empty()) return {};
      data = home / ".local" / "share";
    }
    return data / "muro" / "backups";
  }
#endif
  const std::filesystem::path ini = IniWritePath();
  if (!ini.has_parent_path()) return {};
  return ini.parent_path() / "backups";
}

std::string BackupRoot() { return common::TextFromPath(BackupsDir()); }

void SetFallbackDir(std::filesystem::path dir) { Override(FallbackDirOverride(), std::move(dir)); }

std::filesystem::path FallbackIniPath() {
#ifdef _WIN32
  if (FallbackDirOverride()) return *FallbackDirOverride() / kIniName;
  const std::filesystem::path local = common::LocalAppDataDir();
  if (local.empty()) return {};
  return local / "Muro" / kIniName;
#else
  return {};
#endif
}

bool UsesFallback() {
#ifdef _WIN32
  if (FallbackIniPath().empty()) return false;
  const std::filesystem::path beside = SettingsPathFor(ExecutablePath());
  return beside.empty() || !common::CanCreateFileIn(beside.parent_path());
#else
  return false;
#endif
}

std::filesystem::path IniReadPath() {
  if (RunsInstalled()) return UserIniPath();
  if (UsesFallback()) {
    std::error_code error;
    if (std::filesystem::exists(FallbackIniPath(), error)) return FallbackIniPath();
  }
  return kIniName;
}

std::filesystem::path IniWritePath() {
  if (RunsInstalled()) return UserIniPath();
  return UsesFallback() ? FallbackIniPath() : SettingsPathFor(ExecutablePath());
}

int SaveIni() {
  const std::filesystem::path target = IniWritePath();
  if (target.empty()) return 0;
#ifdef _WIN32
  if (target == FallbackIniPath()) {  // its folder may not exist yet
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
  }
#else
  if (RunsInstalled() && !MakePrivateDirs(target.parent_path())) return 0;
#endif
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  const std::string text = FormatIni();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A full disk shows only when the buffer goes out.
  out.close();
  return out.fail() ? 0 : 1;
}

void DefMax() {
  for (std::size_t i = 0; i < MaxArr.size(); ++i) {
    MaxArr[i] = kDefaultPresets[i];
    MaxTrue[i] = 1;
  }
}

}  // namespace settings
