/*
 * Checks how single values are read from and written to a 49-byte unit record, first through the
 * accessors alone and then through the editor's fields. The accessor tests use an image of
 * numbered bytes and mostly compare all of it, so a write to a wrong place shows up. The later
 * tests load a generated game into the editor's global state, show a unit, type values and store
 * all nine fields. The held image must then equal bytes worked out by hand. That global state is
 * reset before and after each of these tests.
 */
#include "model/savegame/unit_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/value_fields.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/backups_root.h"
#include "tests/support/fields_dialog.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
namespace unit = savegame::unit;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;

// A 49-byte record filled with 1, 2, 3 ... so that every byte is told apart.
std::vector<std::uint8_t> Numbered(std::size_t size = unit::kSize) {
  // Byte i holds i + 1, so with the sizes used here no byte is 0. A 0 that is read back can then
  // only mean that the read was refused.
  std::vector<std::uint8_t> image(size);
  std::iota(image.begin(), image.end(), std::uint8_t{1});
  return image;
}

std::vector<std::uint8_t> Copy(const common::Image& image) {
  return {image.Bytes().begin(), image.Bytes().end()};
}

// ---- The two accessors ----------------------------------------------------------

TEST(UnitRecord, ExperienceIsHundredsTimesAHundredPlusUnits) {
  // The units byte is added as it is, even above 99: 150 and 1 give 1 * 100 + 150 = 250. The
  // highest result is 255 * 100 + 255 = 25755.
  struct Case {
    std::uint8_t units, hundreds;
    unsigned shown;
  };
  for (const Case& c : {Case{35, 2, 235}, Case{0, 0, 0}, Case{99, 5, 599}, Case{150, 1, 250},
                        Case{255, 255, 25755}}) {
    auto image = Numbered();
    image[unit::kExperienceUnits] = c.units;
    image[unit::kExperienceHundreds] = c.hundreds;
    EXPECT_EQ(unit::GetExperience(image, 0), c.shown);
  }
}

// The reverse of the reading above, by division: 599 gives 5 hundreds and 99 units. Comparing the
// whole record shows that no neighbouring byte is touched.
TEST(UnitRecord, StoringExperienceSplitsItIntoUnitsAndHundreds) {
  struct Case {
    unsigned value;
    std::uint8_t units, hundreds;
  };
  for (const Case& c : {Case{599, 99, 5}, Case{235, 35, 2}, Case{100, 0, 1}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.value);
    common::Image image(Numbered());
    auto expected = Numbered();
    expected[unit::kExperienceUnits] = c.units;
    expected[unit::kExperienceHundreds] = c.hundreds;
    unit::SetExperience(image, 0, c.value);
    EXPECT_EQ(Copy(image), expected);
  }
}

// 300 is 1 * 256 + 44, so 44 comes first and 1 after it. Testing only the low byte would mistake
// transport 256 for none.
TEST(UnitRecord, NumbersAreFull16BitValuesLowByteFirst) {
  struct Case {
    std::uint32_t offset;
    std::uint16_t number;
    std::uint8_t low, high;
  };
  const Case cases[] = {
      {unit::kTransport, 256, 0, 1},   // a transport, though its low byte is 0
      {unit::kTransport, 0, 0, 0},     // the only "no transport"
      {unit::kEquipment, 300, 44, 1},  // above 255
      {unit::kEquipment, 65535, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Serves twice: as the input for reading and as the result that writing must produce.
    auto image = Numbered();
    image[c.offset] = c.low;
    image[c.offset + 1] = c.high;
    EXPECT_EQ(unit::GetNumber(image, 0, c.offset), c.number);

    common::Image written(Numbered());
    unit::SetNumber(written, 0, c.offset, c.number);
    EXPECT_EQ(Copy(written), image);
  }
}

// Reads outside the image give 0 and writes there do nothing. The image is 64 bytes long, and the
// final comparison shows that none of them changed.
TEST(UnitRecord, AccessorsNeverReachOutsideTheImage) {
  const std::vector<std::uint8_t> original = Numbered(64);
  common::Image image(original);
  struct Case {
    std::uint32_t record, offset;
  };
  // The last one wraps to position 4 in 32-bit arithmetic.
  for (const Case& c : {Case{40, unit::kExperienceUnits}, Case{15, unit::kY + 20},
                        Case{0xFFFFFFF0u, unit::kCountry}}) {
    EXPECT_EQ(unit::GetByte(image.Bytes(), c.record, c.offset), 0);
    unit::SetByte(image, c.record, c.offset, 0xAA);
  }
  // A number whose high byte would be the first byte after the image.
  EXPECT_EQ(unit::GetNumber(image.Bytes(), 63 - unit::kTransport, unit::kTransport), 0);
  // The low byte would land on the last byte, 63, and the high byte behind the end. The number is
  // refused as a whole, so byte 63 keeps its value. Reading half of it above would have given 64
  // instead of 0.
  unit::SetNumber(image, 63 - unit::kTransport, unit::kTransport, 0xABCD);
  unit::SetExperience(image, 40, 599);
  EXPECT_EQ(unit::GetExperience(image.Bytes(), 40), 0u);
  EXPECT_EQ(Copy(image), original);
}

// ---- Storing a unit through the fields ---------------------------------------------

class StoringAUnit : public FieldsTest {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    FieldsTest::TearDown();
  }

  // Loads the game, shows line `line` of side 1, types `typed` into the
  // fields 102 .. (when given) and stores all nine.
  void ShowAndStore(const SavedGame& game, int line, std::vector<std::string> typed) {
    // A failed assertion leaves only this helper, and the calling test goes on with its own
    // checks.
    ASSERT_TRUE(game.Write(path));
    ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
    // The list is filled first, then curPos is taken from PosArr for the wanted line, and only
    // then is the unit shown. StoreUnit later writes to the record at curPos.
    toolkit::headless::Script steps{user::Inspect([line](HeadlessDialog& window) {
      editor::Add2List(window, 1);
      editor::curSel = static_cast<std::int16_t>(line);
      editor::curPos = editor::PosArr[static_cast<std::size_t>(line)];
      editor::ShowUnit(window);
      editor::ShowPrestige(window);
    })};
    // An empty `typed` leaves the fields as they were shown, which tests storing without a change.
    for (std::size_t k = 0; k < typed.size(); ++k)
      steps.push_back(user::Type(102 + static_cast<int>(k), typed[k]));
    // Nine covers the eight unit fields and the prestige. The store has to be a step of its own so
    // that it runs after the typing.
    steps.push_back(user::Inspect(
        [](HeadlessDialog& window) { EXPECT_EQ(editor::StoreUnit(window, 9), 1); }));
    Run(std::move(steps));
  }

  // Has to stay the first of the three members, because the other two are built from it and
  // members are initialised in the order of their declaration.
  TempDir dir;
  BackupsInside backups{dir};
  const fs::path path = dir / "game.sav";
};

// Four units on each side surround the one stored, so a store that hit a wrong slot or side would
// show in the comparison.
TEST_F(StoringAUnit, OnlyTheNamedBytesChangeAnywhereInTheFile) {
  SavedGame game;
  for (int slot = 0; slot < 4; ++slot) {
    game.Unit(1, slot).Name(std::to_string(slot) + " Numbat");
    game.Unit(0, slot).Name(std::to_string(slot) + " Quokka");
  }
  game.Prestige(1, 500).Prestige(0, 600);
  const std::uint32_t pos = game.SlotPos(1, 2);
  std::vector<std::uint8_t> expected = game.Bytes();
  const auto put = [&](std::uint32_t offset, std::uint8_t value) {
    expected[pos + offset] = value;
  };
  // The typed 345 is split into 45 units and 3 hundreds.
  put(unit::kExperienceUnits, 45);
  put(unit::kExperienceHundreds, 3);
  put(unit::kStrength, 14);
  put(unit::kFuel, 60);
  put(unit::kAmmo, 7);
  put(unit::kEntrenchment, 5);
  put(unit::kMoves, 2);
  put(unit::kX, 33);
  put(unit::kY, 44);
  // The prestige lies outside the unit record, in a 16-bit word for each side.
  common::Put16(expected, game.PrestigePos(1), 1234);

  ShowAndStore(game, 2, {"345", "14", "60", "7", "5", "2", "33", "44", "1234"});
  EXPECT_EQ(Held(), expected);
  // Checks the bytes that the fixture marks as uninterpreted once more by name, so that a failure
  // prints the offset concerned.
  for (std::uint32_t offset : fixtures::kUninterpreted)
    EXPECT_EQ(editor::DStr.Byte(pos + offset), game.Unit(1, 2).UninterpretedValue(offset)) << offset;

  // The file written must match the held image, so saving may not alter any byte either.
  ASSERT_EQ(editor::Save(nullptr), 1);
  EXPECT_EQ(fixtures::ReadGameBytes(path), expected);
}

// 150 units and 1 hundred are shown as 250, and storing 250 gives 50 units and 2 hundreds. The
// total stays the same while the two bytes change.
TEST_F(StoringAUnit, StoringUnchangedFieldsNormalisesOnlyTheExperienceBytes) {
  SavedGame game;
  game.Unit(1, 0).Name("8 Kudu").ExperienceBytes(150, 1);  // shown as 250
  game.Unit(1, 1).Name("9 Tapir").ExperienceBytes(35, 2);
  std::vector<std::uint8_t> expected = game.Bytes();
  expected[game.SlotPos(1, 0) + unit::kExperienceUnits] = 50;
  expected[game.SlotPos(1, 0) + unit::kExperienceHundreds] = 2;

  ShowAndStore(game, 0, {});
  EXPECT_EQ(Held(), expected);

  ShowAndStore(game, 1, {});  // a unit within the limits stores back unchanged
  // The helper has written and loaded the game afresh, so the change made to the first unit is
  // gone and the original bytes are expected.
  EXPECT_EQ(Held(), game.Bytes());
}

}  // namespace
