// Replace, Max, Max all and Delete, started from the main window by a
// scripted user, over real saved games and a real equipment file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/unit_edits.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/held_image.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using Bytes = std::vector<std::uint8_t>;
using namespace editor;
using namespace editor::main_window_ids;
using namespace savegame;

// Record offsets, as the file format has them.
constexpr std::uint32_t kEquipmentByte = 21;
constexpr std::uint32_t kStrengthByte = 31;
constexpr std::uint32_t kFuelByte = 35;
constexpr std::uint32_t kAmmoByte = 36;
constexpr std::uint32_t kEntrenchmentByte = 37;
// Experience 523 is kept as 23 here and 5 in the next byte, as the Max all test spells out.
constexpr std::uint32_t kExperienceUnits = 39;
constexpr std::uint32_t kExperienceHundreds = 40;
constexpr std::uint32_t kMovesByte = 41;
constexpr std::uint32_t kHasMovedByte = 42;
// Setting a unit to unmoved clears only byte 42. This second copy must keep its old value, which
// the tests below check.
constexpr std::uint32_t kHasMovedCopy = 44;

// Each test starts with empty presets and every flag off, as at program start.
class UnitCommands : public EditorTest {
 protected:
  // The first six values and flags follow the fields 102 to 107: experience, strength, fuel, ammo,
  // entrenchment, moves. The seventh flag has no value and stands for "Set to unmoved".
  static void Presets(std::array<const char*, settings::kPresets> values,
                      std::array<std::int16_t, settings::kFlags> flags) {
    for (int k = 0; k < settings::kPresets; ++k) settings::MaxArr[k] = values[k];
    settings::MaxTrue = flags;
  }
  // Loads the game, runs the steps, then presses "Exit", which asks first
  // when the steps `changed` the game, and is told No.
  void Run(const SavedGame& game, toolkit::headless::Script steps, bool changed = true) {
    // Messages() compares the question at Exit with a text that contains this file name, so the
    // two must be changed together.
    const fs::path path = dir_ / "GAME01.SAV";
    ASSERT_TRUE(game.Write(path));
    // The load steps go in front of the caller's steps, so a test's script can assume that the
    // game is open and its first unit shown.
    steps.insert(steps.begin(), {user::Click(kLoadButton), user::Choose(path.string())});
    steps.push_back(user::Click(kExitButton));
    // This answer must match a box that really opens. A test whose steps leave the game unchanged
    // therefore passes false for `changed`.
    if (changed) steps.push_back(user::Answer(toolkit::kIdNo));
    asked_at_exit_ = changed;
    Script(std::move(steps));
    MainDlg(nullptr);
  }
  // The message boxes shown before the question at Exit.
  std::vector<toolkit::headless::ShownMessage> Messages() const {
    // Works on a copy of the recorded boxes, so it can be called repeatedly. The question at Exit
    // is checked and removed, which leaves callers with just the boxes their own steps caused.
    std::vector<toolkit::headless::ShownMessage> shown = backend.messages();
    if (!asked_at_exit_) return shown;
    EXPECT_TRUE(!shown.empty() && shown.back().text == "Save the changes to GAME01.SAV?");
    // The expectation above does not stop the function when it fails, so the empty case still has
    // to be kept away from pop_back.
    if (!shown.empty()) shown.pop_back();
    return shown;
  }
  // Stays false until Run sets it, so Messages() then returns the boxes untouched.
  bool asked_at_exit_ = false;
};

// Copies the 49 bytes of one record. The caller must pass a position with a whole record behind
// it, since nothing is checked here.
Bytes Record(const Bytes& image, std::uint32_t pos) {
  return Bytes(image.begin() + pos, image.begin() + pos + 49);
}

// ---- Replace ------------------------------------------------------------------

class ReplaceWays : public UnitCommands, public ::testing::WithParamInterface<bool> {};

// Runs once with the button and once with a double click, and expects the same 49 bytes from both.
// The comparison covers the whole record, so a byte changed by mistake fails the test too.
TEST_P(ReplaceWays, KeepsThePrefixAndWritesTheCatalogueNameAndNumber) {
  const bool double_click = GetParam();
  SavedGame game;
  game.Unit(1, 0).Name("12 Old Heavy Tank").Equipment(3);
  game.Unit(1, 1).Name("13 Other");
  const std::uint32_t pos = game.SlotPos(1, 0);
  Bytes expected = Record(game.Bytes(), pos);
  const std::string type = "Type 301";  // catalogue index 300
  // The prefix "12 " fills bytes 0 to 2, so the new type name starts at byte 3. Its eight
  // characters end at byte 10 and the terminator goes to byte 11, leaving " Tank" behind it.
  std::copy(type.begin(), type.end(), expected.begin() + 3);
  expected[3 + type.size()] = 0;  // the old name's tail stays after it
  // Index 300 is equipment number 301, because numbers start at 1. Low byte first, 301 is 45 + 1 *
  // 256.
  expected[kEquipmentByte] = 45;
  expected[kEquipmentByte + 1] = 1;

  toolkit::headless::Script replace;
  if (double_click) {
    replace = {user::DoubleClick(kReplaceList, 300)};
  } else {
    replace = {user::Select(kReplaceList, 300), user::Click(kReplaceButton)};
  }
  // The 88 is typed but not stored. The expected record keeps its old strength, so a Replace that
  // also stored the fields would fail here.
  toolkit::headless::Script steps{user::Type(kStrengthField, "88"), user::Click(kLastClass)};
  steps.insert(steps.end(), replace.begin(), replace.end());
  steps.push_back(Check([&](HeadlessDialog& d) {
    EXPECT_EQ(Record(Held(), pos), expected);
    EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"12 Type 301", "13 Other"}));
    // Replace rewrites the line of the list in place, and the selection must survive that.
    EXPECT_EQ(d.ListSelection(kUnitList), 0);
    EXPECT_EQ(d.Focus(), kUnitList);
    EXPECT_EQ(d.Text(kStrengthField), "88");  // the fields are not refreshed
  }));
  Run(game, std::move(steps));
  EXPECT_TRUE(Messages().empty());
}

// The parameter is false for the button and true for the double click.
INSTANTIATE_TEST_SUITE_P(ButtonAndDoubleClick, ReplaceWays, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "DoubleClick" : "Button");
                         });

// The user picks the second "Twin", yet the number written is that of the first, because the entry
// is found by its name and not by the line chosen.
TEST_F(UnitCommands, ReplaceWithANameTheCatalogueHoldsTwiceTakesTheFirstEntry) {
  EquipmentFile eqp;
  eqp.Name(5, "Twin").Class(5, 1).Name(200, "Twin").Class(200, 1);
  UseCatalogue(eqp);
  // Turns catalogue index 200 into a line of the class list by counting the entries of class 1
  // before it. Asking ClassOf keeps this right whatever classes the fixture gives the other
  // entries.
  int second_line = -1, line = 0;
  for (int i = 0; i < EquipmentFile::kTypes; ++i) {
    if (eqp.ClassOf(i) != 1) continue;
    if (i == 200) second_line = line;
    ++line;
  }
  SavedGame game;
  game.Unit(1, 0).Name("4 Some Tank");
  const std::uint32_t pos = game.SlotPos(1, 0);
  Run(game, {user::Click(121), user::Select(kReplaceList, second_line),
             Check([](HeadlessDialog& d) {
               // Confirms that the computed line really is a "Twin" before Replace is pressed.
               // Otherwise a wrong line could make the test pass or fail for another reason.
               EXPECT_EQ(d.ListLine(kReplaceList, d.ListSelection(kReplaceList)), "Twin");
             }),
             user::Click(kReplaceButton), Check([&](HeadlessDialog& d) {
               // Index 5 gives number 6. The entry selected, index 200, would have given 201.
               EXPECT_EQ(DStr.Byte(pos + kEquipmentByte), 6);
               EXPECT_EQ(DStr.Byte(pos + kEquipmentByte + 1), 0);
               EXPECT_EQ(d.ListLine(kUnitList, 0), "4 Twin");
             })});
}

struct NameCase {
  const char* label;
  std::string name;
  // Counted from the start of the record, like the offsets above.
  std::optional<std::uint32_t> space_after_end;  // a space beyond the terminator
  bool fits;
};

class ReplaceFit : public UnitCommands, public ::testing::WithParamInterface<NameCase> {};

// Prefix, type name and terminator must fit in 20 bytes together. "1234567890 " has 11 characters,
// and 11 + 8 + 1 is exactly 20. One more digit makes 21 and is refused. A name without a space
// before its end has no prefix to keep and is refused as well.
TEST_P(ReplaceFit, WritesOnlyANameThatFitsItsTwentyBytes) {
  const NameCase c = GetParam();
  SavedGame game;
  auto& unit = game.Unit(1, 0).Name(c.name).Equipment(3);
  // "Trooper" ends at byte 7, so a space at byte 10 lies behind the terminator. A search through
  // all 20 bytes would find it and take it for the end of a prefix.
  if (c.space_after_end) unit.Byte(*c.space_after_end, ' ');
  const std::uint32_t pos = game.SlotPos(1, 0);
  const Bytes before = game.Bytes();
  const std::string type = "Type 301";
  toolkit::headless::Script steps{user::Click(kLastClass), user::Select(kReplaceList, 300),
                                  user::Click(kReplaceButton)};
  // A refusal opens a message box, which needs an answer before the next step can run.
  if (!c.fits) steps.push_back(user::Answer());
  const std::string old_line = unit.name();
  steps.push_back(Check([&](HeadlessDialog& d) {
    if (c.fits) {
      // The prefix includes its space, so "1234567890 Old" gives "1234567890 ". This is evaluated
      // only for names that fit, and those have a space.
      const std::string prefix = c.name.substr(0, c.name.find(' ') + 1);
      const std::string name = savegame::unit::Name(DStr.Bytes(), pos);
      EXPECT_EQ(name, prefix + type);
      EXPECT_EQ(d.ListLine(kUnitList, 0), prefix + type);
      EXPECT_EQ(DStr.Byte(pos + kEquipmentByte), 45);
    } else {
      EXPECT_EQ(Held(), before);
      EXPECT_EQ(d.ListLine(kUnitList, 0), old_line);
      EXPECT_EQ(d.ListSelection(kUnitList), 0);
    }
    // Never a byte outside the name and the equipment number.
    for (std::uint32_t i = 20; i < 49; ++i) {
      if (i == kEquipmentByte || i == kEquipmentByte + 1) continue;
      EXPECT_EQ(DStr.Byte(pos + i), before[pos + i]) << "record byte " << i;
    }
  }));
  // A refused Replace leaves the game unchanged, so Exit asks nothing and no answer is scripted
  // for it.
  Run(game, std::move(steps), c.fits);
  if (c.fits) {
    EXPECT_TRUE(Messages().empty());
    return;
  }
  const auto messages = Messages();
  // Has to stop the test on failure, because the first message is read next.
  ASSERT_EQ(messages.size(), 1u);
  const auto& shown = messages[0];
  EXPECT_EQ(shown.owner, "EDITOR");
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, toolkit::Icon::Exclamation);
  EXPECT_EQ(shown.buttons, toolkit::Buttons::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReplaceFit,
    ::testing::Values(
        NameCase{"PrefixFillsTheFieldExactly", "1234567890 Old", std::nullopt, true},
        NameCase{"OneByteTooLong", "12345678901 Old", std::nullopt, false},
        NameCase{"NoSpace", "Trooper", std::nullopt, false},
        NameCase{"SpaceOnlyAfterTheTerminator", "Trooper", 10, false},
        NameCase{"TwentyBytesWithoutTerminatorOrSpace", "ABCDEFGHIJKLMNOPQRST", std::nullopt,
                 false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Max ----------------------------------------------------------------------

struct ClassCase {
  const char* label;
  // Counts from 1, so number 10 is catalogue index 9. Numbers 0 and 425 have no entry at all.
  std::uint16_t equipment;               // the unit's equipment number
  // Left empty for numbers without an entry, since there is no index whose class could be set.
  std::optional<std::uint8_t> code;      // class given to that catalogue entry
  // True when the unit's entrenchment is expected to stay as it was.
  bool aircraft;
};

class MaxByClass : public UnitCommands, public ::testing::WithParamInterface<ClassCase> {};

// Classes 8, 9 and 10 count as aircraft. Their neighbours 7 and 11 mark the edges of that range,
// and a number without a catalogue entry is treated like a ground unit.
TEST_P(MaxByClass, FillsThePresetFieldsAndEntrenchesNoAircraft) {
  const ClassCase c = GetParam();
  EquipmentFile eqp;
  if (c.code) eqp.Class(c.equipment - 1, *c.code);
  UseCatalogue(eqp);
  Presets({"523", "15", "60", "7", "9", "4"}, {1, 1, 1, 1, 1, 1, 0});
  SavedGame game;
  // Has moved: "Set to unmoved" is off, so Max must leave it.
  game.Unit(1, 0).Equipment(c.equipment).Entrenchment(2).HasMoved(1);
  const Bytes before = game.Bytes();
  // The preset is 9 and the unit starts with 2, so the field tells whether the preset was applied
  // or skipped.
  const std::string ent = c.aircraft ? "2" : "9";
  Run(game, {user::Click(kMaxButton), Check([&](HeadlessDialog& d) {
               EXPECT_EQ((std::vector<std::string>{d.Text(102), d.Text(103), d.Text(104),
                                                   d.Text(105), d.Text(106), d.Text(107)}),
                         (std::vector<std::string>{"523", "15", "60", "7", ent, "4"}));
               EXPECT_EQ(Held(), before);  // only the next store writes them
             })});
}

INSTANTIATE_TEST_SUITE_P(
    Classes, MaxByClass,
    ::testing::Values(ClassCase{"Fighter", 10, 8, true}, ClassCase{"TactBomber", 10, 9, true},
                      ClassCase{"LevelBomber", 10, 10, true}, ClassCase{"Tank", 10, 1, false},
                      ClassCase{"Fortification", 10, 7, false},
                      ClassCase{"Submarine", 10, 11, false},
                      ClassCase{"NumberZero", 0, std::nullopt, false},
                      ClassCase{"NumberBeyondTheCatalogue", 425, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The six values are filled in but their flags are off, so a Max that looked only at the values
// would change the fields. Unlike the other presets, the has-moved byte is written to the image
// without waiting for a store.
TEST_F(UnitCommands, MaxWithOnlySetToUnmovedChangesNoFieldButClearsHasMovedAtOnce) {
  Presets({"523", "15", "60", "7", "9", "4"}, {0, 0, 0, 0, 0, 0, 1});
  SavedGame game;
  game.Unit(1, 0).HasMoved(1);
  const std::uint32_t pos = game.SlotPos(1, 0);
  Bytes expected = game.Bytes();
  expected[pos + kHasMovedByte] = 0;  // the second copy stays
  std::vector<std::string> shown;
  // Notes all nine fields before Max. Field 102 goes to index 0, which is why the comparison
  // subtracts 102.
  Run(game, {Check([&](HeadlessDialog& d) {
               for (int id = 102; id <= 110; ++id) shown.push_back(d.Text(id));
             }),
             user::Click(kMaxButton), Check([&](HeadlessDialog& d) {
               for (int id = 102; id <= 110; ++id)
                 EXPECT_EQ(d.Text(id), shown[static_cast<std::size_t>(id - 102)]);
               EXPECT_EQ(Held(), expected);
               EXPECT_EQ(DStr.Byte(pos + kHasMovedCopy), 1);
             })});
}

// Max all writes into the records directly, where Max only fills the fields. The whole image is
// compared, so the unit of side 0 must come through untouched.
TEST_F(UnitCommands, MaxAllWritesEveryUnitOfTheSideAndThenMaxesTheUnitShown) {
  EquipmentFile eqp;
  eqp.Class(0, 1).Class(1, 8);  // number 1: a tank, number 2: a fighter
  UseCatalogue(eqp);
  Presets({"523", "15", "60", "7", "9", "4"}, {1, 1, 1, 1, 1, 1, 1});
  SavedGame game;
  game.Unit(1, 0).Name("1 Tank").Equipment(1).HasMoved(1);
  game.Unit(1, 1).Name("2 Fighter").Equipment(2).Entrenchment(2).HasMoved(1);
  game.Unit(1, 5).Name("3 Lost").Equipment(1).Strength(0);
  game.Unit(0, 0).Name("4 Enemy").Equipment(1).HasMoved(1);
  Bytes expected = game.Bytes();
  // The slots of side 1 that hold a unit. Slots 2 to 4 stay empty, so the gap must not end the
  // pass before slot 5.
  for (int slot : {0, 1, 5}) {
    const std::uint32_t pos = game.SlotPos(1, slot);
    expected[pos + kExperienceUnits] = 23;
    expected[pos + kExperienceHundreds] = 5;
    expected[pos + kStrengthByte] = 15;  // the deleted unit comes back
    expected[pos + kFuelByte] = 60;
    expected[pos + kAmmoByte] = 7;
    // Slot 1 holds the fighter, which keeps its entrenchment of 2.
    if (slot != 1) expected[pos + kEntrenchmentByte] = 9;
    expected[pos + kMovesByte] = 4;
    expected[pos + kHasMovedByte] = 0;
  }
  // The 33 is typed for the unit shown and never stored by the user. Neither the record nor the
  // field may keep it, since the preset 60 replaces it in both.
  Run(game, {user::Select(kUnitList, 1), user::Type(kFuelField, "33"),
             user::Click(kMaxAllButton), Check([&](HeadlessDialog& d) {
               EXPECT_EQ(Held(), expected);
               EXPECT_EQ(d.Text(kFuelField), "60");
               EXPECT_EQ(d.Text(kEntrenchmentField), "2");  // the fighter shown
               EXPECT_EQ(d.Text(kExperienceField), "523");
             })});
}

// The tank is shown while the bomber is not, so the exemption has to come from each unit's own
// equipment number and not from the unit on screen.
TEST_F(UnitCommands, MaxAllExemptsTheAircraftWhicheverUnitIsShown) {
  EquipmentFile eqp;
  eqp.Class(0, 1).Class(1, 10);
  UseCatalogue(eqp);
  // Only entrenchment is switched on, and the other presets are blank.
  Presets({"", "", "", "", "9", ""}, {0, 0, 0, 0, 1, 0, 0});
  SavedGame game;
  game.Unit(1, 0).Name("1 Tank").Equipment(1).Entrenchment(2);
  game.Unit(1, 1).Name("2 Bomber").Equipment(2).Entrenchment(2);
  const std::uint32_t tank = game.SlotPos(1, 0), bomber = game.SlotPos(1, 1);
  Run(game, {user::Click(kMaxAllButton), Check([&](HeadlessDialog& d) {
               EXPECT_EQ(DStr.Byte(tank + kEntrenchmentByte), 9);
               EXPECT_EQ(DStr.Byte(bomber + kEntrenchmentByte), 2);
               EXPECT_EQ(d.Text(kEntrenchmentField), "9");
             })});
}

struct MovesPreset {
  const char* label;
  int command;
  // True when the command itself writes the records, false when it fills only the fields.
  bool written_at_once;
};

class MovesPreset255 : public UnitCommands, public ::testing::WithParamInterface<MovesPreset> {};

TEST_P(MovesPreset255, IsRefusedAtTheNextStore) {
  const MovesPreset c = GetParam();
  Presets({"", "", "", "", "", "255"}, {0, 0, 0, 0, 0, 1, 0});
  SavedGame game;
  game.Unit(1, 0).Name("1 Alpha");
  game.Unit(1, 1).Name("2 Bravo");
  const std::uint32_t alpha = game.SlotPos(1, 0), bravo = game.SlotPos(1, 1);
  // One expected value serves both units, because neither sets its moves and both start with the
  // fixture's default.
  const std::uint8_t moves = c.written_at_once ? 255 : game.Bytes()[alpha + kMovesByte];
  Run(game, {user::Click(c.command), user::Select(kUnitList, 1), user::Answer(),
             Check([&](HeadlessDialog& d) {
               EXPECT_EQ(d.ListSelection(kUnitList), 0);
               EXPECT_EQ(d.Focus(), kMovesField);
               EXPECT_EQ(DStr.Byte(alpha + kMovesByte), moves);
               EXPECT_EQ(DStr.Byte(bravo + kMovesByte), moves);  // Max all checks no limit
             })});
  // Just one box is expected, although after Max all both records hold the value 255.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Illegal Value!");
}

INSTANTIATE_TEST_SUITE_P(
    MaxAndMaxAll, MovesPreset255,
    ::testing::Values(MovesPreset{"Max", kMaxButton, false},
                      MovesPreset{"MaxAll", kMaxAllButton, true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Delete -------------------------------------------------------------------

TEST_F(UnitCommands, DeleteShowsStrengthZeroWhichTheNextStoreWrites) {
  // Delete removes no record. It puts 0 into the strength field, and the change reaches the image
  // only when selecting another unit stores the fields.
  SavedGame game;
  game.Unit(1, 0).Name("1 Alpha").Strength(10);
  game.Unit(1, 1).Name("2 Bravo");
  const std::uint32_t alpha = game.SlotPos(1, 0);
  const Bytes before = game.Bytes();
  Run(game, {user::Click(kDeleteButton), Check([&](HeadlessDialog& d) {
               EXPECT_EQ(d.Text(kStrengthField), "0");
               EXPECT_EQ(Held(), before);
             }),
             user::Select(kUnitList, 1), Check([&](HeadlessDialog& d) {
               EXPECT_EQ(DStr.Byte(alpha + kStrengthByte), 0);
               // A unit with strength 0 keeps its line in the list, so the lines after it do not
               // move up.
               EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"1 Alpha", "2 Bravo"}));
             })});
}

}  // namespace
