// Paths with letters beyond ASCII, in folders and file names no single 8-bit
// code page holds, open everywhere the program opens a file: the text is
// UTF-8 inside the program and, on Windows, UTF-16 at the system calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/equipment_file.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/backups_root.h"
#include "tests/support/headless_test.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using fixtures::EquipmentFile;
using fixtures::SavedGame;

// "Général/日本": made as paths of their own, not through the code under test.
const fs::path kFolder = fs::path(u8"G\u00e9n\u00e9ral") / fs::path(u8"\u65e5\u672c");
// Written as bytes so that the check doesn't depend on the compiler's character set. It covers the
// first folder only, which keeps the path separator out of the search.
constexpr std::string_view kFolderText = "G\xC3\xA9n\xC3\xA9ral";  // its UTF-8 bytes

std::string Text(const fs::path& path) { return common::TextFromPath(path); }

// Reads through the standard library's own path handling, so a check of a saved file doesn't rest
// on common::OpenFile.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a folder with accented and Japanese letters in its path. The program's state is
// global, so it is reset before and after each test.
class FilePaths : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    fs::create_directories(folder_);
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // Must stay the first member: backups_ and folder_ are built from it, and members are
  // initialised in the order of their declaration.
  TempDir dir_;
  BackupsInside backups_{dir_};
  const fs::path folder_ = dir_ / kFolder;
};

TEST_F(FilePaths, TextIsUtf8AndNamesTheSamePath) {
  const fs::path path = folder_ / fs::path(u8"\u00c4rger.sav");
  const std::string text = Text(path);
  EXPECT_NE(text.find(kFolderText), std::string::npos) << text;
  EXPECT_NE(text.find("\xE6\x97\xA5\xE6\x9C\xAC" /* 日本 */), std::string::npos) << text;
  EXPECT_NE(text.find("\xC3\x84rger.sav"), std::string::npos) << text;
  // The way back from text to path must lose nothing.
  EXPECT_EQ(common::PathFromText(text), path);

  // The unnamed stream closes at the end of this statement, so the bytes are in the file before it
  // is opened again.
  std::ofstream(path, std::ios::binary) << "bytes";
  std::FILE* file = common::OpenFile(text.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  // Zeroed and larger than the five bytes read, so the text is terminated for the string
  // comparison below.
  char read[8] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), 5u);
  std::fclose(file);
  EXPECT_STREQ(read, "bytes");
  EXPECT_EQ(common::OpenFile(Text(folder_ / "missing.sav").c_str(), "rb"), nullptr);
}

TEST_F(FilePaths, TextThatIsNotUtf8) {
  // 0xE9 alone is "é" in Windows-1252 and no UTF-8 at all.
  const std::string text = Text(dir_.path()) + "/x\xE9y.sav";
#ifdef _WIN32
  // Never read in another encoding: not even the file it would name there opens.
  std::ofstream(dir_ / fs::path(u8"x\u00e9y.sav"), std::ios::binary) << "x";
  // An empty path is how a failed conversion shows.
  EXPECT_TRUE(common::PathFromText(text).empty());
  EXPECT_EQ(common::OpenFile(text.c_str(), "rb"), nullptr);
#else
  // Linux names files by bytes: any text names its file.
  std::ofstream(dir_.path().string() + "/x\xE9y.sav", std::ios::binary) << "x";
  EXPECT_EQ(common::PathFromText(text).native(), text);
  std::FILE* file = common::OpenFile(text.c_str(), "rb");
  EXPECT_NE(file, nullptr);
  // EXPECT goes on after a failure, so a null file can get here, and fclose must not be given one.
  if (file) std::fclose(file);
#endif
}

TEST_F(FilePaths, ASavedGameChosenLoadsAndSaves) {
  const fs::path path = folder_ / fs::path(u8"Caf\u00e9.sav");
  SavedGame game;
  game.Unit(1, 0).Name("1 Aardvark");
  ASSERT_TRUE(game.Write(path));
  Script({toolkit::headless::user::Choose(Text(path))});
  ASSERT_EQ(editor::Load(nullptr), 1) << Text(path);
  // Both settings keep the UTF-8 text of the path, not a form converted to some code page.
  EXPECT_EQ(editor::szFileName, Text(path));
  EXPECT_EQ(settings::szDirName, Text(folder_));
  EXPECT_EQ(Held(), game.Bytes());
  // The exclusive or flips the low four bits, so the byte changes whatever it held (0x20 becomes
  // 0x2F) and the save has something new to write.
  editor::DStr.SetByte(500, editor::DStr.Byte(500) ^ 0x0F);
  ASSERT_EQ(editor::Save(nullptr), 1);
  EXPECT_EQ(ReadBytes(path), Held());
}

// The limit of 79 counts characters: a path of 79 accented letters (158
// bytes and more) opens; one of 80 is refused before anything is read.
TEST_F(FilePaths, ASavedGamePathOf79CharactersLoadsAndOneOf80IsRefused) {
  SavedGame game;
  game.Unit(1, 0).Name("1 Aardvark");
  // The two paths differ by one character, which pins the limit from both sides.
  const std::string fits = AccentedPath(dir_.path(), 79, ".sav");
  const std::string too_long = AccentedPath(dir_.path(), 80, ".sav");
  ASSERT_TRUE(game.Write(common::PathFromText(fits)));
  ASSERT_TRUE(game.Write(common::PathFromText(too_long)));

  // The second entry answers the message box that refuses the path. The load below needs no
  // answer, because no message is expected there.
  Script({toolkit::headless::user::Choose(too_long), toolkit::headless::user::Answer()});
  EXPECT_EQ(editor::Load(nullptr), 0);
  // The refusal leaves no game behind, not even a part of one.
  EXPECT_TRUE(editor::DStr.Empty());
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_NE(backend.messages()[0].text.find("is too long to be used (at most 79 characters)."),
            std::string::npos)
      << backend.messages()[0].text;

  Script({toolkit::headless::user::Choose(fits)});
  ASSERT_EQ(editor::Load(nullptr), 1);
  EXPECT_EQ(editor::szFileName, fits);
  EXPECT_EQ(Held(), game.Bytes());
  // Messages add up over the test, so the count of 1 is still the refusal and the second load
  // showed none.
  EXPECT_EQ(backend.messages().size(), 1u);
}

TEST_F(FilePaths, TheEquipmentFileLoadsForTheCatalogueAndTheStatisticsEditor) {
  const fs::path path = folder_ / "panzequp.eqp";
  EquipmentFile file;
  file.Name(0, "Erste");
  ASSERT_TRUE(file.Write(path));
  ASSERT_EQ(stats::LoadEQP(Text(path)), 1) << Text(path);
  EXPECT_EQ(stats::eqpStr[0], "Erste");

  // LoadAllEqp takes no path: it reads the file named in the settings, so this has to be set
  // first.
  settings::szEqpName = Text(path);
  ASSERT_EQ(stats::LoadAllEqp(), 1);
  EXPECT_EQ(stats::RDONLY, 0);
  EXPECT_TRUE(SameBytes(stats::eqpImage.Bytes(), file.Bytes()));
  ASSERT_TRUE(stats::StoreStatistic(EquipmentFile::RecordPos(1), equipment::kStatistics[0], 90));
  ASSERT_EQ(stats::SaveAllEqp(nullptr), 1);
  // The expected file is a copy of the original with this one value set, so a save that altered
  // any other byte would fail here.
  EXPECT_TRUE(SameBytes(ReadBytes(path), EquipmentFile(file).Set(1, fixtures::Stat::Val, 90).Bytes()));
}

TEST_F(FilePaths, SettingsAreReadHereAndWrittenBesideTheExecutable) {
  // The current folder belongs to the whole process. It is put back before the first check, and no
  // ASSERT stands in between that could leave the test early.
  const fs::path previous = fs::current_path();
  const fs::path bin = folder_ / fs::path(u8"\u00e9diteur");
  fs::create_directories(bin);
  // The file to read is in the current folder only. There is none beside the executable, so a load
  // that succeeds must have used this one.
  std::ofstream(folder_ / "muro.ini", std::ios::binary) << "a.eqp\r\nb\r\n1 2 3 4 5 6 1 1 1 1 1 1 1 ";
  fs::current_path(folder_);
  // Only the folder of this path matters here; no muro.exe is created in it.
  settings::SetExecutablePath(bin / "muro.exe");
  const int loaded = settings::LoadIni();
  settings::szDirName = "changed";
  settings::SaveIni();
  // Clears the path again so that later tests don't write their settings into this folder.
  settings::SetExecutablePath({});
  fs::current_path(previous);

  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(settings::szEqpName, "a.eqp");
  // Read from beside the executable, although the settings were loaded from the current folder.
  const std::vector<std::uint8_t> written = ReadBytes(bin / "muro.ini");
  EXPECT_EQ(std::string(written.begin(), written.end()), settings::FormatIni());
}

}  // namespace
