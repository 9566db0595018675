// The changes between two saved games and between two equipment files, as
// the lines the Changes list and muro-cli diff show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/equipment/diff.h"
#include "model/savegame/diff.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"

namespace {

using Lines = std::vector<std::string>;

// Hands the text through unconverted, so a line made with kPlain holds the same bytes the Change
// held.
std::string Same(std::string_view text) { return std::string(text); }
// Arrow, dash and text converter, in that order. ASCII signs keep the expected lines below
// readable as typed.
constexpr changes::Notation kPlain{"->", "-", Same};

Lines LinesOf(const std::vector<changes::Change>& list) {
  Lines lines;
  for (const auto& change : list) lines.push_back(changes::Line(change, kPlain));
  return lines;
}

std::string At(std::uint32_t pos) { return std::to_string(pos); }

// Numbers 9 and 10 share a name so that a swap between them can't be told by name, and the
// expected line has to fall back to "9 -> 10".
std::string NameOf(std::uint16_t number) {
  switch (number) {
    case 5: return "Kavan Tank";
    case 9: return "Gorin Rifles";
    case 10: return "Gorin Rifles";  // two types of one name
    default: return "";
  }
}

// Builds the same bytes on each call, so a test can take one copy to edit and another as the
// original. Side 1 is listed as Allies and side 0 as Axis. Slots are left free for the tests to
// fill or poke.
fixtures::SavedGame Game() {
  fixtures::SavedGame game;
  game.Prestige(1, 1250).Prestige(0, 500);
  game.Unit(1, 0).Name("Kavan Tank").Equipment(5).Transport(0);
  game.Unit(0, 0).Name("Belun Rifles").HasMoved(1);
  game.Unit(1, 2).Name("Arvok Rifles").Experience(50).Equipment(9);
  return game;
}

TEST(CompareGames, GivesEachChangedValueInTheFilesOrder) {
  fixtures::SavedGame edited = Game();
  edited.Prestige(1, 3000);
  // Game() sets no fuel for this unit: the 40 in the expected "Fuel 40 -> 60" is the fixture's
  // default.
  edited.Unit(1, 0).Fuel(60).Equipment(9).Transport(10);
  edited.Unit(0, 0).HasMoved(0);
  edited.Unit(1, 2).Experience(235).Equipment(10).Kills(-3).Byte(25, 0x11);
  edited.Unit(1, 2).Byte(32, 0);  // the visible flag's copy alone
  edited.Unit(0, 3).Name("New Guard");
  // No unit is placed in slot 5 of side 1, so a changed byte there has no unit to be listed under
  // and is expected as an other byte at its absolute position.
  const std::uint32_t empty_slot = edited.SlotPos(1, 5) + 30;
  edited.Poke(empty_slot, 0x77);
  // Inverting a byte is sure to change it, whatever the filler holds. This loop changes 14 bytes,
  // 1000 to 1013.
  for (std::uint32_t pos = 1000; pos < 1014; ++pos)
    edited.Poke(pos, static_cast<std::uint8_t>(~fixtures::SavedGame::Filler(pos)));
  // The six unchanged bytes 1014 to 1019 don't split the run. The line counts the bytes that
  // differ, 14 + 1 = 15, not the 21 positions between its two ends.
  edited.Poke(1020, static_cast<std::uint8_t>(~fixtures::SavedGame::Filler(1020)));  // joins
  edited.Poke(1100, static_cast<std::uint8_t>(~fixtures::SavedGame::Filler(1100)));  // does not

  const std::uint32_t arvok = edited.SlotPos(1, 2);
  // Lines follow positions in the file, not the order of the edits: prestige was edited first and
  // comes last, and the two sides' units are mixed by slot. A unit that is new in its slot gives
  // the single line "added" instead of one line per field.
  EXPECT_EQ(LinesOf(savegame::CompareGames(Game().Bytes(), edited.Bytes(), NameOf)),
            (Lines{
                "15 other bytes at 1000-1020",
                "1 other byte at 1100",
                "Allies 0 Kavan Tank: equipment Kavan Tank -> Gorin Rifles",
                "Allies 0 Kavan Tank: transport none -> Gorin Rifles",
                "Allies 0 Kavan Tank: Fuel 40 -> 60",
                "Axis 0 Belun Rifles: has moved 1 -> 0",
                "Allies 2 Arvok Rifles: equipment 9 -> 10",  // names alike: numbers
                "1 other byte at " + At(arvok + 25),
                "Allies 2 Arvok Rifles: visible copy 1 -> 0",
                "Allies 2 Arvok Rifles: Experience 50 -> 235",
                "Allies 2 Arvok Rifles: kills 0 -> -3",
                "Axis 3 New Guard: added",
                "1 other byte at " + At(empty_slot),
                "Allies prestige: 1250 -> 3000",
            }));
  // The other way round the unit is removed; without names, numbers.
  const Lines back = LinesOf(savegame::CompareGames(edited.Bytes(), Game().Bytes()));
  // The list has the same order in both directions, so the indexes 2 and 11 count lines of the
  // expected list above. An edit added to this test can shift them.
  EXPECT_EQ(back[2], "Allies 0 Kavan Tank: equipment 9 -> 5");
  EXPECT_EQ(back[11], "Axis 3 New Guard: removed");
  EXPECT_TRUE(savegame::CompareGames(Game().Bytes(), Game().Bytes(), NameOf).empty());
}

TEST(CompareGames, BytesThatShowTheSameValueAreOtherBytes) {
  fixtures::SavedGame before = Game(), after = Game();
  // The two bytes add up as first + 100 * second: 35 + 200 and 135 + 100 are both 235. The value
  // shown doesn't change, yet both bytes do, and they must not go unreported.
  before.Unit(1, 0).ExperienceBytes(35, 2);   // 235
  after.Unit(1, 0).ExperienceBytes(135, 1);   // 235 as well
  after.Unit(1, 0).Byte(15, 0x55);            // after the name's end mark
  after.Unit(1, 0).Name("Kavan Tank II");     // and the name itself
  const std::uint32_t unit = before.SlotPos(1, 0);
  const auto list = savegame::CompareGames(before.Bytes(), after.Bytes());
  // The unit is labelled with its name in the second game, also on the line that reports the
  // renaming.
  EXPECT_EQ(LinesOf(list), (Lines{"Allies 0 Kavan Tank II: name Kavan Tank -> Kavan Tank II",
                                  "1 other byte at " + At(unit + 15),
                                  "2 other bytes at " + At(unit + 39) + "-" + At(unit + 40)}));
  // The change also carries the position of the unit's record and its slot, so that a caller can
  // find the unit without parsing the line.
  EXPECT_EQ(list[0].record, unit);
  EXPECT_EQ(list[0].slot, 0);
}

TEST(CompareGames, GamesOfAnotherLayoutAreComparedByteForByte) {
  // "Program" moves the table by 16 bytes.
  fixtures::SavedGame moved = Game();
  moved.Program(2000);
  const auto bytes = Game().Bytes(), other = moved.Bytes();
  std::uint64_t differ = 0;
  // Counted here byte by byte because the number depends on the fixture's contents. The loop
  // indexes both files by the first one's size, so the second must not be shorter.
  for (std::size_t i = 0; i < bytes.size(); ++i) differ += bytes[i] != other[i];
  EXPECT_EQ(LinesOf(savegame::CompareGames(bytes, other)),
            Lines{"the unit tables differ in place; " + std::to_string(differ) + " bytes differ"});
  // A longer file with its table in the same place: its tail is other bytes.
  fixtures::SavedGame longer = Game();
  // The fixture's default size is 40000, so the ten added bytes are 40000 to 40009.
  longer.TotalSize(40010);
  EXPECT_EQ(LinesOf(savegame::CompareGames(bytes, longer.Bytes())),
            Lines{"10 other bytes at 40000-40009"});
  // Too short for a table: byte for byte as well.
  const std::vector<std::uint8_t> a{1, 2, 3}, b{1, 9};
  // Position 1 differs (2 against 9) and position 2 exists in one file only, which counts as a
  // difference too: 2 bytes.
  EXPECT_EQ(LinesOf(savegame::CompareGames(a, b)),
            Lines{"the unit tables differ in place; 2 bytes differ"});
}

TEST(CompareEquipment, GivesEachChangedValueOfEachType) {
  using fixtures::Stat;
  fixtures::EquipmentFile before, after;
  // The fixture counts types from 0 while the lines count from 1, so record 16 is listed as "Type
  // 17".
  before.Name(16, "Arvok Rifles").Set(16, Stat::Val, 9);
  after.Name(16, "Arvok Rifles").Set(16, Stat::Val, 99).Date(16, 7, 42).Set(16, Stat::Tt, 2);
  // The cast lets 255 wrap to 0, so the new value differs from the old one whatever the default
  // is.
  after.Set(16, Stat::Sa, static_cast<std::uint8_t>(before.Get(16, Stat::Sa) + 1));
  after.SetByte(16, 29, 0);
  after.Class(3, 1).Name(4, "Renamed");
  // Bytes after the last record are compared by position: 2 against 5 at end + 1, and the 4 at end
  // + 3 that only the second file has. The equal byte between them doesn't split the run.
  before.Trailing({1, 2, 3});
  after.Trailing({1, 5, 3, 4});
  const std::uint32_t arvok = static_cast<std::uint32_t>(fixtures::EquipmentFile::RecordPos(16));
  // Old values are read from the fixture, so the expected lines hold even if its defaults change.
  const std::string old_sa = std::to_string(before.Get(16, Stat::Sa));
  const std::string new_sa = std::to_string(after.Get(16, Stat::Sa));
  const std::string old_date = std::to_string(before.Get(16, Stat::Month)) + "/" +
                               std::to_string(before.Get(16, Stat::Year));
  const std::string old_tt = std::string(before.Get(16, Stat::Tt) == 0 ? "Soft" : "Hard");
  const std::uint32_t end = static_cast<std::uint32_t>(fixtures::EquipmentFile::kFullSize);
  // If the fixture gave this type another class, the "?" would make the comparison below fail
  // visibly.
  const std::string class_3 = before.ClassOf(3) == 3 ? "Anti-tank" : "?";
  // Within type 17 the lines follow the bytes of the record, not the calls above: Val was set
  // first but is listed after byte 29.
  EXPECT_EQ(LinesOf(equipment::CompareEquipment(before.Bytes(), after.Bytes())),
            (Lines{
                "Type 4 Type 004: class " + class_3 + " -> Tank",
                "Type 5 Renamed: name Type 005 -> Renamed",
                "Type 17 Arvok Rifles: Sa " + old_sa + " -> " + new_sa,
                "Type 17 Arvok Rifles: Tt " + old_tt + " -> Air",
                "1 other byte at " + At(arvok + 29),
                "Type 17 Arvok Rifles: Val 9 -> 99",
                "Type 17 Arvok Rifles: Date " + old_date + " -> 7/42",
                "2 other bytes at " + At(end + 1) + "-" + At(end + 3),
            }));
  // A file cut inside a record: what is not whole in both is other bytes.
  fixtures::EquipmentFile cut;
  // Keeps 10 bytes of the last record. A record has 50 bytes, so 40 are gone, from end - 40 to end
  // - 1.
  cut.TruncateTo(fixtures::EquipmentFile::RecordPos(423) + 10);
  EXPECT_EQ(LinesOf(equipment::CompareEquipment(fixtures::EquipmentFile().Bytes(), cut.Bytes())),
            Lines{"40 other bytes at " + At(end - 40) + "-" + At(end - 1)});
}

TEST(ChangeLine, WritesTheReadersArrowDashAndText) {
  changes::Change unit;
  unit.where = "Axis";
  unit.slot = 12;
  // E9 and E8 are é and è in Windows-1252. The UTF-8 notation has to convert them, while the
  // Windows-1252 one passes them on as they are.
  unit.name = "L\xE9g\xE8re";
  unit.field = "name";
  unit.old_value = "L\xE9g\xE8re";
  unit.new_value = "Kavan";
  changes::Change bytes;
  bytes.kind = changes::Kind::OtherBytes;
  bytes.pos = 8022;
  // The last position is inclusive: 8035 - 8022 + 1 = 14.
  bytes.last = 8035;
  bytes.count = 14;
  changes::Change kinds;
  kinds.kind = changes::Kind::Kinds;
  // A count of 1 checks the singular, "1 byte differs".
  kinds.count = 1;
  EXPECT_EQ(changes::Line(unit, changes::kUtf8),
            "Axis 12 L\u00e9g\u00e8re: name L\u00e9g\u00e8re \u2192 Kavan");
  EXPECT_EQ(changes::Line(bytes, changes::kUtf8), "14 other bytes at 8022\u20138035");
  EXPECT_EQ(changes::Line(kinds, changes::kUtf8), "the files are of different kinds; 1 byte differs");
  // The game's code page keeps its bytes, has the dash, and no arrow.
  EXPECT_EQ(changes::Line(unit, changes::kWindows1252), "Axis 12 L\xE9g\xE8re: name L\xE9g\xE8re -> Kavan");
  // The literal is split because a hex escape takes in every hex digit that follows: joined, \x96
  // would swallow the 8035.
  EXPECT_EQ(changes::Line(bytes, changes::kWindows1252), "14 other bytes at 8022\x96" "8035");
}

}  // namespace
