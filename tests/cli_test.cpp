// muro-cli run as a modder runs it, on real files in a temporary folder:
// what it prints, its exit codes and the bytes it leaves in the files.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cli/csv.h"
#include "cli/program.h"
#include "cli/tables.h"
#include "common/printable.h"
#include "model/backups/save.h"
#include "common/bytes.h"
#include "model/savegame/game.h"
#include "tests/fixtures/modder_files.h"
#include "tests/fixtures/spreadsheet_csv.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary, so that a byte-order mark or CRLF in the program's tables is compared as written. A file
// that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file and writes line ends exactly as given, which the CRLF and lone CR cases
// need. The stream is a temporary, so the file is closed, and complete, before the next statement
// starts the program.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Unit record byte offsets, counted here a second time.
constexpr std::uint32_t kEquipmentLow = 21, kX = 27, kStrength = 31, kVisibleCopy = 32,
                        kVisible = 33, kMounted = 34, kFuel = 35, kExperienceUnits = 39,
                        kExperienceHundreds = 40, kHasMoved = 42, kHasMovedCopy = 44;

// Each test starts from the same two files on disk and from their bytes in game_ and equipment_.
// The usual pattern is to run the program, copy those bytes, patch the few that should change and
// compare the whole file, so a stray write anywhere in it fails the test.
class CliTest : public testing::Test {
 protected:
  CliTest() {
    fixtures::ModderGame().Write(dir_ / "game.sav");
    fixtures::ModderEquipment().Write(dir_ / "panzequp.eqp");
    // Taken from the fixtures and not read back from disk, so they stay the bytes before the run
    // whatever the program does to the files. A test that writes a different game must compare
    // with that game's own bytes instead.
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
    // The output must be exactly this lead, the backup's path and one newline. A failed ASSERT
    // here leaves just this helper, not the test that called it, so the checks after the call
    // still run.
    const std::string lead = text + "; backup: ";
    ASSERT_TRUE(run.out.starts_with(lead) && run.out.ends_with("\n")) << run.out;
    // What remains after the lead and the closing newline are cut off is the path alone; the 1
    // stands for that newline.
    const fs::path backup = run.out.substr(lead.size(), run.out.size() - lead.size() - 1);
    // The backup lies one folder below backups, hence two steps up from the file: backups, then a
    // folder, then the backup itself.
    EXPECT_EQ(backup.parent_path().parent_path(), dir_ / "bin" / "backups");
    EXPECT_EQ(fixtures::ReadGameBytes(backup), old);
  }

  Bytes FileBytes(const std::string& name) const { return fixtures::ReadGameBytes(dir_ / name); }
  // The record's position in the unchanged fixture, with side 1 for the allies and 0 for the axis.
  // It holds for game.sav as long as a test does not move the unit table; a field's byte is this
  // position plus one of the offsets above.
  std::uint32_t Slot(int side, int slot) const { return fixtures::ModderGame().SlotPos(side, slot); }

  // A table's records, as muro-cli reads them.
  static fixtures::CsvRecords RecordsOf(const std::string& table_text) {
    // Goes through the program's own reader, which finds the separator itself, so tables written
    // with different separators can be compared field by field. The header becomes record 0, so
    // data row 0 is record 1.
    const cli::csv::ReadResult read = cli::csv::Read(table_text);
    EXPECT_TRUE(read.ok());
    fixtures::CsvRecords records{read.table.header};
    for (const auto& r : read.table.rows) records.push_back(r.fields);
    return records;
  }

  // The exported table with one field of one row changed.
  std::string Edited(const std::string& table_text, std::size_t row, const std::string& column,
                     const std::string& value) {
    cli::csv::ReadResult read = cli::csv::Read(table_text);
    EXPECT_TRUE(read.ok());
    const auto index = cli::csv::FindColumn(read.table, column);
    EXPECT_TRUE(index.has_value());
    // The row counts from 0 without the header, and the column is found by its name, so the cases
    // need not know the column order. An index past the end throws instead of editing nothing.
    read.table.rows.at(row).fields.at(*index) = value;
    std::vector<std::vector<std::string>> records{read.table.header};
    for (const auto& r : read.table.rows) records.push_back(r.fields);
    // Written anew from the parsed fields, so a value with a newline or a separator is quoted as
    // the format needs and the other fields keep their content.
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
    // The note about empty names belongs to a unit table exported with no equipment file at hand,
    // which among these cases is the third alone. It goes to the error stream, so the table on the
    // output stays usable, and the exit code stays 0.
    EXPECT_EQ(run.err, c.args.size() == 2 && c.args[1] == "game.sav"
                           ? "muro-cli: names are empty: no equipment file; give --equipment FILE\n"
                           : "");
    EXPECT_EQ(run.out, ReadText(fs::path(MURO_CLI_EXPECTED) / c.expected));
  }
  // The settings the editor reads name the equipment file as well: those it
  // writes beside the program, found from any current folder, else the
  // current folder's.
  WriteText(dir_ / "muro.ini", (dir_ / "panzequp.eqp").string() + "\r\n\r\n");
  // No --equipment is given here: the names come from the file that the settings in the current
  // folder name.
  Outcome run = Run({"export", "game.sav"});
  EXPECT_EQ(run.out, ReadText(fs::path(MURO_CLI_EXPECTED) / "units.csv"));
  EXPECT_EQ(run.err, "");
  fs::rename(dir_ / "muro.ini", dir_ / "bin" / "muro.ini");
  // Both places now hold settings, and those of the current folder name a file that was never
  // written. Full names in the output therefore show that the settings beside the program are
  // taken first.
  WriteText(dir_ / "muro.ini", (dir_ / "other.eqp").string() + "\r\n\r\n");
  run = Run({"export", "game.sav"});
  EXPECT_EQ(run.out, ReadText(fs::path(MURO_CLI_EXPECTED) / "units.csv"));
  EXPECT_EQ(run.err, "");
  // With these gone the current folder's settings count again. A file they name but that cannot be
  // read costs just the names and a note, while the same fault in a file given by --equipment ends
  // the run with 1.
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
    // The bytes alone could not show this: a file rewritten with the same content would compare
    // equal. The unchanged write time shows that it was not written at all.
    const auto before = fs::last_write_time(dir_ / file);
    args = {"import", file, "table.csv"};
    // The import gets the same options as the export, so both see the same equipment names or
    // none.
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
  // Exported once from the untouched game and edited afresh for each case, so that no case carries
  // the edit of another.
  const std::string units = Run({"export", "game.sav", "--equipment", "panzequp.eqp"}).out;
  // Rows follow the table: the allies by slot, then the axis, with empty slots left out. Rows 0, 1
  // and 2 are thus allies 0, 1 and 7, and row 3 is axis 0. Experience is split over two bytes, the
  // hundreds apart from the rest: 599 is stored as 5 and 99.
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
    // The import before changed the file, so it is put back; otherwise the backup would not hold
    // game_ and the earlier edit would show up in the comparison.
    fixtures::ModderGame().Write(dir_ / "game.sav");
    WriteText(dir_ / "units.csv", Edited(units, c.row, c.column, c.value));
    const Outcome run = Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"});
    EXPECT_EQ(run.err, "");
    ExpectSaved(run, "game.sav: 1 unit changed", game_);
    EXPECT_EQ(run.code, 0);
    Bytes expected = game_;
    // Just the listed bytes are patched into a copy of the whole original; the comparison below
    // then covers every other byte of the file too.
    for (const auto& [offset, value] : c.bytes) expected[Slot(c.side, c.slot) + offset] = value;
    EXPECT_EQ(FileBytes("game.sav"), expected);
  }
}

// Replace keeps the name up to its first space and puts the new type's name
// after it; without the catalogue only the number changes.
TEST_F(CliTest, ANewEquipmentNumberRenamesAsReplaceDoes) {
  // Three columns are enough: side and slot find the unit, and columns left out leave their values
  // alone. With no name column there is no name to check against the file.
  WriteText(dir_ / "units.csv", "side,slot,equipment\naxis,0,2\n");
  EXPECT_EQ(Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"}).code, 0);
  Bytes expected = game_;
  const std::uint32_t pos = Slot(0, 0);
  // In the file's single-byte encoding, where each accented letter is one byte. The kept word has
  // 6 characters and " Gun, heavy" adds 11, so the new name takes 17 of the field's 20 bytes.
  const std::string renamed = "L\xE9g\xE8re Gun, heavy";
  std::copy(renamed.begin(), renamed.end(), expected.begin() + pos);
  // A zero ends the name, and the bytes of the field behind it keep their old content; clearing
  // them would fail the comparison. The new number 2 fits in the low byte, so no other byte of the
  // number is expected to change.
  expected[pos + renamed.size()] = 0;
  expected[pos + kEquipmentLow] = 2;
  EXPECT_EQ(FileBytes("game.sav"), expected);

  fixtures::ModderGame().Write(dir_ / "game.sav");
  // The same table without the catalogue: the name bytes must now stay as they were, although the
  // number changes.
  ExpectSaved(Run({"import", "game.sav", "units.csv"}), "game.sav: 1 unit changed", game_);
  expected = game_;
  expected[pos + kEquipmentLow] = 2;
  EXPECT_EQ(FileBytes("game.sav"), expected);
}

TEST_F(CliTest, EquipmentStatisticsAndDate) {
  const std::string table = Run({"export", "panzequp.eqp"}).out;
  // Row 9 of the table is record 9 of the file, while the number column counts from 1. Month and
  // year of record 3 are edited one after the other but belong to one type, so two types are
  // counted, not three.
  std::string edited = Edited(table, 9, "val", "201");
  edited = Edited(edited, 3, "month", "12");
  edited = Edited(edited, 3, "year", "30");
  WriteText(dir_ / "types.csv", edited);
  Outcome run = Run({"import", "panzequp.eqp", "types.csv"});
  ExpectSaved(run, "panzequp.eqp: 2 types changed", equipment_);
  EXPECT_EQ(run.code, 0);
  Bytes expected = equipment_;
  // Offsets within an equipment record, written out here so that the test does not lean on the
  // program's own: val at 41, month at 46, year at 47.
  expected[fixtures::EquipmentFile::RecordPos(9) + 41] = 201;
  expected[fixtures::EquipmentFile::RecordPos(3) + 46] = 12;
  expected[fixtures::EquipmentFile::RecordPos(3) + 47] = 30;
  EXPECT_EQ(FileBytes("panzequp.eqp"), expected);

  // The one month/year column of earlier versions, and a month alone.
  fixtures::ModderEquipment().Write(dir_ / "panzequp.eqp");
  // Number 4 is record 3, hence RecordPos(3) below. Two rows are given but one type is counted:
  // type 5 already has the date 5/43, and a row that repeats the file's values is no change.
  WriteText(dir_ / "types.csv", "number,date\n4,12/30\n5,5/43\n");
  run = Run({"import", "panzequp.eqp", "types.csv"});
  ExpectSaved(run, "panzequp.eqp: 1 type changed", equipment_);
  expected = equipment_;
  expected[fixtures::EquipmentFile::RecordPos(3) + 46] = 12;
  expected[fixtures::EquipmentFile::RecordPos(3) + 47] = 30;
  EXPECT_EQ(FileBytes("panzequp.eqp"), expected);
  // The file is not put back before this import, so it starts from 12/30. Changing the month to 7
  // alone must leave the 30 of the year in place, which is why expected is carried on and not
  // started anew.
  WriteText(dir_ / "types.csv", "number,month\n4,7\n");
  run = Run({"import", "panzequp.eqp", "types.csv"});
  expected[fixtures::EquipmentFile::RecordPos(3) + 46] = 7;
  EXPECT_EQ(FileBytes("panzequp.eqp"), expected);
}

// What spreadsheets save: ';' between fields, a byte-order mark, CRLF.
TEST_F(CliTest, ReadsWhatSpreadsheetsSave) {
  // Both cases make the same edit, fuel 9 for allies 1. In the first the name holds a comma
  // without quotes, which is no separator once the file uses semicolons; in the second an empty
  // line after the header must be passed over.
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
  // Three rows but two units counted, as one row repeats the fuel its unit already has.
  WriteText(dir_ / "units.csv", "side,slot,fuel\nallies,0,1\naxis,0,2\naxis,3,40\n");
  const Outcome run = Run({"import", "--dry-run", "game.sav", "units.csv"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "game.sav: 2 units would change (dry run, nothing written)\n");
  EXPECT_EQ(FileBytes("game.sav"), game_);
  // A dry run checks values like a real import: 256 is beyond the 0-255 of fuel, so it ends with
  // 1.
  WriteText(dir_ / "units.csv", "side,slot,fuel\nallies,0,256\n");
  EXPECT_EQ(Run({"import", "--dry-run", "game.sav", "units.csv"}).code, 1);
}

// The dialects of spreadsheet programs, each with one edit: that edit and
// nothing else reaches the file; unedited, the same file is no change.
TEST_F(CliTest, ImportsWhatSpreadsheetsWrite) {
  using Dialect = fixtures::SpreadsheetDialect;
  using Encoding = Dialect::Encoding;
  // Parsed into records first, so that each dialect below writes the same content in its own
  // encoding, separator, quoting and line ends.
  const fixtures::CsvRecords exported =
      RecordsOf(Run({"export", "game.sav", "--equipment", "panzequp.eqp"}).out);
  const auto without_names = [](fixtures::CsvRecords records) {
    // Starts at 1 to keep the header. Columns 2, 4 and 6 hold the names of the unit, its equipment
    // and its transport; an empty cell there is taken as nothing to check, not as a wish to clear
    // the name.
    for (std::size_t row = 1; row < records.size(); ++row)
      for (const std::size_t column : {2, 4, 6}) records[row][column].clear();
    return records;
  };
  const struct {
    const char* what;
    Dialect dialect;
    fixtures::CsvRecords records;
    // What the program adds to its result line when it had to settle on an encoding, here for text
    // that is not valid UTF-8. Empty where the text needs no such remark.
    const char* read_as = "";
  } cases[] = {
      {"Excel in a European locale", {Encoding::Utf8WithMark, ';', "\r\n"}, exported},
      {"Excel's plain CSV", {Encoding::Windows1252, ',', "\r\n"}, exported,
       " (read as Windows-1252)"},
      {"Excel's Unicode text", {Encoding::Utf16LeWithMark, '\t', "\r\n"}, exported},
      {"a sep line", {.separator = ';', .separator_line = true}, exported},
      {"pandas", {.whole_as_fraction = true}, exported},
      {"LibreOffice quoting all", {.quote_all = true}, exported},
      {"old Mac line ends", {.line_end = "\r"}, exported},
      {"headers as typed", {.header_as_typed = true}, exported},
      {"empty name cells", {}, without_names(exported)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::CsvRecords edited = c.records;
    edited[4][9] = "77";  // the axis unit in slot 0: fuel
    const std::vector<std::string> args{"import", "game.sav", "units.csv", "--equipment",
                                        "panzequp.eqp"};
    // First the edited table, which must change one byte and make a backup, then from a restored
    // file the unedited one, which must change nothing. The second half would catch a dialect
    // whose numbers or names are misread into differences.
    WriteText(dir_ / "units.csv", fixtures::SpreadsheetCsv(edited, c.dialect));
    Outcome run = Run(args);
    EXPECT_EQ(run.err, "");
    ExpectSaved(run, std::string("game.sav: 1 unit changed") + c.read_as, game_);
    Bytes expected = game_;
    expected[Slot(0, 0) + kFuel] = 77;
    EXPECT_EQ(FileBytes("game.sav"), expected);

    // Without this the file would still hold fuel 77, and the unedited table would set it back
    // instead of changing nothing.
    fixtures::ModderGame().Write(dir_ / "game.sav");
    WriteText(dir_ / "units.csv", fixtures::SpreadsheetCsv(c.records, c.dialect));
    run = Run(args);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("no change") + c.read_as + "\n");
    EXPECT_EQ(FileBytes("game.sav"), game_);
  }
}

// Names that a spreadsheet would run as formulas are written with an
// apostrophe before them, and read back without it; numbers never get one.
TEST_F(CliTest, NamesAreGuardedAgainstFormulas) {
  fixtures::SavedGame game = fixtures::ModderGame();
  // One name for each first character that is guarded in unit names: =, +, -, @ and tab. A
  // carriage return is tried below in an equipment name.
  const std::vector<std::string> names{"=1+1", "+Kestrel", "-Gun", "@SUM(A1)", "\tTab"};
  // In the order of the table's rows, so that names[i] is found in record i + 1, after the header.
  // The check for 6 records, five units and the header, protects the indexing that follows.
  const std::pair<int, int> units[] = {{1, 0}, {1, 1}, {1, 7}, {0, 0}, {0, 3}};
  for (std::size_t i = 0; i < names.size(); ++i)
    game.Unit(units[i].first, units[i].second).Name(names[i]);
  game.Write(dir_ / "game.sav");
  fixtures::EquipmentFile equipment = fixtures::ModderEquipment();
  equipment.Name(0, "=HYPERLINK(\"x\")").Name(1, "\rcr");
  equipment.Write(dir_ / "panzequp.eqp");

  const std::string units_csv = Run({"export", "game.sav", "--equipment", "panzequp.eqp"}).out;
  const fixtures::CsvRecords records = RecordsOf(units_csv);
  ASSERT_EQ(records.size(), 6u);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(records[i + 1][2], "'" + names[i]);
  // The guard covers the names taken from the equipment file as well: column 4 is the name of the
  // unit's equipment and column 6 that of its transport.
  EXPECT_EQ(records[1][4], "'=HYPERLINK(\"x\")");
  EXPECT_EQ(records[2][6], "'\rcr");
  // A negative number begins with a minus sign like a guarded name, but must stay a plain number
  // for the spreadsheet to calculate with.
  EXPECT_EQ(records[3][18], "-3");  // kills
  const std::string types_csv = Run({"export", "panzequp.eqp"}).out;
  // Looks at the raw text, where the field is in quotes and each quote within it is doubled; the
  // apostrophe goes inside the quotes, as part of the field.
  EXPECT_NE(types_csv.find("\n1,\"'=HYPERLINK(\"\"x\"\")\",Tank,"), std::string::npos);
  EXPECT_NE(types_csv.find("\n2,\"'\rcr\",Artillery,"), std::string::npos);

  WriteText(dir_ / "units.csv", units_csv);
  EXPECT_EQ(Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"}).out,
            "no change\n");
  WriteText(dir_ / "types.csv", types_csv);
  EXPECT_EQ(Run({"import", "panzequp.eqp", "types.csv"}).out, "no change\n");
  // A name given without its guard is not the file's.
  WriteText(dir_ / "units.csv", "side,slot,name\nallies,0,'+1\n");
  // The message quotes the cell as it was typed, with its apostrophe, between two quotes of its
  // own, hence the two at the start. The file's name is shown without a guard.
  EXPECT_EQ(Run({"import", "game.sav", "units.csv"}).err,
            "units.csv:2: name: ''+1' is not the file's '=1+1'\n");
}

TEST_F(CliTest, ExportsForTheSpreadsheetAtHand) {
  const std::string plain = Run({"export", "game.sav", "--equipment", "panzequp.eqp"}).out;
  // Each call exports the same game with some options more and requires a clean exit, so the
  // checks below deal with the text alone.
  const auto exported = [&](std::vector<std::string> options) {
    std::vector<std::string> args{"export", "game.sav", "--equipment", "panzequp.eqp"};
    args.insert(args.end(), options.begin(), options.end());
    const Outcome run = Run(args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    return run.out;
  };
  EXPECT_EQ(exported({"--bom"}), "\xEF\xBB\xBF" + plain);
  const std::string semicolons = exported({"--separator", ";"});
  EXPECT_TRUE(semicolons.starts_with("side;slot;name;equipment;equipment_name;"));
  // The name keeps its quotes although a comma no longer separates anything here.
  EXPECT_NE(semicolons.find("\nallies;1;\"2 Gun, heavy\";2;\"Gun, heavy\";2;"), std::string::npos);
  // --excel stands for the semicolon and the byte-order mark together; the next check spells the
  // two out and uses the form with an equals sign.
  EXPECT_EQ(exported({"--excel"}), "\xEF\xBB\xBF" + semicolons);
  EXPECT_EQ(exported({"--separator=;", "--bom"}), "\xEF\xBB\xBF" + semicolons);
  const std::string tabs = exported({"--separator", "tab"});
  EXPECT_TRUE(tabs.starts_with("side\tslot\tname\t"));
  for (const std::string& table : {semicolons, tabs}) {
    // The separator changes the text and not the content: both tables parse to the records of the
    // plain one, and the import below takes them without being told which separator was used.
    EXPECT_EQ(RecordsOf(table), RecordsOf(plain));
    WriteText(dir_ / "units.csv", table);
    EXPECT_EQ(Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"}).out,
              "no change\n");
  }
  EXPECT_TRUE(Run({"export", "panzequp.eqp", "--excel"}).out.starts_with(
      "\xEF\xBB\xBFnumber;name;class;month;year;val;"));

  // Mistakes in the command line, so they end with 2 before a file matters: the import names a
  // units.csv that holds the last table and is not looked into. The start of the message is
  // compared, as more text may follow it.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"export", "game.sav", "--separator", "|"}, "muro-cli: the separator is , or ; or tab, not '|'\n"},
      {{"export", "game.sav", "--separator"}, "muro-cli: --separator needs , or ; or tab\n"},
      {{"import", "game.sav", "units.csv", "--bom"},
       "muro-cli: --bom, --separator and --excel are for export only\n"},
      {{"prestige", "game.sav", "--excel"},
       "muro-cli: --bom, --separator and --excel are for export only\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
  }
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
      {"game.sav", "side,slot,fuel\nallies,0,\"3\n", "units.csv:2: fuel: the quoted field has no closing quote\n"},
      // Named by the header as the table writes it.
      {"game.sav", "Side, Slot ,  Fuel \nallies,0,300\n", "units.csv:2: Fuel: 300 is out of range 0-255\n"},
      {"game.sav", "side,slot,fuel,ammo,strength\nallies,0,8.5,8.00,x.0\n",
       "units.csv:2: strength: 'x.0' is not a number\n"
       "units.csv:2: fuel: '8.5' is not a whole number\n"},
      {"game.sav", "side;slot;slot\n", "units.csv:1: column 3: the name \"slot\" is also that of column 2\n"},
      {"game.sav", "Seite\tPl\xE4tze\n",
       "units.csv:1: unknown column 'Seite'\n"
       "units.csv:1: unknown column 'Pl\xC3\xA4tze'\n"
       "units.csv:1: no column is known (read as Windows-1252 with a tab between fields)\n"
       "units.csv:1: no column 'side'\n"
       "units.csv:1: no column 'slot'\n"},
      // The rename of Replace must fit the 20 bytes of the name.
      {"game.sav", "side,slot,equipment\naxis,0,3\n",
       "units.csv:2: equipment: the unit's name with 'Mortar \"Kiwi\"' does not fit\n"},
      {"panzequp.eqp", "number,val,date\n1,256,1/39\n2,1,13/40\n3,1,3/46\n4,1,4-42\n",
       "types.csv:2: val: 256 is out of range 0-255\n"
       "types.csv:3: date: month 13 is out of range 1-12\n"
       "types.csv:4: date: year 46 is out of range 30-45\n"
       "types.csv:5: date: '4-42' is not month/year\n"},
      {"panzequp.eqp", "number,month,year\n1,13,39\n2,2,46\n3,0.0,1\n",
       "types.csv:2: month: 13 is out of range 1-12\n"
       "types.csv:3: year: 46 is out of range 30-45\n"
       "types.csv:4: month: 0 is out of range 1-12\n"},
      {"panzequp.eqp", "number,date,year\n1,1/39,39\n",
       "types.csv:1: date: not together with month and year\n"},
      {"panzequp.eqp", "number,name,class,tt\n0,x,y,z\n2,Gun,Tank,Air\n",
       "types.csv:2: number: 0 is out of range 1-424\n"
       "types.csv:3: name: 'Gun' is not the file's 'Gun, heavy'\n"
       "types.csv:3: class: 'Tank' is not the file's 'Artillery'\n"
       "types.csv:3: tt: 'Air' is not the file's 'Hard'\n"},
      {"panzequp.eqp", "side,slot\n", "types.csv:1: unknown column 'side'\n"
                                      "types.csv:1: unknown column 'slot'\n"
                                      "types.csv:1: no column is known (read as UTF-8 with ',' between fields)\n"
                                      "types.csv:1: no column 'number'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    // The errors begin with the CSV's own name, so each kind of file gets the name that its
    // expected lines carry.
    const std::string csv = std::string(c.file) == "game.sav" ? "units.csv" : "types.csv";
    WriteText(dir_ / csv, c.csv);
    // Unit tables are imported with the catalogue, which the rename case needs. An equipment file
    // takes no --equipment; giving it one is a command-line error with code 2.
    std::vector<std::string> args{"import", c.file, csv};
    if (csv == "units.csv") args.insert(args.end(), {"--equipment", "panzequp.eqp"});
    const Outcome run = Run(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // Neither file is restored between cases because none of them may write; a write by one case
    // fails here and in those after it.
    EXPECT_EQ(FileBytes("game.sav"), game_);
    EXPECT_EQ(FileBytes("panzequp.eqp"), equipment_);
  }
}

// Save's position check covers every unit, also those the table leaves out;
// byte 196 below 38 relaxes X and Y to 255.
TEST_F(CliTest, ThePositionCheckCoversEveryUnit) {
  fixtures::SavedGame game = fixtures::ModderGame();
  // The position out of range belongs to axis 3, while the table below names allies 0 alone. The
  // import must still refuse, and the error names the saved game and the unit, since no line of
  // the CSV is to blame.
  game.Unit(0, 3).Strength(5).X(255);
  game.Write(dir_ / "game.sav");
  WriteText(dir_ / "units.csv", "side,slot,fuel\nallies,0,3\n");
  Outcome run = Run({"import", "game.sav", "units.csv"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "game.sav: axis 3: x: 255 is out of range 1-254\n");
  EXPECT_EQ(FileBytes("game.sav"), game.Bytes());

  // 37 is just below the limit of 38, so the 255 of axis 3 passes now, and so does the 255 that
  // the table gives allies 0. The setter changes game itself, so game.Bytes() below is what the
  // backup must hold.
  game.CoordinateByte(37).Write(dir_ / "game.sav");
  WriteText(dir_ / "units.csv", "side,slot,fuel,y\nallies,0,3,255\n");
  run = Run({"import", "game.sav", "units.csv"});
  EXPECT_EQ(run.err, "");
  ExpectSaved(run, "game.sav: 1 unit changed", game.Bytes());
}

TEST_F(CliTest, Prestige) {
  // With no side given the command just prints both values and writes nothing.
  Outcome run = Run({"prestige", "game.sav"});
  EXPECT_EQ(run.out, "allies: 1200\naxis: 800\n");
  // The highest value that 16 bits hold; one more is refused below.
  run = Run({"prestige", "game.sav", "axis", "65535"});
  ExpectSaved(run, "game.sav: axis prestige 800 -> 65535", game_);
  EXPECT_EQ(run.code, 0);
  Bytes expected = game_;
  common::Put16(expected, fixtures::ModderGame().PrestigePos(0), 65535);
  EXPECT_EQ(FileBytes("game.sav"), expected);
  // The value is already there, so there is neither a write nor a backup.
  EXPECT_EQ(Run({"prestige", "game.sav", "axis", "65535"}).out, "no change\n");

  // A bad amount ends with 1, a command line that makes no sense with 2. The last case is refused
  // for its ending, in capitals, which marks it as an equipment file. Just the start of each
  // message is compared.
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
  // Compared with the state after the one good write: the refused commands must not have changed
  // it.
  EXPECT_EQ(FileBytes("game.sav"), expected);
}

// Writers that overlap: each import takes the file's lock before it reads,
// so none writes over another's change.
TEST_F(CliTest, TwentyImportsAtOnceAllKeepTheirChange) {
  fixtures::SavedGame game = fixtures::ModderGame();
  // Slots 20 to 39 of the allies, above those the fixture uses, so that slot >= 20 picks out
  // exactly these twenty units later.
  for (int i = 0; i < 20; ++i) game.Unit(1, 20 + i).Name("Unit " + std::to_string(i)).Equipment(1);
  game.Write(dir_ / "many.sav");
  // An absolute path, because each writer below runs in a folder of its own, where a relative name
  // would not lead to this file.
  const std::string many = (dir_ / "many.sav").string();
  const std::string table = Run({"export", many, "--equipment", "panzequp.eqp"}).out;
  cli::csv::ReadResult read = cli::csv::Read(table);
  ASSERT_TRUE(read.ok());
  const auto slot = cli::csv::FindColumn(read.table, "slot");
  const auto fuel = cli::csv::FindColumn(read.table, "fuel");
  ASSERT_TRUE(slot && fuel);
  std::vector<std::string> csvs;
  for (const auto& row : read.table.rows) {
    const int at = std::stoi(row.fields.at(*slot));
    if (at < 20) continue;
    std::vector<std::string> fields = row.fields;
    // A value of its own for each slot, 120 for slot 20 up to 139 for slot 39, all within the 255
    // of fuel. A change lost to another writer then shows as the wrong number for its slot.
    fields.at(*fuel) = std::to_string(100 + at);
    const fs::path csv = dir_ / ("unit" + std::to_string(at) + ".csv");
    // The header and a single row, so an import states nothing about the other nineteen units; a
    // full table would set them back to their old fuel by itself.
    const std::vector<std::vector<std::string>> records{read.table.header, fields};
    WriteText(csv, cli::csv::Write(records));
    csvs.push_back(csv.string());
  }
  ASSERT_EQ(csvs.size(), 20u);
  // Sized before the threads start: each writes its own element and the vector never grows, so
  // they need no lock among themselves.
  std::vector<Outcome> runs(csvs.size());
  {
    // A jthread joins when it is destroyed, so the closing brace of this block waits for all
    // writers. The vectors they refer to are declared outside and outlive them; reading runs
    // before that brace would be a race.
    std::vector<std::jthread> writers;
    for (std::size_t i = 0; i < csvs.size(); ++i) {
      const fs::path place = dir_ / ("run" + std::to_string(i));
      fs::create_directories(place);
      // The index and the folder are copied, since both change or end with each turn of the loop;
      // the rest is taken by reference and lasts until the join.
      writers.emplace_back([&, i, place] {
        runs[i] = RunProgram(program().string(), place,
                             {"import", many, csvs[i], "--equipment", (dir_ / "panzequp.eqp").string()},
                             {"HOME=" + (dir_ / "home").string(), "PATH=/usr/bin:/bin"});
      });
    }
  }
  for (const Outcome& run : runs) {
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with(many + ": 1 unit changed")) << run.out;
  }
  // Read back from the file itself, since a writer can report success and still have its change
  // overwritten by a later one. The column positions found in the first table are used again, so
  // both exports must have the same columns.
  const cli::csv::ReadResult after = cli::csv::Read(Run({"export", many}).out);
  ASSERT_TRUE(after.ok());
  int changed = 0;
  for (const auto& row : after.table.rows) {
    const int at = std::stoi(row.fields.at(*slot));
    if (at < 20) continue;
    EXPECT_EQ(row.fields.at(*fuel), std::to_string(100 + at)) << "slot " << at;
    ++changed;
  }
  // Without the count, units missing from the table would go unnoticed, as the loop checks just
  // the rows it finds.
  EXPECT_EQ(changed, 20);
}

// What another writer (the game takes no lock) left between the read and the
// write is never written over.
TEST_F(CliTest, AFileChangedSinceItWasReadIsNotWritten) {
  // Calls the write step directly, because the moment between read and write cannot be hit
  // reliably from outside. other is what the program wants to write: the game as read with one bit
  // of fuel flipped, so it is sure to differ.
  Bytes other = game_;
  other[Slot(1, 0) + kFuel] ^= 1;
  // An empty saved game plays the other writer's file. It differs from game_, the content that
  // WriteBack is told to expect on disk, and so the write must be refused and these bytes kept.
  fixtures::SavedGame().Write(dir_ / "game.sav");
  const Bytes theirs = FileBytes("game.sav");
  const cli::WriteOutcome written =
      cli::WriteBack((dir_ / "game.sav").string(), other, backups::KnownOf(game_, {}));
  EXPECT_FALSE(written.ok);
  EXPECT_EQ(written.failure, (dir_ / "game.sav").string() +
                                 " changed on disk while muro-cli worked on it; nothing was written.");
  EXPECT_EQ(FileBytes("game.sav"), theirs);
}

#ifndef _WIN32
// Backups that would go through a link into a folder of another's: none is
// made, nothing is written, and the line says which folder and why.
TEST_F(CliTest, ABackupsFolderThatIsALinkIsNotUsedAndNothingIsWritten) {
  // The link stands where the program would make its own backups folder. It leads to an existing,
  // empty folder, so following it would work and leave a file there, which the check at the end
  // would find.
  fs::create_directories(dir_ / "theirs");
  fs::create_directory_symlink(dir_ / "theirs", dir_ / "bin" / "backups");
  const Outcome run = Run({"prestige", "game.sav", "allies", "123"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "muro-cli: The folder " + (dir_ / "bin" / "backups").string() +
                         " cannot be used: it is a link. game.sav was not saved, as no backup of "
                         "it could be kept.\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "theirs"));
  EXPECT_EQ(FileBytes("game.sav"), game_);
}

TEST_F(CliTest, OnlyRegularFilesAreReadAndWithinTheirLimit) {
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here: a program that opens before it looks at the kind of file would hang instead of failing.
  for (const char* name : {"fifo.sav", "fifo.eqp", "fifo.csv"})
    ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0);
  WriteText(dir_ / "units.csv", "side,slot\n");
  WriteText(dir_ / "big.csv", "side,slot\n");
  // One byte more than 64 MiB, the smallest size that is too large. The file is stretched by its
  // length and not filled by the test.
  fs::resize_file(dir_ / "big.csv", (std::uintmax_t{64} << 20) + 1);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"export", "fifo.sav"}, "muro-cli: fifo.sav is not a regular file.\n"},
      {{"import", "fifo.sav", "units.csv"}, "muro-cli: fifo.sav is not a regular file.\n"},
      {{"export", "fifo.eqp"}, "muro-cli: fifo.eqp is not a regular file.\n"},
      {{"export", "/dev/zero"}, "muro-cli: /dev/zero is not a regular file.\n"},
      {{"export", "game.sav", "--equipment", "fifo.eqp"},
       "muro-cli: the equipment file fifo.eqp is not a regular file.\n"},
      {{"import", "game.sav", "fifo.csv"}, "muro-cli: fifo.csv is not a regular file.\n"},
      {{"import", "game.sav", "big.csv"}, "muro-cli: big.csv is larger than 64 MiB.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.err);
  }
  // Settings that are a FIFO or a device are not read: the names stay empty,
  // and it says so.
  for (const char* settings : {"fifo", "/dev/zero"}) {
    SCOPED_TRACE(settings);
    // Clears what the turn before left, as neither a FIFO nor a link can be made where a file
    // already is. On the first turn there is nothing to remove, which is no error.
    fs::remove(dir_ / "bin" / "muro.ini");
    if (std::string_view(settings) == "fifo")
      ASSERT_EQ(::mkfifo((dir_ / "bin" / "muro.ini").c_str(), 0600), 0);
    else
      fs::create_symlink(settings, dir_ / "bin" / "muro.ini");
    const Outcome run = Run({"export", "game.sav"});
    // Settings are optional, so an unusable one costs just the names and the run succeeds; the
    // FIFO given by --equipment above ended it with 1.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "muro-cli: names are empty: no equipment file; give --equipment FILE\n");
  }
  EXPECT_EQ(FileBytes("game.sav"), game_);
}
#endif

// A field of a million newlines or a name with control characters gives
// one short line on the terminal.
TEST_F(CliTest, ErrorLinesQuoteAFieldShortAndEscaped) {
  const std::string units = Run({"export", "game.sav", "--equipment", "panzequp.eqp"}).out;
  // Over a million newlines in one field: printed as they are, they would flood the terminal.
  WriteText(dir_ / "units.csv", Edited(units, 0, "fuel", std::string(1u << 20, '\n')));
  const Outcome run = Run({"import", "game.sav", "units.csv", "--equipment", "panzequp.eqp"});
  EXPECT_EQ(run.code, 1);
  // The single newline is the one that ends the message; those of the field must have been
  // escaped.
  EXPECT_EQ(std::ranges::count(run.err, '\n'), 1) << run.err.substr(0, 200);
  // The limit of 60 counts characters of the field and not of the printed text: 60 newlines become
  // 120 characters, then the dots show that more followed.
  EXPECT_NE(run.err.find("'" + std::string() + [] {
              std::string sixty;
              for (int i = 0; i < 60; ++i) sixty += "\\n";
              return sixty;
            }() + "...' is not a number"),
            std::string::npos)
      << run.err.substr(0, 400);
  // The escape sequence in this name clears the screen on many terminals, so file names in
  // messages are escaped like fields.
  const Outcome named = Run({"export", "ga\tme\x1b[2J.sav"});
  EXPECT_EQ(named.err, "muro-cli: ga\\tme\\x1b[2J.sav cannot be read.\n");
  // Covers what counts as printable: 0xFF is not valid UTF-8 and is escaped, and so are C2 85,
  // valid UTF-8 for a control character. C3 A9 is an accented letter and stays as it is.
  EXPECT_EQ(common::Printable("a\nb\tc\x7f\xff\xc2\x85\xc3\xa9", 60), "a\\nb\\tc\\x7f\\xff\\xc2\\x85\xc3\xa9");
  EXPECT_EQ(common::QuotedField(std::string(100, 'x')), "'" + std::string(60, 'x') + "...'");
}

TEST_F(CliTest, CommandLineAndFilesThatCannotBeRead) {
  // Six bytes, so the file exists and can be read but is too short for a saved game; that gives
  // another message than a missing file.
  WriteText(dir_ / "short.sav", "Allied");
  WriteText(dir_ / "units.csv", "side,slot\n");
  WriteText(dir_ / "big.csv", "side,slot\n");
  fs::resize_file(dir_ / "big.csv", (64u << 20) + 1);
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
      {{"import", "game.sav", "units.csv", "--csv"}, 2, "", "muro-cli: --csv is for diff only\n"},
      {{"export", "panzequp.eqp", "--equipment", "panzequp.eqp"}, 2, "", "muro-cli: --equipment is"},
      {{"export", "none.sav"}, 1, "", "muro-cli: none.sav cannot be read.\n"},
      {{"export", "short.sav"}, 1, "", "muro-cli: short.sav is too short to be a saved game.\n"},
      {{"export", "none.eqp"}, 1, "", "muro-cli: none.eqp cannot be read.\n"},
      {{"export", "game.sav", "--equipment", "none.eqp"}, 1, "",
       "muro-cli: the equipment file none.eqp cannot be read.\n"},
      {{"import", "game.sav", "none.csv"}, 1, "", "muro-cli: none.csv cannot be read.\n"},
      {{"import", "game.sav", "big.csv"}, 1, "", "muro-cli: big.csv is larger than 64 MiB.\n"},
      {{"import", "none.sav", "units.csv"}, 1, "", "muro-cli: none.sav cannot be opened for editing.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    // With code 1 the whole error text must match, so no usage may follow a fault in a file.
    // Command-line mistakes end with 2 and print the usage after the message, of which the start
    // is enough.
    if (c.code == 1) {
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
  }
  // Help that was asked for goes to the output with code 0, while the same usage after a mistake
  // goes to the error stream with code 2.
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  // Searching backwards from position 0 can match at the very start and nowhere else, so this
  // checks how the text begins.
  EXPECT_EQ(help.out.rfind("Usage: muro-cli export FILE", 0), 0u);
  EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
}

// The kind is judged by the name alone; none of these files exists. Just the last ending of the
// file's own name counts: not a folder called .eqp, not an .eqp with .sav after it, and not a bare
// eqp without a dot.
TEST(CliKind, AnEqpEndingInAnyCaseIsTheEquipmentFile) {
  EXPECT_EQ(cli::KindOf("panzequp.eqp"), cli::FileKind::Equipment);
  EXPECT_EQ(cli::KindOf("/games/AG/PANZEQUP.EQP"), cli::FileKind::Equipment);
  EXPECT_EQ(cli::KindOf("x.EqP"), cli::FileKind::Equipment);
  EXPECT_EQ(cli::KindOf(".eqp/game01.sav"), cli::FileKind::SavedGame);
  EXPECT_EQ(cli::KindOf("eqp"), cli::FileKind::SavedGame);
  EXPECT_EQ(cli::KindOf("game.eqp.sav"), cli::FileKind::SavedGame);
}

}  // namespace
