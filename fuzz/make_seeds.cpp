// Writes the seed corpora of the fuzz targets, made by the fixture builders:
// muro_fuzz_seeds <directory> fills <directory>/<target>/ for each target.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tables.h"
#include "model/backups/digest.h"
#include "model/savegame/game.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/modder_files.h"
#include "tests/fixtures/saved_game.h"
#include "tests/fixtures/spreadsheet_csv.h"

namespace {

namespace fs = std::filesystem;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using Bytes = std::vector<std::uint8_t>;

// Set when a seed cannot be written; the remaining seeds are still tried, and main then returns 1.
bool failed = false;

void Put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
    failed = true;
  }
}

void Put(const fs::path& dir, const std::string& name, std::string_view text) {
  // The copy goes by the view's length, so zero bytes inside the text are kept.
  Put(dir, name, Bytes(text.begin(), text.end()));
}

void Settings(const fs::path& dir) {
  // FormatIni takes no arguments and writes the program-wide settings, so they have to be filled
  // in before the call.
  settings::szEqpName = "c:\\game\\data\\panzequp.eqp";
  settings::szDirName = "c:\\game\\data";
  settings::MaxTrue.fill(0);
  settings::DefMax();
  const std::string written = settings::FormatIni();
  Put(dir, "first-run", written);
  std::string lf;
  for (char c : written)
    if (c != '\r') lf.push_back(c);
  Put(dir, "lf-only", lf);
  // Thirteen fields follow the two path lines, as in the next three seeds; here tabs, line ends
  // and runs of spaces part them.
  Put(dir, "spread", "/data/eqp\r\n/data\r\n 599\t15\n255  255\n8 5\n1 1 1 1 1 1 1");
  Put(dir, "bad-flag", "a\r\nb\r\n1 2 3 4 5 6 1 abc 1 1 1 1 1 ");
  // 0x1A, the end-of-file mark of DOS text files, sits right after a digit. The space behind it
  // also ends the hex escape, which would otherwise take in the 3.
  Put(dir, "end-mark", std::string("path\r\ndir\r\n1 2\x1a 3 4 5 6 1 1 1 1 1 1 1 "));
  // Both paths are longer than 79 characters, and the numbers go past 32 bits (1234567890123) and
  // past signed 16 bits (40000).
  Put(dir, "long",
      std::string(200, 'p') + "\r\n" + std::string(90, 'd') + "\r\n" +
          "1234567890123 2 3 4 5 6 -32768 32767 40000 +1 -0 0 1 ");
  Put(dir, "line-one-only", "c:\\panzequp.eqp");
}

// A game with a unit of every kind the stores treat apart.
SavedGame Mixed() {
  SavedGame game;
  game.Unit(1, 0).Name("1 Alpha").Experience(235).Transport(5);
  game.Unit(1, 2).Name("2 Bravo").ExperienceBytes(150, 1);  // shown 250, stored 50 and 2
  game.Unit(1, 7).Name("3 Delta").X(0);                     // refused: X below 1
  game.Unit(1, 9).Name("4 Echo").Moves(255);                // refused: above 254
  game.Unit(0, 1).Name("5 Foxtrot").Strength(0).X(255);     // deleted: not position-checked
  // The name is exactly 20 characters, so it fills its field without a zero byte. 424 is the
  // number of the last catalogue entry, as numbers start at 1.
  game.Unit(0, 4).Name("6 Golf Twenty Bytes!").Transport(424);
  // 700 is above 424, so this transport names no catalogue entry.
  game.Unit(0, 5).Name("7 Hotel").Experience(599).Transport(700);
  // Both values are above 32767 and would turn negative if read as signed 16-bit numbers.
  game.Prestige(1, 40000).Prestige(0, 65535);
  return game;
}

void SavedGames(const fs::path& dir) {
  Put(dir, "mixed", Mixed().Bytes());
  // Each variant starts from a new Mixed(), so a change made for one seed does not carry over into
  // the next.
  SavedGame program = Mixed();
  program.Program(39000);
  Put(dir, "program", program.Bytes());
  SavedGame relaxed = Mixed();
  relaxed.CoordinateByte(20).Unit(1, 3).Name("8 India").X(255).Y(255);
  Put(dir, "relaxed", relaxed.Bytes());
  SavedGame bare;
  bare.TotalSize(27957).NoMarker();
  bare.Unit(1, 159).Name("9 Last");
  bare.Unit(0, 159).Name("10 Last");
  Put(dir, "no-marker", bare.Bytes());
  SavedGame large = Mixed();
  large.TotalSize(66000).Marker(65000).AlsoMarker(64500);
  Put(dir, "large", large.Bytes());
  SavedGame full;
  // Takes every third slot on both sides, with the slot number in the name so that each line can
  // be told apart.
  for (int slot = 0; slot < fixtures::Layout::kSlots; slot += 3) {
    full.Unit(1, slot).Name(std::to_string(slot) + " Side one");
    full.Unit(0, slot).Name(std::to_string(slot) + " Side zero");
  }
  Put(dir, "many", full.Bytes());
  SavedGame cut;
  cut.TotalSize(30000).Marker(28000);
  Put(dir, "too-short", cut.Bytes());
  // Files thick with the markers' first letters, so that the search meets
  // many false starts before the marker.
  Bytes dense(40000, 'A');
  // The marker takes the last six bytes, 39994 to 39999, so it ends exactly where the file does.
  std::copy_n("Allied", 6, dense.end() - 6);
  Put(dir, "dense-a", dense);
  Bytes dense_p(40000, 'P');
  std::copy_n("Allied", 6, dense_p.end() - 6);
  // Lands on bytes 39980 to 39986, which leaves seven filler bytes before "Allied" and keeps the
  // markers from overlapping.
  std::copy_n("Program", 7, dense_p.end() - 20);
  Put(dir, "dense-p", dense_p);
}

void EquipmentFiles(const fs::path& dir) {
  Put(dir, "full", EquipmentFile().Bytes());
  // The file ends five bytes into the first name, so neither a zero byte nor the field's end
  // closes it, and the later records are absent.
  Put(dir, "cut-in-name-0", EquipmentFile().TruncateTo(EquipmentFile::RecordPos(0) + 5).Bytes());
  // The last record keeps 30 of its 50 bytes: the name and the class are there, the rest is cut
  // short.
  Put(dir, "cut-in-stats-423",
      EquipmentFile().TruncateTo(EquipmentFile::RecordPos(423) + 30).Bytes());
  Put(dir, "trailing", EquipmentFile().Trailing({1, 2, 3, 4, 5, 6, 7, 8}).Bytes());
  EquipmentFile odd;
  // Entry 1 gets 20 characters and so no zero byte. On the next line, class 17 equals the number
  // that the filter uses for All, and 255 is the highest a byte holds.
  odd.Date(0, 0, 40).Date(17, 13, 29).Name(1, "Twenty bytes, no end").Name(5, "Type 001");
  odd.Class(2, 17).Class(3, 255).Set(4, fixtures::Stat::Tt, 9);
  Put(dir, "odd", odd.Bytes());
}

// The field texts, each ended by a backslash and one more character, as the
// targets' data provider splits them.
std::string Texts(const std::vector<std::string>& texts) {
  std::string joined;
  // An empty text still adds its two ending characters, so it counts as a field. A text must not
  // hold a backslash itself, as that would be read as an ending or an escape.
  for (const std::string& text : texts) joined += text + "\\|";
  return joined;
}

void FieldTexts(const fs::path& dir) {
  // Both lists hold 22 texts, and the order matters: the provider hands them out one after
  // another, so an inserted text shifts each later one to another field.
  Put(dir, "valid",
      Texts({"599", "15",  "255", "255", "8",     "5",   "1", "254", "65535", "599",   "15",
             "255", "255", "8",   "5",   "12/45", "255", "0", " 7",  "+3",    "12abc", ""}));
  // Several entries lie one past a value of the valid list, such as 600, 256 and 65536; others
  // have leading zeros, or a sign with no digits.
  Put(dir, "edges",
      Texts({"600",    "-1",         "00000000300", "abc",  "256",  "255", "0", "255",
             "65536",  "0000000599", "12345678",    "256",  "-0",   "+",   " ", "1/30",
             "6/41/2", "13/40",      "0/40",        "6/29", "6/46", "300"}));
}

// CSV files as muro-cli writes them and as spreadsheets save them, and a few
// that the reader refuses.
void CsvFiles(const fs::path& dir) {
  std::string stats = "type,name,class,fuel,note\n";
  // Every fifth row has a quoted note with doubled quotes and a comma. Row 5 has class 5 and fuel
  // 35, and row 17 is back at class 0.
  for (int i = 0; i < 40; ++i)
    stats += std::to_string(i) + ",Type " + std::to_string(i) + "," + std::to_string(i % 17) + "," +
             std::to_string(i * 7 % 100) +
             (i % 5 == 0 ? ",\"with \"\"quotes\"\", and comma\"\n" : ",\n");
  Put(dir, "stats", stats);
  // A line break inside quotes belongs to the name. The literal is split before "bung" because the
  // hex escape would otherwise take in the b.
  Put(dir, "units",
      "side,slot,name,experience\n1,0,1 Alpha,235\n1,2,\"2 Bravo\nsecond line\",250\n"
      "0,4,\xC3\x9C"
      "bung \xE2\x82\xAC,0\n");
  // Combines a UTF-8 byte order mark, semicolons, an empty row, and a quoted separator and line
  // end.
  Put(dir, "spreadsheet",
      "\xEF\xBB\xBF"
      "side;slot;name\r\n1;0;\"a;b\"\r\n\r\n0;1;\"x\r\ny\"\r\n");
  Put(dir, "blank-lines", "\n\r\na,b\n\n1,2\r\n\n3,\n\r");
  Put(dir, "one-column",
      "only\n\"\"\nx\n\"\xEF\xBB\xBF"
      "mark\"\n");
  // In turn: a column named twice, a row too short, a quote inside a plain field, text after a
  // closing quote, a lone carriage return, bytes that are not UTF-8, and a quote left open.
  Put(dir, "errors", "a,b,a\n1\n1,x\"y\n\"z\"w,2\n1\r2,3\n\xE9t\xE9,\xED\xA0\x80\n4,\"open\n5,6\n");
  constexpr char kUtf16[] =
      "\xFF\xFE"
      "a\0,\0b\0\n\0";
  // The explicit length keeps the zero bytes, at the first of which a plain pointer would stop;
  // the 1 taken off is the literal's own terminator.
  Put(dir, "utf16", std::string_view(kUtf16, sizeof kUtf16 - 1));
  // As spreadsheet programs save a table.
  const fixtures::CsvRecords records{{"side", "slot", "name", "fuel"},
                                     {"allies", "0", "L\xC3\xA9g\xC3\xA8re, 1", "8"},
                                     {"axis", "3", "'=1+1", "\xE2\x82\xAC"}};
  using Dialect = fixtures::SpreadsheetDialect;
  using Encoding = Dialect::Encoding;
  // The records stay the same down to the pandas seed, so those seeds differ only in how the table
  // is written.
  Put(dir, "excel-european", fixtures::SpreadsheetCsv(records, {Encoding::Utf8WithMark, ';', "\r\n"}));
  Put(dir, "excel-plain", fixtures::SpreadsheetCsv(records, {Encoding::Windows1252, ',', "\r\n"}));
  Put(dir, "excel-unicode", fixtures::SpreadsheetCsv(records, {Encoding::Utf16LeWithMark, '\t', "\r\n"}));
  Put(dir, "sep-line", fixtures::SpreadsheetCsv(records, {.separator = ';', .separator_line = true}));
  Put(dir, "quote-all-cr", fixtures::SpreadsheetCsv(records, {.line_end = "\r", .quote_all = true}));
  Put(dir, "pandas", fixtures::SpreadsheetCsv(records, {.whole_as_fraction = true, .header_as_typed = true}));
  // D83D DE00 is a whole surrogate pair, while DC00 after the tab is a low surrogate without its
  // partner.
  constexpr char kUtf16Be[] = "\xFE\xFF\0a\0\t\0b\0\n\xD8\x3D\xDE\0\0\t\xDC\0";
  Put(dir, "utf16-be", std::string_view(kUtf16Be, sizeof kUtf16Be - 1));
}

// muro-cli's import: a first byte (bit 0: the equipment file, bit 1: with
// the names), then the table: the exports as they are, and some edits.
void CliImports(const fs::path& dir) {
  const Bytes game = fixtures::ModderGame().Bytes();
  const std::uint32_t offset = savegame::FindOffset(game);
  cli::Names names;
  names.names[0] = "Kestrel IV";
  // The comma forces the export to quote this name.
  names.names[1] = "Gun, heavy";
  // Adding a char to a string prepends even a zero byte, which the literal "\0" would lose.
  Put(dir, "units", '\0' + cli::ExportUnits(game, offset, nullptr));
  Put(dir, "units-named", '\2' + cli::ExportUnits(game, offset, &names));
  Put(dir, "types", '\1' + cli::ExportEquipment(fixtures::ModderEquipment().Bytes()));
  Put(dir, "edits",
      std::string("\2side,slot,equipment,transport,fuel,x,mounted,visible,moved\n") +
          "allies,0,2,1,9,3,1,0,1\naxis,0,1,0,255,254,0,1,0\n");
  Put(dir, "type-edits", "\1number;date;val\r\n4;12/30;255\r\n5;1/45;0\r\n");
  Put(dir, "types-excel",
      '\1' + cli::ExportEquipment(fixtures::ModderEquipment().Bytes(), {';', true}));
  Put(dir, "type-months", "\1Number\tMonth\t year\r3\t12.0\t30\r4\t1\t45.00\r");
  // E9 and E8 are Windows-1252 letters and not valid UTF-8 here. The rows also have empty cells
  // and a whole number written as 8.0.
  Put(dir, "units-1252", std::string("\2side,slot,name,equipment_name,fuel\r\n") +
                             "axis,0,L\xE9g\xE8re 1,,8.0\r\nallies,0,,,12\r\n");
}

void ReplaceInputs(const fs::path& dir) {
  // Nine zero bytes bring "12 Old Name" up to 20, the size of a unit's name field.
  constexpr char kNames[] = "12 Old Name\0\0\0\0\0\0\0\0\0New Tank\0Type 002\0 lead";
  Put(dir, "names", std::string(kNames, sizeof kNames - 1));
  // A name of A's alone has no space for Replace to write after; in the next seed the first space
  // is already at index 0.
  Put(dir, "no-space", std::string(64, 'A'));
  Put(dir, "spaces", std::string(64, ' '));
}

std::string DigestText(std::string_view bytes) {
  // Room for 16 hex digits and the zero byte; the format pads short values with zeros.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(backups::DigestOf(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})));
  return text;
}

// A name, a zero byte, the bytes: a numbered backup of "ab", one cut, an
// older name, a crash's temporary file.
void BackupNames(const fs::path& dir) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte and what follows it. The size 2 and the digest in the name
  // both agree with the bytes "ab".
  Put(dir, "numbered", "GAME01-000001-20261224-101500-2-"s + DigestText("ab") + ".SAV\0ab"s);
  // The name promises three bytes and the digest of "abc", but only two bytes follow.
  Put(dir, "cut", "GAME01-000002-20261224-101500-3-"s + DigestText("abc") + ".SAV\0ab"s);
  Put(dir, "older", "GAME01-20261224-101500-2.SAV\0ab"s);
  Put(dir, "temporary", ".GAME01-000003-20261224-101500-2-0000000000000000.SAV.tmp\0ab"s);
}

}  // namespace

// Two files compared: a first byte (bit 0: the equipment file; the rest:
// the stride of the bytes changed), a second (where they start; bit 7: the
// end cut off), then the old file.
void Diffs(const fs::path& dir) {
  const auto put = [&](const std::string& name, std::uint8_t how, std::uint8_t from,
                       const Bytes& file) {
    Bytes input{how, from};
    input.insert(input.end(), file.begin(), file.end());
    Put(dir, name, input);
  };
  // Bit 0 is clear in 0x10 and 0x00, for saved games, and set in 0x31 and 0x01, for equipment
  // files. Bit 7 in 0x85 and 0x90 asks for the cut and leaves the starts 5 and 16.
  put("game", 0x10, 7, fixtures::ModderGame().Bytes());
  put("game-cut", 0x00, 0x85, Mixed().Bytes());
  put("equipment", 0x31, 3, fixtures::ModderEquipment().Bytes());
  put("equipment-cut", 0x01, 0x90, fixtures::EquipmentFile().Bytes());
}

int main(int argc, char** argv) {
  // Wrong usage returns 2, apart from the 1 for a seed that could not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  Settings(root / "settings");
  SavedGames(root / "savegame");
  EquipmentFiles(root / "equipment");
  FieldTexts(root / "fields");
  ReplaceInputs(root / "replace");
  CsvFiles(root / "csv");
  CliImports(root / "cli_import");
  Diffs(root / "diff");
  BackupNames(root / "backup_names");
  return failed ? 1 : 0;
}
