// muro-cli run as a modder runs it, on real files in a temporary folder:
// what it prints, its exit codes and the bytes it leaves in the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/csv.h"
#include "cli/program.h"
#include "cli/tables.h"
#include "common/bytes.h"
#include "model/savegame/game.h"
#include "tests/fixtures/modder_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Unit record byte offsets, counted here a second time.
constexpr std::uint32_t kEquipmentLow = 21, kX = 27, kStrength = 31, kVisibleCopy = 32,
                        kVisible = 33, kMounted = 34, kFuel = 35, kExperienceUnits = 39,
                        kExperienceHundreds = 40, kHasMoved = 42, kHasMovedCopy = 44;

class CliTest : public testing::Test {
 protected:
  CliTest() {
    fixtures::ModderGame().Write(dir_ / "game.sav");
    fixtures::ModderEquipment().Write(dir_ / "panzequp.eqp");
    game_ = fixtures::ModderGame().Bytes();
    equipment_ = fixtures::ModderEquipment().Bytes();
    fs::create_directories(dir_ / "home");
    // A copy of its own, so that its backups lie beside it, in the test's folder.
    fs::create_directories(dir_ / "bin");
    fs::copy_file(MURO_CLI, program());
  }
  fs::path program() const { return dir_ / "bin" / "muro-cli"; }

  // The program run in the test's folder, with a home of its own and no
  // settings file unless a test writes one.
  Outcome Run(std::vector<std::string> args) {
    return RunProgram(program().string(), dir_.path(), std::move(args),
                      {"HOME=" + (dir_ / "home").string(), "PATH=/usr/bin:/bin"});
  }

  // The line of a write: `text`, then the backup it made of the file's bytes
  // before, which must hold `old`.
  void ExpectSaved(const Outcome& run, const std::string& text, const Bytes& old) {
    const std::string lead = text + "; backup: ";
    ASSERT_TRUE(run.out.starts_with(lead) && run.out.ends_with("\n")) << run.out;
    const fs::path backup = run.out.substr(lead.size(), run.out.size() - lead.size() - 1);
    EXPECT_EQ(backup.parent_path().parent_path(), dir_ / "bin" / "backups");
    EXPECT_EQ(fixtures::ReadGameBytes(backup), old);
  }

  Bytes FileBytes(const std::string& name) const { return fixtures::ReadGameBytes(dir_ / name); }
  std::uint32_t Slot(int side, int slot) const { return fixtures::ModderGame().SlotPos(side, slot); }

  // The exported table with one field of one row changed.
  std::string Edited(const std::string& table_text, std::size_t row, const std::string& column,
                     const std::string& value) {
    cli::csv::ReadResult read = cli::csv::Read(table_text);
    EXPECT_TRUE(read.ok());
    const auto index = cli::csv::FindColumn(read.table, column);
    EXPECT_TRUE(index.has_value());
    read.table.rows.at(row).fields.at(*index) = value;
    std::vector<std::vector<std::string>> records{read.table.header};
    for (const auto& r : read.table.rows) records.push_back(r.fields);
    return cli::csv::Write(records);
  }

  TempDir dir_;
  Bytes game_;
  Bytes equipment_;
};

TEST_F(CliTest, ExportsTheExpectedTables) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"export", "panzequp.eqp"}, "equipment.csv"},
      {{"export", "game.sav", "--equipment", "panzequp.eqp"}, "units.csv"},
      {{"export", "game.sav"}, "units_without_names.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, c.args.size() == 2 && c.args[1] == "game.sav"
                           ? "muro-cli: names are empty: no equipment file; give --equipment FILE\n"
                           : "");
    EXPECT_EQ(run.out, ReadText(fs::path(MURO_CLI_EXPECTED) / c.expected));
  }
  // The settings the editor reads name the equipment file as well: those it
  // writes beside the program, found from any current folder, else the
  // current folder's.
  WriteText(dir_ / "muro.ini", (dir_ / "panzequp.eqp").string() + "\r\n\r\n");
  Outcome run = Run({"export", "game.sav"});
  EXPECT_EQ(run.out, ReadText(fs::path(MURO_CLI_EXPECTED) / "units.csv"));
  EXPECT_EQ(run.err, "");
  fs::rename(dir_ / "muro.ini", dir_ / "bin" / "muro.ini");
  WriteText(dir_ / "muro.ini", (dir_ / "other.eqp").string() + "\r\n\r\n");
  run = Run({"export", "game.sav"});
  EXPECT_EQ(run.out, ReadText(fs::path(MURO_CLI_EXPECTED) / "units.csv"));
  EXPECT_EQ(run.err, "");
  fs::remove(dir_ / "bin" / "muro.ini");
  WriteText(dir_ / "muro.ini", (dir_ / "missing.eqp").string() + "\r\n\r\n");
  const Outcome missing = Run({"export", "game.sav"});
  EXPECT_EQ(missing.code, 0);
  EXPECT_EQ(missing.out, ReadText(fs::path(MURO_CLI_EXPECTED) / "units_without_names.csv"));
  EXPECT_NE(missing.err.find("missing.eqp of the settings cannot be read"), std::string::npos);
}

TEST_F(CliTest, AnUnchangedTableWritesNothing) {
  for (const auto& [file, extra] :
       {std::pair<std::string, std::vector<std::string>>{"game.sav", {"--equipment", "panzequp.eqp"}},
        {"game.sav", {}},
        {"panzequp.eqp", {}}}) {
    SCOPED_TRACE(file);
    std::vector<std::string> args{"export", file};
    args.insert(args.end(), extra.begin(), extra.end());
    WriteText(dir_ / "table.csv", Run(args).out);
    const auto before = fs::last_write_time(dir_ / file);
    args = {"import", file, "table.csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Outcome run = Run(args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "no change\n");
    EXPECT_EQ(fs::last_write_time(dir_ / file), before);
  }
  EXPECT_EQ(FileBytes("game.sav"), game_);
  EXPECT_EQ(FileBytes("panzequp.eqp"), equipment_);
}

// Export, change one value, import: only that value's bytes change.
TEST_F(CliTest, AnEditedValueReachesItsBytes) {
  const std::string units = Run({"export", "game.sav", "--equipment", "panzequp.eqp"}).out;
  const struct {
    std::size_t row;
    const char* column;
    const char* value;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes;  // record offset, new value
    int side, slot;
  } cases[] = {
      {0, "fuel", "77", {{kFuel, 77}}, 1, 0},
      {3, "experience", "599", {{kExperienceUnits, 99}, {kExperienceHundreds, 5}}, 0, 0},
      {2, "x", "3", {{kX, 3}}, 1, 7},
      {0, "strength", "0", {{kStrength, 0}}, 1, 0},
      // The information dialog's OK writes every flag byte and the copies.
      {1, "visible", "1", {{kVisibleCopy, 1}, {kVisible, 1}, {kMounted, 1}}, 1, 1},
      {3, "moved", "0", {{kHasMoved, 0}, {kHasMovedCopy, 0}}, 0, 0},
      {1, "transport", "0", {{23, 0}}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    fixtures::ModderGame().Write(dir_ / "game.sav");
    WriteText(dir_ / "units.csv", Edited(units, c.row, c.column, c.value));
    const Outcome run = Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"});
    EXPECT_EQ(run.err, "");
    ExpectSaved(run, "game.sav: 1 unit changed", game_);
    EXPECT_EQ(run.code, 0);
    Bytes expected = game_;
    for (const auto& [offset, value] : c.bytes) expected[Slot(c.side, c.slot) + offset] = value;
    EXPECT_EQ(FileBytes("game.sav"), expected);
  }
}

// Replace keeps the name up to its first space and puts the new type's name
// after it; without the catalogue only the number changes.
TEST_F(CliTest, ANewEquipmentNumberRenamesAsReplaceDoes) {
  WriteText(dir_ / "units.csv", "side,slot,equipment\naxis,0,2\n");
  EXPECT_EQ(Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"}).code, 0);
  Bytes expected = game_;
  const std::uint32_t pos = Slot(0, 0);
  const std::string renamed = "L\xE9g\xE8re Gun, heavy";
  std::copy(renamed.begin(), renamed.end(), expected.begin() + pos);
  expected[pos + renamed.size()] = 0;
  expected[pos + kEquipmentLow] = 2;
  EXPECT_EQ(FileBytes("game.sav"), expected);

  fixtures::ModderGame().Write(dir_ / "game.sav");
  ExpectSaved(Run({"import", "game.sav", "units.csv"}), "game.sav: 1 unit changed", game_);
  expected = game_;
  expected[pos + kEquipmentLow] = 2;
  EXPECT_EQ(FileBytes("game.sav"), expected);
}

TEST_F(CliTest, EquipmentStatisticsAndDate) {
  const std::string table = Run({"export", "panzequp.eqp"}).out;
  std::string edited = Edited(table, 9, "val", "201");
  edited = Edited(edited, 3, "date", "12/30");
  WriteText(dir_ / "types.csv", edited);
  const Outcome run = Run({"import", "panzequp.eqp", "types.csv"});
  ExpectSaved(run, "panzequp.eqp: 2 types changed", equipment_);
  EXPECT_EQ(run.code, 0);
  Bytes expected = equipment_;
  expected[fixtures::EquipmentFile::RecordPos(9) + 41] = 201;
  expected[fixtures::EquipmentFile::RecordPos(3) + 46] = 12;
  expected[fixtures::EquipmentFile::RecordPos(3) + 47] = 30;
  EXPECT_EQ(FileBytes("panzequp.eqp"), expected);
}

// What spreadsheets save: ';' between fields, a byte-order mark, CRLF.
TEST_F(CliTest, ReadsWhatSpreadsheetsSave) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"semicolons", "side;slot;name;fuel\nallies;1;2 Gun, heavy;9\n"},
      {"bom and crlf", "\xEF\xBB\xBFside,slot,fuel\r\n\r\nallies,1,9\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::ModderGame().Write(dir_ / "game.sav");
    WriteText(dir_ / "units.csv", c.text);
    const Outcome run = Run({"import", "game.sav", "units.csv"});
    EXPECT_EQ(run.err, "");
    ExpectSaved(run, "game.sav: 1 unit changed", game_);
    Bytes expected = game_;
    expected[Slot(1, 1) + kFuel] = 9;
    EXPECT_EQ(FileBytes("game.sav"), expected);
  }
}

TEST_F(CliTest, DryRunChecksAndCountsButWritesNothing) {
  WriteText(dir_ / "units.csv", "side,slot,fuel\nallies,0,1\naxis,0,2\naxis,3,40\n");
  const Outcome run = Run({"import", "--dry-run", "game.sav", "units.csv"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "game.sav: 2 units would change (dry run, nothing written)\n");
  EXPECT_EQ(FileBytes("game.sav"), game_);
  WriteText(dir_ / "units.csv", "side,slot,fuel\nallies,0,256\n");
  EXPECT_EQ(Run({"import", "--dry-run", "game.sav", "units.csv"}).code, 1);
}

// Every error is listed with the CSV's name and line; nothing is written.
TEST_F(CliTest, ErrorsAreListedAndNothingIsWritten) {
  const struct {
    const char* file;
    std::string csv;
    std::string err;
  } cases[] = {
      {"game.sav", "side,slot,fuel\nallies,0,300\n", "units.csv:2: fuel: 300 is out of range 0-255\n"},
      {"game.sav", "side,slot,fuel,colour\nallies,0,3,red\n", "units.csv:1: unknown column 'colour'\n"},
      {"game.sav", "slot,fuel\n0,3\n", "units.csv:1: no column 'side'\n"},
      {"game.sav", "side,slot,fuel\nallies,2,3\naxis,0,-1\n",
       "units.csv:2: slot: allies 2 is empty in the file\n"
       "units.csv:3: fuel: -1 is out of range 0-255\n"},
      {"game.sav", "side,slot,name,fuel\nallies,1,2 Gun heavy,3\n",
       "units.csv:2: name: '2 Gun heavy' is not the file's '2 Gun, heavy'\n"},
      {"game.sav", "side,slot,kills,moves\nallies,7,3,255\n",
       "units.csv:2: kills: '3' is not the file's '-3'\n"
       "units.csv:2: moves: 255 is out of range 0-254\n"},
      {"game.sav", "side,slot,ammo\nneutral,0,3\nallies,160,1\nallies,0,many\n",
       "units.csv:2: side: 'neutral' is neither allies nor axis\n"
       "units.csv:3: slot: 160 is out of range 0-159\n"
       "units.csv:4: ammo: 'many' is not a number\n"},
      {"game.sav", "side,slot,visible,mounted\nallies,0,2,1\n",
       "units.csv:2: visible: 2 is out of range 0-1\n"
       "units.csv:2: mounted: cannot change for a unit without a transport\n"},
      {"game.sav", "side,slot,fuel\nallies,0,3\nallies,0,4\n", "units.csv:3: slot: allies 0 is also on line 2\n"},
      {"game.sav", "side,slot,experience,y\naxis,0,600,0\n",
       "units.csv:2: experience: 600 is out of range 0-599\nunits.csv:2: y: 0 is out of range 1-254\n"},
      {"game.sav", "side,slot,equipment,transport\naxis,0,425,425\naxis,3,0,3\n",
       "units.csv:2: equipment: 425 is out of range 1-424\n"
       "units.csv:2: transport: 425 is out of range 0-424\n"
       "units.csv:3: equipment: 0 is out of range 1-424\n"},
      {"game.sav", "side,slot,fuel\nallies,0,\"3\n", "units.csv:2: field 3: the quoted field has no closing quote\n"},
      // The rename of Replace must fit the 20 bytes of the name.
      {"game.sav", "side,slot,equipment\naxis,0,3\n",
       "units.csv:2: equipment: the unit's name with 'Mortar \"Kiwi\"' does not fit\n"},
      {"panzequp.eqp", "number,val,date\n1,256,1/39\n2,1,13/40\n3,1,3/46\n4,1,4-42\n",
       "types.csv:2: val: 256 is out of range 0-255\n"
       "types.csv:3: date: month 13 is out of range 1-12\n"
       "types.csv:4: date: year 46 is out of range 30-45\n"
       "types.csv:5: date: '4-42' is not month/year\n"},
      {"panzequp.eqp", "number,name,class,tt\n0,x,y,z\n2,Gun,Tank,Air\n",
       "types.csv:2: number: 0 is out of range 1-424\n"
       "types.csv:3: name: 'Gun' is not the file's 'Gun, heavy'\n"
       "types.csv:3: class: 'Tank' is not the file's 'Artillery'\n"
       "types.csv:3: tt: 'Air' is not the file's 'Hard'\n"},
      {"panzequp.eqp", "side,slot\n", "types.csv:1: unknown column 'side'\n"
                                      "types.csv:1: unknown column 'slot'\n"
                                      "types.csv:1: no column 'number'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    const std::string csv = std::string(c.file) == "game.sav" ? "units.csv" : "types.csv";
    WriteText(dir_ / csv, c.csv);
    std::vector<std::string> args{"import", c.file, csv};
    if (csv == "units.csv") args.insert(args.end(), {"--equipment", "panzequp.eqp"});
    const Outcome run = Run(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(FileBytes("game.sav"), game_);
    EXPECT_EQ(FileBytes("panzequp.eqp"), equipment_);
  }
}

// Save's position check covers every unit, also those the table leaves out;
// byte 196 below 38 relaxes X and Y to 255.
TEST_F(CliTest, ThePositionCheckCoversEveryUnit) {
  fixtures::SavedGame game = fixtures::ModderGame();
  game.Unit(0, 3).Strength(5).X(255);
  game.Write(dir_ / "game.sav");
  WriteText(dir_ / "units.csv", "side,slot,fuel\nallies,0,3\n");
  Outcome run = Run({"import", "game.sav", "units.csv"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "game.sav: axis 3: x: 255 is out of range 1-254\n");
  EXPECT_EQ(FileBytes("game.sav"), game.Bytes());

  game.CoordinateByte(37).Write(dir_ / "game.sav");
  WriteText(dir_ / "units.csv", "side,slot,fuel,y\nallies,0,3,255\n");
  run = Run({"import", "game.sav", "units.csv"});
  EXPECT_EQ(run.err, "");
  ExpectSaved(run, "game.sav: 1 unit changed", game.Bytes());
}

TEST_F(CliTest, Prestige) {
  Outcome run = Run({"prestige", "game.sav"});
  EXPECT_EQ(run.out, "allies: 1200\naxis: 800\n");
  run = Run({"prestige", "game.sav", "axis", "65535"});
  ExpectSaved(run, "game.sav: axis prestige 800 -> 65535", game_);
  EXPECT_EQ(run.code, 0);
  Bytes expected = game_;
  common::Put16(expected, fixtures::ModderGame().PrestigePos(0), 65535);
  EXPECT_EQ(FileBytes("game.sav"), expected);
  EXPECT_EQ(Run({"prestige", "game.sav", "axis", "65535"}).out, "no change\n");

  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } refused[] = {
      {{"prestige", "game.sav", "allies", "65536"}, 1,
       "muro-cli: prestige: 65536 is out of range 0-65535\n"},
      {{"prestige", "game.sav", "allies", "-1"}, 1, "muro-cli: prestige: '-1' is not a number\n"},
      {{"prestige", "game.sav", "both", "5"}, 2, "muro-cli: the side is allies or axis, not 'both'\n"},
      {{"prestige", "game.sav", "allies"}, 2, "muro-cli: prestige takes a FILE"},
      {{"prestige", "panzequp.EQP"}, 2, "muro-cli: prestige is kept in saved games"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    run = Run(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
  EXPECT_EQ(FileBytes("game.sav"), expected);
}

TEST_F(CliTest, CommandLineAndFilesThatCannotBeRead) {
  WriteText(dir_ / "short.sav", "Allied");
  WriteText(dir_ / "units.csv", "side,slot\n");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;  // its start; a one-line message when the code is 1
  } cases[] = {
      {{"--version"}, 0, "muro-cli " MURO_VERSION "\n", ""},
      {{}, 2, "", "muro-cli: no command given\nUsage: muro-cli export FILE"},
      {{"show", "game.sav"}, 2, "", "muro-cli: unknown command 'show'\nUsage:"},
      {{"export"}, 2, "", "muro-cli: export takes one FILE\nUsage:"},
      {{"export", "game.sav", "--bogus"}, 2, "", "muro-cli: unknown option '--bogus'\nUsage:"},
      {{"export", "game.sav", "--dry-run"}, 2, "", "muro-cli: --dry-run is for import only\n"},
      {{"export", "panzequp.eqp", "--equipment", "panzequp.eqp"}, 2, "", "muro-cli: --equipment is"},
      {{"export", "none.sav"}, 1, "", "muro-cli: none.sav cannot be read.\n"},
      {{"export", "short.sav"}, 1, "", "muro-cli: short.sav is too short to be a saved game.\n"},
      {{"export", "none.eqp"}, 1, "", "muro-cli: none.eqp cannot be read.\n"},
      {{"export", "game.sav", "--equipment", "none.eqp"}, 1, "",
       "muro-cli: the equipment file none.eqp cannot be read.\n"},
      {{"import", "game.sav", "none.csv"}, 1, "", "muro-cli: none.csv cannot be read.\n"},
      {{"import", "none.sav", "units.csv"}, 1, "", "muro-cli: none.sav cannot be opened for editing.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    if (c.code == 1) {
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
  }
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: muro-cli export FILE", 0), 0u);
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
}

TEST(CliKind, AnEqpEndingInAnyCaseIsTheEquipmentFile) {
  EXPECT_EQ(cli::KindOf("panzequp.eqp"), cli::FileKind::Equipment);
  EXPECT_EQ(cli::KindOf("/games/AG/PANZEQUP.EQP"), cli::FileKind::Equipment);
  EXPECT_EQ(cli::KindOf("x.EqP"), cli::FileKind::Equipment);
  EXPECT_EQ(cli::KindOf(".eqp/game01.sav"), cli::FileKind::SavedGame);
  EXPECT_EQ(cli::KindOf("eqp"), cli::FileKind::SavedGame);
  EXPECT_EQ(cli::KindOf("game.eqp.sav"), cli::FileKind::SavedGame);
}

}  // namespace
