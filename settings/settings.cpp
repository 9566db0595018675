#include "settings/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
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
// Far more than any settings file holds; a device or a huge file is not read.
constexpr std::uint64_t kMaxIniSize = 1u << 20;

std::optional<common::FolderRefusal> ini_refusal;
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

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else `fallback` under the home folder.
std::filesystem::path XdgDir(const char* variable, const std::filesystem::path& fallback) {
  if (const auto value = Environment(variable); value && value->front() == '/') return *value;
  const std::filesystem::path home = HomeDir();
  if (home.empty()) return {};
  return home / fallback;
}

// The installed program's settings file in its own folder "muro" of the
// configuration folder, which must be the user's (a link of the user's
// own is followed), opened with the mode; the folder is made for writing.
std::FILE* OpenUserIni(const char* mode, bool create) {
  const std::filesystem::path config = XdgDir("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return nullptr;
  common::OpenedFolder opened = common::OpenOwnFolder(common::TextFromPath(config), "muro", create);
  if (!opened.folder.IsOpen()) {
    if (opened.refused && opened.refused->not_own) ini_refusal = opened.refused;
    return nullptr;
  }
  return opened.folder.OpenFollowingOwnLink(kIniName, mode);
}
#endif

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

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
  ini_refusal.reset();
  const std::filesystem::path source = IniReadPath();
  if (source.empty()) return 0;
#ifndef _WIN32
  const std::unique_ptr<std::FILE, FileCloser> file(
      RunsInstalled() ? OpenUserIni("rb", false)
                      : common::OpenFile(common::TextFromPath(source).c_str(), "rb"));
#else
  const std::unique_ptr<std::FILE, FileCloser> file(
      common::OpenFile(common::TextFromPath(source).c_str(), "rb"));
#endif
  if (!file) return 0;
  const common::ReadResult read = common::ReadWhole(file.get(), kMaxIniSize);
  if (read.failure) return 0;
  ParseIni(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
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
  const std::filesystem::path config = XdgDir("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  return config / "muro" / kIniName;
#endif
}

void SetBackupsDir(std::filesystem::path dir) { Override(BackupsDirOverride(), std::move(dir)); }

BackupsPlace BackupsPlaceOf() {
  if (BackupsDirOverride()) {
    const std::filesystem::path& dir = *BackupsDirOverride();
    return {dir.parent_path(), dir.filename()};
  }
#ifndef _WIN32
  if (RunsInstalled()) {
    // Data, not configuration: the XDG data folder.
    const std::filesystem::path data = XdgDir("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
    if (data.empty()) return {};
    return {data, std::filesystem::path("muro") / "backups"};
  }
#endif
  const std::filesystem::path ini = IniWritePath();
  if (!ini.has_parent_path()) return {};
  return {ini.parent_path(), "backups"};
}

std::filesystem::path BackupsDir() {
  const BackupsPlace place = BackupsPlaceOf();
  if (place.base.empty()) return {};
  return place.base / place.below;
}

std::optional<common::FolderRefusal> IniRefusal() { return ini_refusal; }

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
  // What the last run wrote, wherever this one was started from; the current
  // folder's only while there is none.
  const std::filesystem::path own = IniWritePath();
  std::error_code error;
  if (!own.empty() && std::filesystem::is_regular_file(own, error)) return own;
  return kIniName;
}

std::filesystem::path IniWritePath() {
  if (RunsInstalled()) return UserIniPath();
  return UsesFallback() ? FallbackIniPath() : SettingsPathFor(ExecutablePath());
}

int SaveIni() {
  ini_refusal.reset();
  const std::filesystem::path target = IniWritePath();
  if (target.empty()) return 0;
#ifdef _WIN32
  if (target == FallbackIniPath()) {  // its folder may not exist yet
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
  }
  std::FILE* file = common::OpenFile(common::TextFromPath(target).c_str(), "wb");
#else
  std::FILE* file = RunsInstalled() ? OpenUserIni("wb", true)
                                    : common::OpenFile(common::TextFromPath(target).c_str(), "wb");
#endif
  if (file == nullptr) return 0;
  const std::string text = FormatIni();
  const bool written = common::WriteAll(file, text.data(), text.size());
  // A full disk shows only when the buffer goes out.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 1 : 0;
}

void DefMax() {
  for (std::size_t i = 0; i < MaxArr.size(); ++i) {
    MaxArr[i] = kDefaultPresets[i];
    MaxTrue[i] = 1;
  }
}

}  // namespace settings
