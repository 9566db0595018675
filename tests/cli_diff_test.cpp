// muro-cli diff run as a modder runs it, on real files: its lines, its
// table, and the exit codes of diff and cmp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/modder_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary, so line ends and UTF-8 bytes compare as they lie on disk. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GoogleTest builds this fixture anew for each test, so a test may edit or add files in dir_
// without disturbing another. The file names passed to the program are relative, as Run starts it
// in dir_.
class CliDiffTest : public testing::Test {
 protected:
  CliDiffTest() {
    fixtures::ModderGame().Write(dir_ / "old.sav");
    fixtures::ModderGameEdited().Write(dir_ / "new.sav");
    fixtures::ModderEquipment().Write(dir_ / "panzequp.eqp");
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "bin");
    // The program runs from a copy here because it keeps backups beside itself; those of the
    // prestige write below then land in the test's folder and not in the build's.
    fs::copy_file(MURO_CLI, dir_ / "bin" / "muro-cli");
  }

  Outcome Run(std::vector<std::string> args) {
    return RunProgram((dir_ / "bin" / "muro-cli").string(), dir_.path(), std::move(args),
                      {"HOME=" + (dir_ / "home").string(), "PATH=/usr/bin:/bin"});
  }
  std::string Expected(const char* name) { return ReadText(fs::path(MURO_CLI_EXPECTED) / name); }

  TempDir dir_;
};

TEST_F(CliDiffTest, PrintsEachChangeAsALineOrARow) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"diff", "old.sav", "new.sav", "--equipment", "panzequp.eqp"}, "diff.txt"},
      {{"diff", "--csv", "old.sav", "new.sav", "--equipment=panzequp.eqp"}, "diff.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "");
    // A missing expected file would read as "", and empty output would then match it; this ends
    // the test first.
    ASSERT_FALSE(Expected(c.expected).empty());
    EXPECT_EQ(run.out, Expected(c.expected));
  }
  // Without names, the equipment by its numbers.
  const Outcome plain = Run({"diff", "old.sav", "new.sav"});
  EXPECT_EQ(plain.code, 1);
  EXPECT_NE(plain.out.find("Allies 0 1 Kestrel IV: equipment 1 \u2192 2\n"), std::string::npos)
      << plain.out;
}

TEST_F(CliDiffTest, SameFilesPrintNothingAndEndWithZero) {
  fixtures::ModderEquipment().Write(dir_ / "copy.eqp");
  // The first pair is one file named twice, the second two files with equal bytes. With --csv the
  // header is printed even when no row follows.
  for (const auto& [a, b] : {std::pair("old.sav", "old.sav"), std::pair("panzequp.eqp", "copy.eqp")}) {
    const Outcome run = Run({"diff", a, b});
    EXPECT_EQ(run.code, 0) << a;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Run({"diff", a, b, "--csv"}).out, "where,slot,name,field,old,new\n");
  }
}

TEST_F(CliDiffTest, ComparesEquipmentFilesAndBackups) {
  fixtures::EquipmentFile edited = fixtures::ModderEquipment();
  // The index counts from 0 and the printed number from 1, so record 3 comes out as type 4. Month
  // 7 and year 42 print as 7/42.
  edited.Set(3, fixtures::Stat::Val, 99).Date(3, 7, 42);
  edited.Write(dir_ / "edited.eqp");
  const fixtures::EquipmentFile base = fixtures::ModderEquipment();
  const std::string old_val = std::to_string(base.Get(3, fixtures::Stat::Val));
  const std::string old_date = std::to_string(base.Get(3, fixtures::Stat::Month)) + "/" +
                               std::to_string(base.Get(3, fixtures::Stat::Year));
  const Outcome run = Run({"diff", "panzequp.eqp", "edited.eqp"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "Type 4 L\u00e9g\u00e8re: Val " + old_val + " \u2192 99\n" +
                         "Type 4 L\u00e9g\u00e8re: Date " + old_date + " \u2192 7/42\n");

  // A write keeps a backup of the file as it was: the diff from it is the write.
  const Outcome set = Run({"prestige", "old.sav", "axis", "900"});
  ASSERT_EQ(set.code, 0) << set.err;
  // The path begins 8 characters after the match, the length of "backup: ", and runs to the end of
  // the output, whose newline the next step cuts off. The backup is then given first, as the old
  // file, so the line reads 800 to 900 and not the reverse.
  const std::string backup = set.out.substr(set.out.find("backup: ") + 8);
  const Outcome from_backup = Run({"diff", backup.substr(0, backup.size() - 1), "old.sav"});
  EXPECT_EQ(from_backup.code, 1);
  EXPECT_EQ(from_backup.out, "Axis prestige: 800 \u2192 900\n");
}

TEST_F(CliDiffTest, FilesOfOtherKindsOrLayoutsAreComparedByteForByte) {
  fixtures::SavedGame moved = fixtures::ModderGame();
  moved.Program(2000);  // the table 16 bytes further down
  moved.Write(dir_ / "moved.sav");
  const auto count = [&](const char* a, const char* b) {
    const auto x = fixtures::ReadGameBytes(dir_ / a), y = fixtures::ReadGameBytes(dir_ / b);
    // Bytes past the end of the shorter file count as one difference each; unequal bytes in the
    // shared length are added to them. Sizes 5 and 3 with one unequal byte give 2 + 1 = 3.
    std::size_t n = std::max(x.size(), y.size()) - std::min(x.size(), y.size());
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) n += x[i] != y[i];
    return std::to_string(n);
  };
  const Outcome layout = Run({"diff", "old.sav", "moved.sav"});
  EXPECT_EQ(layout.code, 1);
  EXPECT_EQ(layout.out,
            "the unit tables differ in place; " + count("old.sav", "moved.sav") + " bytes differ\n");
  const Outcome kinds = Run({"diff", "old.sav", "panzequp.eqp", "--csv"});
  EXPECT_EQ(kinds.code, 1);
  // The message stands in the fourth of the six columns, field, with where, slot and name empty
  // before it and old and new empty after it.
  EXPECT_EQ(kinds.out, "where,slot,name,field,old,new\n,,,\"the files are of different kinds; " +
                           count("old.sav", "panzequp.eqp") + " bytes differ\",,\n");
}

TEST_F(CliDiffTest, TroubleEndsWithTwo) {
  // For diff, 1 already means that the files differ, so a bad command line and an unreadable file
  // both give 2. That is unlike export, which ends with 1 for a file it cannot read.
  const std::vector<std::string> cases[] = {
      {"diff", "old.sav"},
      {"diff", "old.sav", "new.sav", "third.sav"},
      {"diff", "old.sav", "missing.sav"},
      {"diff", "old.sav", "new.sav", "--dry-run"},
      {"diff", "old.sav", "new.sav", "--equipment", "missing.eqp"},
      {"diff", "panzequp.eqp", "panzequp.eqp", "--equipment", "panzequp.eqp"},
  };
  for (const auto& args : cases) {
    const Outcome run = Run(args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("muro-cli: ")) << run.err;
  }
  // A folder is told as the other commands tell it, without waiting on it.
  const Outcome folder = Run({"diff", "old.sav", "home"});
  EXPECT_EQ(folder.code, 2);
  EXPECT_EQ(folder.err, "muro-cli: home is not a regular file.\n");
}

}  // namespace
