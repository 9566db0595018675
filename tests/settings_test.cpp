/*
 * Checks how the program's settings are turned into muro.ini and back, and in which folder that
 * file is read and written. The state under test is global: the tests set and read szEqpName,
 * szDirName, MaxArr and MaxTrue directly, and loading, parsing, formatting and saving work on
 * those same values. The fixtures therefore set the globals, the current directory and the
 * executable's path before a test starts. Round-trip tests save, overwrite the globals through
 * FillSettings and load again, so a value can match only if it came from the file. Tests of
 * installed copies and unwritable folders are compiled for one platform, since the rules differ
 * there.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Presets = std::array<std::string, settings::kPresets>;
using Flags = std::array<std::int16_t, settings::kFlags>;

constexpr std::int16_t K = 9;  // a flag value that reading must keep
const Presets kDefaultPresets{"599", "15", "255", "255", "8", "5"};
const Presets kNoPresets{};
// Six flags that DefMax sets, then the unmoved flag, which it leaves alone; that one is 0 here
// because SetUp fills MaxTrue with 0.
const Flags kFirstRunFlags{1, 1, 1, 1, 1, 1, 0};
const Flags kKeptFlags{K, K, K, K, K, K, K};

// Two path lines end in CR LF; the presets and flags share the third, each followed by a blank,
// the last one too. The length is 27 + 14 + 33 = 74 bytes, the size the first-run test expects.
const std::string kFirstRunFile =
    "c:\\game\\data\\panzequp.eqp\r\nc:\\game\\data\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ";

// Binary mode keeps CR LF as two bytes on Windows, which the byte-for-byte comparisons need. A
// file that cannot be opened gives an empty string, so tests that care about its absence ask
// fs::exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies the presets into plain strings, so that one EXPECT_EQ compares all of them and prints
// both arrays on a mismatch.
Presets CurrentPresets() {
  Presets presets;
  for (std::size_t i = 0; i < presets.size(); ++i) presets[i] = settings::MaxArr[i].str();
  return presets;
}

// Every value set to something that reading must replace or keep visibly.
void FillSettings() {
  settings::szEqpName = "old path";
  settings::szDirName = "old dir";
  for (auto& preset : settings::MaxArr) preset = "old";
  // No file in these tests holds 9 as a flag of its own, so a 9 found after reading means that the
  // flag was not written.
  settings::MaxTrue = kKeptFlags;
}

// Each test runs in a directory of its own, made current, with the
// executable said to lie in it; everything is put back afterwards.
class Settings : public ::testing::Test {
 protected:
  // The globals outlive a test, because the tests of one process share them; without the clearing,
  // a result would depend on which test ran before. The executable is only a path here and no such
  // file is made.
  void SetUp() override {
    // Must be taken before the next line changes the current directory, or TearDown would return
    // to the temporary one.
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    settings::SetExecutablePath(dir_ / "muro");
    settings::SetFallbackDir(dir_ / "local" / "Muro");  // never the user's own
    settings::szEqpName.clear();
    settings::szDirName.clear();
    for (auto& preset : settings::MaxArr) preset.clear();
    settings::MaxTrue.fill(0);
  }
  // Leaves the temporary directory before dir_ is destroyed, which happens after TearDown; Windows
  // refuses to remove a directory that is some process's current one. An empty executable path
  // brings back the default, the running program.
  void TearDown() override {
    fs::current_path(previous_);
    settings::SetExecutablePath({});
    settings::SetFallbackDir({});
  }

  TempDir dir_;
  fs::path previous_;
};

#ifndef _WIN32  // an installed program's rule is Linux's

// An installed program: its executable in the installation's bin folder
// ("bin", or a link to it), the user's configuration in "config".
class InstalledSettings : public Settings {
 protected:
  // The base goes first, since it sets the current directory and executable path that are replaced
  // here. "work" is kept apart from "bin" and "config" so that a file shows by its place which
  // rule chose it. The "config" folder is not made: creating it is part of what saving has to do.
  void SetUp() override {
    Settings::SetUp();
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "work");
    fs::current_path(dir_ / "work");
    settings::SetInstalledBinDir(dir_ / "bin");
    settings::SetExecutablePath(dir_ / "bin" / "muro");
    setenv("XDG_CONFIG_HOME", config().c_str(), 1);
  }
  // Undoes this class's changes before the base undoes its own. The installed folder must be
  // cleared here because Settings::TearDown does not do it.
  void TearDown() override {
    settings::SetInstalledBinDir({});
    Restore("XDG_CONFIG_HOME", xdg_config_home_);
    Restore("XDG_DATA_HOME", xdg_data_home_);
    Restore("HOME", home_);
    Settings::TearDown();
  }

  // Copies the text, since a later setenv may invalidate the pointer that getenv returned. An
  // unset variable gives nullopt and an empty one gives "", a difference the XDG rules test
  // depends on.
  static std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // Sets the variable, or removes it for nullopt. The tests also use it to bring about the "not
  // set" cases, not just to put old values back.
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  // These initialisers run when the fixture is constructed, before SetUp changes XDG_CONFIG_HOME,
  // so they hold the values from outside the test. A new variable changed by a test needs a member
  // here and a Restore in TearDown.
  std::optional<std::string> xdg_config_home_ = Variable("XDG_CONFIG_HOME");
  std::optional<std::string> xdg_data_home_ = Variable("XDG_DATA_HOME");
  std::optional<std::string> home_ = Variable("HOME");
  fs::path config() const { return dir_ / "config"; }
  fs::path user_ini() const { return config() / "muro" / "muro.ini"; }
};

// The file in "work" is a decoy: an installed program must neither read it when the user has no
// settings yet, nor change it when saving.
TEST_F(InstalledSettings, AreWrittenInTheUsersConfigurationAndReadThereAtTheNextStart) {
  WriteFile(dir_ / "work" / "muro.ini", "not this one\r\n");
  ASSERT_TRUE(settings::RunsInstalled());
  EXPECT_EQ(settings::IniReadPath(), user_ini());
  EXPECT_EQ(settings::IniWritePath(), user_ini());
  EXPECT_EQ(settings::LoadIni(), 0) << "no settings yet: a first run";

  settings::szEqpName = "/data/panzequp.eqp";
  settings::szDirName = "/data";
  settings::DefMax();
  EXPECT_EQ(settings::SaveIni(), 1);
  EXPECT_EQ(ReadFile(user_ini()), "/data/panzequp.eqp\r\n/data\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ");
  // The folders made for it are the user's own.
  for (const fs::path& made : {config(), config() / "muro"})
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  EXPECT_FALSE(fs::exists(dir_ / "bin" / "muro.ini"));
  EXPECT_EQ(ReadFile(dir_ / "work" / "muro.ini"), "not this one\r\n");

  // Overwrites what is still in memory from before the save; otherwise the checks below would pass
  // even if LoadIni read nothing.
  FillSettings();
  ASSERT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "/data/panzequp.eqp");
  EXPECT_EQ(settings::szDirName, "/data");
  EXPECT_EQ(CurrentPresets(), kDefaultPresets);
}

// The folder is compared by what it leads to, not by its text. First the installed folder is a
// link to the executable's, then the executable's path also goes through that link and "..". The
// executable file itself does not exist in either case.
TEST_F(InstalledSettings, TheBinFolderIsRecognisedHoweverItIsSpelt) {
  fs::create_directory_symlink(dir_ / "bin", dir_ / "usr-bin");
  settings::SetInstalledBinDir(dir_ / "usr-bin");
  EXPECT_TRUE(settings::RunsInstalled());
  settings::SetExecutablePath(dir_ / "usr-bin" / ".." / "bin" / "muro");
  EXPECT_TRUE(settings::RunsInstalled());
}

// A folder merely called "bin" does not make an installed program; it must be the installed one.
// With no file beside the executable, reading falls back to the relative "muro.ini" of the current
// directory, while writing already points beside the executable.
TEST_F(InstalledSettings, AnywhereElseTheProgramKeepsItsSettingsBesideItself) {
  fs::create_directories(dir_ / "unpacked" / "bin");
  for (const fs::path& executable : {dir_ / "unpacked" / "bin" / "muro", dir_ / "muro"}) {
    SCOPED_TRACE(executable);
    settings::SetExecutablePath(executable);
    EXPECT_FALSE(settings::RunsInstalled());
    EXPECT_EQ(settings::IniReadPath(), fs::path("muro.ini"));
    EXPECT_EQ(settings::IniWritePath(), executable.parent_path() / "muro.ini");
  }
  // Set again because the loop ended on the other executable, the one directly in dir_.
  settings::SetExecutablePath(dir_ / "unpacked" / "bin" / "muro");
  EXPECT_EQ(settings::SaveIni(), 1);
  EXPECT_TRUE(fs::exists(dir_ / "unpacked" / "bin" / "muro.ini"));
  EXPECT_FALSE(fs::exists(config()));
}

TEST_F(InstalledSettings, TheConfigurationFolderFollowsTheXdgRules) {
  setenv("HOME", (dir_ / "home").c_str(), 1);
  // An unset, empty or relative XDG_CONFIG_HOME falls back to .config under HOME; an absolute one
  // is used as it is. With "/etc/xdg-user" the result is "/etc/xdg-user/muro/muro.ini". Just the
  // computed path is compared, so none of these folders has to exist.
  const struct {
    const char* xdg_config_home;  // null: not set
    fs::path expected;
  } cases[] = {
      {nullptr, dir_ / "home" / ".config" / "muro" / "muro.ini"},
      {"", dir_ / "home" / ".config" / "muro" / "muro.ini"},
      {"relative/config", dir_ / "home" / ".config" / "muro" / "muro.ini"},
      {"/etc/xdg-user", fs::path("/etc/xdg-user/muro/muro.ini")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg_config_home ? c.xdg_config_home : "(not set)");
    Restore("XDG_CONFIG_HOME",
            c.xdg_config_home ? std::optional<std::string>(c.xdg_config_home) : std::nullopt);
    EXPECT_EQ(settings::UserIniPath(), c.expected);
  }
}

TEST_F(InstalledSettings, BackupsLieBesideTheSettingsOrInTheUsersDataFolder) {
  setenv("HOME", (dir_ / "home").c_str(), 1);
  fs::create_directories(dir_ / "bin");
  // The executable decides first: in "bin" the program counts as installed and XDG_DATA_HOME
  // applies, with .local/share under HOME when it is unset or relative. Run from "unpacked", the
  // absolute "/srv/data" is ignored and the backups lie beside the program. A bare "muro" has no
  // folder, so the result is an empty path.
  const struct {
    fs::path executable;
    const char* xdg_data_home;  // null: not set
    fs::path expected;
  } cases[] = {
      {dir_ / "bin" / "muro", nullptr, dir_ / "home" / ".local" / "share" / "muro" / "backups"},
      {dir_ / "bin" / "muro", "relative", dir_ / "home" / ".local" / "share" / "muro" / "backups"},
      {dir_ / "bin" / "muro", "/srv/data", fs::path("/srv/data/muro/backups")},
      {dir_ / "unpacked" / "muro", "/srv/data", dir_ / "unpacked" / "backups"},
      {"muro", nullptr, fs::path()},  // the executable's folder is not known
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable.string() + " " + (c.xdg_data_home ? c.xdg_data_home : "(not set)"));
    Restore("XDG_DATA_HOME",
            c.xdg_data_home ? std::optional<std::string>(c.xdg_data_home) : std::nullopt);
    settings::SetExecutablePath(c.executable);
    EXPECT_EQ(settings::BackupsDir(), c.expected);
  }
}

TEST_F(InstalledSettings, AFailedWriteIsReported) {
  settings::szEqpName = "p";
  // An ordinary file where the configuration folder should be, so "muro" cannot be created beneath
  // it.
  WriteFile(dir_ / "a-file", "");
  fs::create_directories(dir_ / "elsewhere" / "muro.ini");
  fs::create_directories(dir_ / "full");
  // Opening /dev/full succeeds and writing to it fails with "no space left". Buffered output may
  // meet that error only when it is flushed, so SaveIni has to look at the outcome after its last
  // byte as well.
  fs::create_symlink("/dev/full", dir_ / "full" / "muro.ini");
  // Only the first case runs as installed and uses the configuration folder; the others write
  // beside their executable and fail there, or have no folder to write in.
  const struct {
    const char* what;
    fs::path executable;
    fs::path xdg_config_home;
  } cases[] = {
      {"the configuration folder cannot be made", dir_ / "bin" / "muro", dir_ / "a-file"},
      {"muro.ini is a directory", dir_ / "elsewhere" / "muro", config()},
      {"the disk is full", dir_ / "full" / "muro", config()},
      {"the executable's folder is not known", "muro", config()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings::SetExecutablePath(c.executable);
    setenv("XDG_CONFIG_HOME", c.xdg_config_home.c_str(), 1);
    EXPECT_EQ(settings::SaveIni(), 0);
  }
}

TEST_F(InstalledSettings, AFolderThatIsNotTheUsersOwnIsNeitherReadNorWrittenThrough) {
  // Another user's plant: "muro" a link to a folder where muro.ini leads to
  // a file of ours.
  const fs::path mine = dir_ / "mine.txt";
  WriteFile(mine, "my own first line\n");
  fs::create_directories(dir_ / "planted");
  fs::create_symlink(mine, dir_ / "planted" / "muro.ini");
  fs::create_directories(config());
  // Here the folder itself is a link. Both loading and saving must stop at it: following it would
  // read the first line of mine.txt as a path, or overwrite that file.
  fs::create_directory_symlink(dir_ / "planted", config() / "muro");
  settings::szEqpName = "/data/panzequp.eqp";
  EXPECT_EQ(settings::LoadIni(), 0);
  EXPECT_EQ(settings::szEqpName, "/data/panzequp.eqp");
  EXPECT_EQ(settings::SaveIni(), 0);
  EXPECT_EQ(ReadFile(mine), "my own first line\n");
  // An ASSERT, because the next lines dereference the result. The refusal names the folder, not
  // the file, and gives a reason that the start-up messages show.
  ASSERT_TRUE(settings::IniRefusal());
  EXPECT_EQ(settings::IniRefusal()->folder, (config() / "muro").string());
  EXPECT_EQ(settings::IniRefusal()->why, "it is a link");

  // A folder others may write in is refused the same way.
  fs::remove(config() / "muro");
  // fs::remove took away the link alone, so a real folder can now be made under the same name.
  fs::create_directories(config() / "muro");
  // Set explicitly after the folder is made, because the process's umask would otherwise strip the
  // write permission for others that this case needs.
  fs::permissions(config() / "muro", fs::perms::all);
  EXPECT_EQ(settings::SaveIni(), 0);
  EXPECT_FALSE(fs::exists(user_ini()));
  ASSERT_TRUE(settings::IniRefusal());
  EXPECT_EQ(settings::IniRefusal()->why, "others may write in it");
}

// The counterpart of the refusal test: a link is accepted when it is muro.ini itself and the
// folder around it is the user's own.
TEST_F(InstalledSettings, ASettingsFileLinkedFromADotfilesFolderIsReadAndWrittenThere) {
  fs::create_directories(dir_ / "dotfiles");
  fs::create_directories(config() / "muro");
  // Owner-only permissions keep the result independent of the umask; a folder others may write in
  // would be refused.
  fs::permissions(config() / "muro", fs::perms::owner_all);
  WriteFile(dir_ / "dotfiles" / "muro.ini", kFirstRunFile);
  fs::create_symlink(dir_ / "dotfiles" / "muro.ini", user_ini());
  ASSERT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "c:\\game\\data\\panzequp.eqp");
  settings::szEqpName = "/data/other.eqp";
  EXPECT_EQ(settings::SaveIni(), 1);
  // Saving has to write through the link. Replacing muro.ini by a new file would break the link
  // and leave the dotfiles copy at its old contents.
  EXPECT_TRUE(fs::is_symlink(user_ini()));
  EXPECT_TRUE(ReadFile(dir_ / "dotfiles" / "muro.ini").starts_with("/data/other.eqp\r\n"));
  EXPECT_FALSE(settings::IniRefusal());
}

#endif  // _WIN32

#ifndef _WIN32
// A FIFO would block a read for ever and a device never ends: neither is
// read, and the program goes on as without settings.
TEST_F(Settings, OnlyARegularFileIsRead) {
  // An ASSERT, because without the FIFO LoadIni would return 0 for a missing file and the check
  // would prove nothing.
  ASSERT_EQ(::mkfifo("muro.ini", 0600), 0);
  EXPECT_EQ(settings::LoadIni(), 0);
  fs::remove("muro.ini");
  fs::create_symlink("/dev/zero", "muro.ini");
  EXPECT_EQ(settings::LoadIni(), 0);
  fs::remove("muro.ini");
  // Far longer than any settings file: not read either.
  WriteFile("muro.ini", "x\r\n");
  // Grows the file to 2 MiB with zero bytes. Its first line is still a good one, so the size alone
  // is what makes LoadIni return 0.
  fs::resize_file("muro.ini", 2u << 20);
  EXPECT_EQ(settings::LoadIni(), 0);
}
#endif

// FormatIni and SaveIni are checked against the same text, so neither the layout nor the write,
// such as a newline translation, can change a byte unnoticed.
TEST_F(Settings, FirstRunSettingsAreWrittenByteForByteAndReadBack) {
  settings::szEqpName = "c:\\game\\data\\panzequp.eqp";
  settings::szDirName = "c:\\game\\data";
  settings::DefMax();
  EXPECT_EQ(settings::FormatIni(), kFirstRunFile);

  settings::SaveIni();
  const std::string written = ReadFile(dir_ / "muro.ini");
  EXPECT_EQ(written.size(), 74u);
  EXPECT_EQ(written, kFirstRunFile);

  FillSettings();
  ASSERT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "c:\\game\\data\\panzequp.eqp");
  EXPECT_EQ(settings::szDirName, "c:\\game\\data");
  EXPECT_EQ(CurrentPresets(), kDefaultPresets);
  EXPECT_EQ(settings::MaxTrue, kFirstRunFlags);
}

// Counts letters, not bytes: the letter may be a UTF-8 sequence, so Repeated("\xC3\xA9", 2) is
// four bytes long.
std::string Repeated(std::string_view letter, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += letter;
  return text;
}

TEST_F(Settings, APathOf79CharactersIsWrittenAndReadBackUnchanged) {
  // The second holds 79 characters in 154 bytes.
  for (const std::string_view letter : {"p", "\xC3\xA9"}) {
    SCOPED_TRACE(letter);
    // 3 characters for "c:\", 72 letters and 4 for ".eqp" make 79, the longest path that reading
    // keeps whole.
    const std::string path = "c:\\" + Repeated(letter, 72) + ".eqp";
    settings::szEqpName = path;
    settings::szDirName = path;
    settings::DefMax();
    settings::SaveIni();
    FillSettings();
    ASSERT_EQ(settings::LoadIni(), 1);
    EXPECT_EQ(settings::szEqpName, path);
    EXPECT_EQ(settings::szDirName, path);
    EXPECT_EQ(CurrentPresets(), kDefaultPresets);
  }
}

// One input for ParseIni and the four results expected from it. In flags, K stands where the old
// value must survive.
struct ReadCase {
  const char* what;
  std::string contents;
  std::string eqp;
  std::string dir;
  Presets presets;
  Flags flags;
};

// Items that are missing are treated differently by kind. Path lines and presets are replaced by
// empty text, while flags keep their old values. The first flag that is missing, not a number or
// outside 16 bits also ends the reading of flags: "1 0 abc 1 1 1 1" sets two and leaves five,
// though numbers follow.
TEST_F(Settings, ReadingTakesEachItemByItsRule) {
  const std::string long_line(100, 'a');
  const std::string cut_line(79, 'a');
  // One slash, 77 two-byte letters and one three-byte letter: 79 characters in 158 bytes. A limit
  // counted in bytes would cut it.
  const std::string accented_79 = "/" + Repeated("\xC3\xA9", 77) + "\xE2\x82\xAC";  // é and €
  // One letter more, which reading must drop whole to arrive at accented_79 again.
  const std::string accented_80 = accented_79 + "\xC3\xA9";
  const std::string rest = "599 15 255 255 8 5 1 1 1 1 1 1 0 ";
  // Carriage returns vanish wherever they stand, so "5\r99" reads as 599. Byte 26 ends the input,
  // so "2\x1a55" leaves the preset "2" and nothing after it. A preset keeps 9 characters and the
  // rest of its word is skipped: "1234567890123 15" gives "123456789" and then "15". The literal
  // after \x1a is split in two because a hex escape would otherwise take the digits 55 as its own.
  const ReadCase cases[] = {
      {"the file the program writes", kFirstRunFile, "c:\\game\\data\\panzequp.eqp",
       "c:\\game\\data", kDefaultPresets, kFirstRunFlags},
      {"only line 1, without a line end", "c:\\game\\data\\panzequp.eqp",
       "c:\\game\\data\\panzequp.eqp", "", kNoPresets, kKeptFlags},
      {"line 1 with its line end and nothing more", "p.eqp\r\n", "p.eqp", "", kNoPresets,
       kKeptFlags},
      {"an empty line 2", "p.eqp\r\n\r\n" + rest, "p.eqp", "", kDefaultPresets, kFirstRunFlags},
      {"line 3 over several lines, with tabs and runs of blanks",
       "p.eqp\r\nd\r\n599\n15\t255   255\r\n8\t\t5\n1 1\v1\f1 1\n\n1\n  0", "p.eqp", "d",
       kDefaultPresets, kFirstRunFlags},
      {"LF line ends alone", "p.eqp\nd\n" + rest, "p.eqp", "d", kDefaultPresets,
       kFirstRunFlags},
      {"carriage returns anywhere", "c:\\ga\rme\r\nd\r\r\n5\r99 15 255 255 8 5 1 1 1 1 1 1 0\r",
       "c:\\game", "d", kDefaultPresets, kFirstRunFlags},
      {"byte 26 ends the file", "p.eqp\r\nd\x1a\r\n" + rest, "p.eqp", "d", kNoPresets,
       kKeptFlags},
      {"byte 26 within line 3", "p.eqp\r\nd\r\n599 15 2\x1a" "55 255 8 5 1 1 1 1 1 1 0 ",
       "p.eqp", "d", {"599", "15", "2", "", "", ""}, kKeptFlags},
      {"the end of the file within the presets", "p\r\nd\r\n599 15", "p", "d",
       {"599", "15", "", "", "", ""}, kKeptFlags},
      {"the end of the file within the flags", "p\r\nd\r\n599 15 255 255 8 5 1 0 1", "p", "d",
       kDefaultPresets, {1, 0, 1, K, K, K, K}},
      {"a flag written as abc", "p\r\nd\r\n599 15 255 255 8 5 1 0 abc 1 1 1 1 ", "p", "d",
       kDefaultPresets, {1, 0, K, K, K, K, K}},
      {"a sign without digits", "p\r\nd\r\n599 15 255 255 8 5 1 - 1 1 1 1 1 ", "p", "d",
       kDefaultPresets, {1, K, K, K, K, K, K}},
      {"signed flags at the ends of 16 bits",
       "p\r\nd\r\n599 15 255 255 8 5 -1 +1 -32768 32767 007 0 -0 ", "p", "d", kDefaultPresets,
       {-1, 1, -32768, 32767, 7, 0, 0}},
      {"a flag of 40000", "p\r\nd\r\n599 15 255 255 8 5 1 1 40000 1 1 1 1 ", "p", "d",
       kDefaultPresets, {1, 1, K, K, K, K, K}},
      {"a flag of -32769", "p\r\nd\r\n599 15 255 255 8 5 -32769 1 1 1 1 1 1 ", "p", "d",
       kDefaultPresets, kKeptFlags},
      {"a flag of thirty digits",
       "p\r\nd\r\n599 15 255 255 8 5 1 1 1 1 1 " + std::string(30, '9') + " 1 ", "p", "d",
       kDefaultPresets, {1, 1, 1, 1, 1, K, K}},
      {"a line 1 of 100 characters", long_line + "\r\nd\r\n" + rest, cut_line, "d",
       kDefaultPresets, kFirstRunFlags},
      {"a line 2 of 100 characters", "p\r\n" + long_line + "\r\n" + rest, "p", cut_line,
       kDefaultPresets, kFirstRunFlags},
      {"paths of 79 letters in UTF-8, then 80", accented_79 + "\r\n" + accented_80 + "\r\n" + rest,
       accented_79, accented_79, kDefaultPresets, kFirstRunFlags},
      {"a preset of 13 characters", "p\r\nd\r\n1234567890123 15 255 255 8 5 1 1 1 1 1 1 0 ",
       "p", "d", {"123456789", "15", "255", "255", "8", "5"}, kFirstRunFlags},
      {"paths in UTF-8", "C:\\G\xC3\xA9n\xC3\xA9ral\\p.eqp\r\nC:\\G\xC3\xA9n\xC3\xA9ral\r\n" + rest,
       "C:\\G\xC3\xA9n\xC3\xA9ral\\p.eqp", "C:\\G\xC3\xA9n\xC3\xA9ral", kDefaultPresets,
       kFirstRunFlags},
#ifdef _WIN32
      // As Notepad's "ANSI" saves it (the test prefix's code page is 1252).
      {"paths in Windows-1252", "C:\\G\xE9n\xE9ral\\p.eqp\r\nC:\\G\xE9n\xE9ral\r\n" + rest,
       "C:\\G\xC3\xA9n\xC3\xA9ral\\p.eqp", "C:\\G\xC3\xA9n\xC3\xA9ral", kDefaultPresets,
       kFirstRunFlags},
#else
      // A byte of no UTF-8 letter is a character of its own.
      {"a line 1 of 80 bytes that are not UTF-8", std::string(80, '\xE9') + "\r\nd\r\n" + rest,
       std::string(79, '\xE9'), "d", kDefaultPresets, kFirstRunFlags},
      {"paths that are not UTF-8 kept as bytes", "/g\xE9n\xE9ral/p.eqp\r\n/g\xE9n\xE9ral\r\n" + rest,
       "/g\xE9n\xE9ral/p.eqp", "/g\xE9n\xE9ral", kDefaultPresets, kFirstRunFlags},
#endif
      {"an empty file", "", "", "", kNoPresets, kKeptFlags},
      {"line ends alone", "\r\n\r\n", "", "", kNoPresets, kKeptFlags},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed in each round: the values left by the previous case would otherwise hide an item that
    // was not replaced, or pass for one that was kept.
    FillSettings();
    settings::ParseIni(c.contents);
    EXPECT_EQ(settings::szEqpName, c.eqp);
    EXPECT_EQ(settings::szDirName, c.dir);
    EXPECT_EQ(CurrentPresets(), c.presets);
    EXPECT_EQ(settings::MaxTrue, c.flags);
  }
}

TEST_F(Settings, LoadingReadsTheFileOfTheCurrentDirectory) {
  WriteFile(dir_ / "muro.ini", "p.eqp\nd\n1 2 3 4 5 6 0 1 0 1 0 1 1 ");
  FillSettings();
  EXPECT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "p.eqp");
  EXPECT_EQ(settings::szDirName, "d");
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(CurrentPresets(), (Presets{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(settings::MaxTrue, (Flags{0, 1, 0, 1, 0, 1, 1}));
}

// Existing and being empty differs from being missing: LoadIni returns 1 and clears paths and
// presets, where a missing file returns 0 and changes nothing.
TEST_F(Settings, AnEmptyFileStillCountsAsRead) {
  WriteFile(dir_ / "muro.ini", "");
  FillSettings();
  EXPECT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "");
  EXPECT_EQ(CurrentPresets(), kNoPresets);
  EXPECT_EQ(settings::MaxTrue, kKeptFlags);
}

TEST_F(Settings, WithoutASettingsFileNothingChanges) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "muro.ini is a directory" : "there is no muro.ini");
    // The rounds share one directory, so the case without a file must come first.
    if (directory) fs::create_directory(dir_ / "muro.ini");
    FillSettings();
    EXPECT_EQ(settings::LoadIni(), 0);
    EXPECT_EQ(settings::szEqpName, "old path");
    EXPECT_EQ(settings::szDirName, "old dir");
    EXPECT_EQ(CurrentPresets(), (Presets{"old", "old", "old", "old", "old", "old"}));
    EXPECT_EQ(settings::MaxTrue, kKeptFlags);
  }
}

// Started from any folder, the program reads what it wrote beside itself;
// the current folder's file counts only while there is none there.
TEST_F(Settings, SettingsAreReadWhereTheyAreWrittenElseInTheCurrentFolder) {
  fs::create_directories(dir_ / "bin");
  fs::create_directories(dir_ / "work");
  fs::current_path(dir_ / "work");
  settings::SetExecutablePath(dir_ / "bin" / "muro-editor");
  const std::string here = "here.eqp\r\nhere\r\n1 2 3 4 5 6 1 1 1 1 1 1 1 ";
  WriteFile(dir_ / "work" / "muro.ini", here);

  // Nothing lies beside the executable yet, so the relative name in "work" is chosen. The save
  // below creates the file in "bin", and from then on the same call returns that one.
  EXPECT_EQ(settings::IniReadPath(), fs::path("muro.ini"));
  ASSERT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "here.eqp");
  settings::szEqpName = "changed.eqp";
  settings::SaveIni();

  EXPECT_EQ(ReadFile(dir_ / "bin" / "muro.ini"),
            "changed.eqp\r\nhere\r\n1 2 3 4 5 6 1 1 1 1 1 1 1 ");
  EXPECT_EQ(ReadFile(dir_ / "work" / "muro.ini"), here);
  EXPECT_EQ(settings::IniReadPath(), dir_ / "bin" / "muro.ini");
  settings::szEqpName.clear();
  ASSERT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "changed.eqp");
}

TEST_F(Settings, WritingReplacesTheWholeFile) {
  WriteFile(dir_ / "muro.ini", std::string(500, 'x'));
  settings::szEqpName = "p";
  settings::SaveIni();
  // With empty settings each of the six presets still writes its blank, hence six blanks before
  // the flags. Of the 500 old bytes none may remain after the new text.
  EXPECT_EQ(ReadFile(dir_ / "muro.ini"), "p\r\n\r\n      0 0 0 0 0 0 0 ");
}

// The last component is replaced by muro.ini whatever it is. "/opt/MURO.EXE.d/editor" makes sure
// that a folder name resembling the program's is left as it is. A path without a folder gives an
// empty path, not the current directory.
TEST_F(Settings, TheFileLiesInTheExecutablesDirectoryWhateverItIsCalled) {
  const struct {
    const char* executable;
    const char* expected;
  } cases[] = {
      {"/opt/game/muro", "/opt/game/muro.ini"},
      {"/opt/game/MURO.EXE", "/opt/game/muro.ini"},
      {"/opt/MURO.EXE.d/editor", "/opt/MURO.EXE.d/muro.ini"},
      {"/muro", "/muro.ini"},
      {"relative/muro", "relative/muro.ini"},
      {"muro", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    EXPECT_EQ(settings::SettingsPathFor(c.executable), fs::path(c.expected));
  }
}

#ifdef _WIN32
// A folder the program cannot write in (under Program Files, a read-only
// share; here one that does not exist): the settings go to the user's local
// application data, and are read from there while that file exists, before
// the current directory's.
TEST_F(Settings, WhereTheExecutablesFolderCannotBeWrittenTheUsersLocalFolderKeepsThem) {
  const fs::path fallback = dir_ / "local" / "Muro" / "muro.ini";
  for (const fs::path& executable : {fs::path("muro"), dir_ / "missing" / "muro"}) {
    SCOPED_TRACE(executable.string());
    // Takes away the file of the previous round, so that SaveIni has to make the folder again.
    fs::remove_all(dir_ / "local");
    settings::SetExecutablePath(executable);
    EXPECT_TRUE(settings::UsesFallback());
    EXPECT_EQ(settings::IniWritePath(), fallback);
    settings::szEqpName = "c:\\a\\panzequp.eqp";
    EXPECT_EQ(settings::SaveIni(), 1);
    EXPECT_TRUE(fs::exists(fallback));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    WriteFile(dir_ / "muro.ini", "c:\\current\\panzequp.eqp\r\n");
    settings::szEqpName.clear();
    EXPECT_EQ(settings::LoadIni(), 1);
    EXPECT_EQ(settings::szEqpName, "c:\\a\\panzequp.eqp");
    fs::remove(fallback);
    EXPECT_EQ(settings::LoadIni(), 1);  // none there: the current directory's, as always
    EXPECT_EQ(settings::szEqpName, "c:\\current\\panzequp.eqp");
    fs::remove(dir_ / "muro.ini");
  }
  settings::SetExecutablePath(dir_ / "muro");
  EXPECT_FALSE(settings::UsesFallback()) << "a folder that can be written keeps them beside the program";
  EXPECT_TRUE(fs::is_empty(dir_ / "local" / "Muro")) << "and its write check leaves nothing";
  // Only "local" is left in the directory: the current directory's muro.ini was removed, "missing"
  // was never made, and no trace of the write check remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

// The installer's copy (its folder can be written, but is the program's):
// the settings and the backups are the user's local folder's, read only there.
TEST_F(Settings, AnInstalledCopyKeepsItsSettingsInTheUsersLocalFolderByItsFolderAlone) {
  const fs::path bin = dir_ / "Programs" / "Muro";
  fs::create_directories(bin);
  settings::SetInstalledBinDir(bin);
  settings::SetExecutablePath(bin / "MURO.EXE");
  const fs::path fallback = dir_ / "local" / "Muro" / "muro.ini";
  EXPECT_TRUE(settings::RunsInstalled());
  EXPECT_EQ(settings::IniWritePath(), fallback);
  // An installed copy gets this path even before the file exists. The copy in an unwritable folder
  // falls back to the current directory instead.
  EXPECT_EQ(settings::IniReadPath(), fallback);
  EXPECT_EQ(settings::BackupsDir(), fallback.parent_path() / "backups");
  WriteFile(dir_ / "muro.ini", "c:\\current\\panzequp.eqp\r\n");
  EXPECT_EQ(settings::LoadIni(), 0) << "not the current directory's";
  settings::szEqpName = "c:\\a\\panzequp.eqp";
  EXPECT_EQ(settings::SaveIni(), 1);
  settings::szEqpName.clear();
  EXPECT_EQ(settings::LoadIni(), 1);
  EXPECT_EQ(settings::szEqpName, "c:\\a\\panzequp.eqp");
  EXPECT_TRUE(fs::is_empty(bin)) << "nothing is written or tried beside the program";
  settings::SetExecutablePath(dir_ / "Programs" / "Other" / "muro.exe");
  EXPECT_FALSE(settings::RunsInstalled()) << "another folder is a portable copy";
  // Settings::TearDown does not reset the installed folder, so later tests would inherit it
  // without this call.
  settings::SetInstalledBinDir({});
}
#else
// Outside Windows an uninstalled program has no second place to write to, even though SetUp names
// a fallback folder. A missing folder is not created, and "muro" without a folder is not taken to
// mean the current directory.
TEST_F(Settings, NothingIsWrittenWhereTheExecutablesDirectoryIsUnknownOrMissing) {
  settings::szEqpName = "p";
  settings::SetExecutablePath("muro");  // no directory at all
  settings::SaveIni();
  settings::SetExecutablePath(dir_ / "missing" / "muro");
  EXPECT_EQ(settings::SaveIni(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "muro.ini"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}
#endif

TEST_F(Settings, ByDefaultTheExecutableIsTheRunningProgram) {
  settings::SetExecutablePath({});
  const fs::path own = settings::ExecutablePath();
  EXPECT_TRUE(own.is_absolute()) << own;
#ifdef _WIN32
  EXPECT_EQ(own.filename(), "settings_test.exe");
#else
  // The name must stay equal to that of the built test program.
  EXPECT_EQ(own.filename(), "settings_test");
#endif
  EXPECT_TRUE(fs::is_regular_file(own)) << own;
}

TEST_F(Settings, FirstRunDefaultsLeaveTheUnmovedFlagAlone) {
  for (std::int16_t unmoved : {0, 1}) {
    SCOPED_TRACE(unmoved);
    FillSettings();
    // Tried with both values, since DefMax could set the flag to either one and still pass with
    // the other.
    settings::MaxTrue[settings::kUnmovedFlag] = unmoved;
    settings::DefMax();
    EXPECT_EQ(CurrentPresets(), kDefaultPresets);
    EXPECT_EQ(settings::MaxTrue, (Flags{1, 1, 1, 1, 1, 1, unmoved}));
  }
}

TEST_F(Settings, RandomFilesKeepTheFirstLineRule) {
  // The seed is fixed and mt19937 gives the same sequence on every platform, so a failing round
  // can be repeated.
  std::mt19937 random(1234);
  const std::string alphabet = "ab09-+ \t\n\r\x1a\v\f";
  for (int round = 0; round < 300; ++round) {
    std::string contents(random() % 300, '\0');
    for (char& c : contents) c = alphabet[random() % alphabet.size()];
    settings::ParseIni(contents);

    // A second, simple statement of the first-line rule, and its order matters: end at byte 26,
    // drop carriage returns, stop at the line feed, then cut to 79. Cutting earlier would count
    // the carriage returns. "a\rb\n0" gives "ab". The alphabet is plain ASCII, so bytes and
    // characters are the same here.
    std::string line = contents.substr(0, contents.find('\x1a'));
    std::erase(line, '\r');
    line = line.substr(0, line.find('\n')).substr(0, 79);
    ASSERT_EQ(settings::szEqpName, line) << "contents: " << testing::PrintToString(contents);
  }
}

}  // namespace
