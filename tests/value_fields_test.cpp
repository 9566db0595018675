/*
 * Checks how the fields 102 to 110 show a unit and its side's prestige, and how typed text gets
 * back into the held game image. Tests load a generated game into the editor's global state and
 * then run scripted steps on a headless window. ShowUnit fills the fields, StoreUnit checks and
 * writes them, and TestLim checks the positions already held for the listed units. A step that
 * opens an error box needs an Answer step after it. The global state is reset before and after
 * each test.
 */
#include "dialogs/editor/value_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/fields_dialog.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

namespace {

namespace window_ids = editor::main_window_ids;
namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
namespace unit = savegame::unit;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using Steps = toolkit::headless::Script;  // HeadlessTest::Script sets one

// The index here is also the index into editor::Lim, so Lim[6] and Lim[7] limit fields 108 and
// 109. The last field, 110, belongs to the side and not to the unit.
constexpr std::array<int, 9> kFieldIds{102, 103, 104, 105, 106, 107, 108, 109, 110};

class ValueFields : public FieldsTest {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    ResetProgramState();
    // Names carry the catalogue index, while records hold numbers that start at 1. Transport 7 is
    // therefore shown as "Carrier 6".
    for (int i = 0; i < equipment::kTypes; ++i)
      stats::eqpStr[i] = "Carrier " + std::to_string(i);
  }
  void TearDown() override {
    ResetProgramState();
    FieldsTest::TearDown();
  }

  // A failed assertion ends only this helper, not the test that called it.
  void Load(const SavedGame& game) {
    const fs::path path = dir / "game.sav";
    ASSERT_TRUE(game.Write(path));
    ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
  }
  // What the main window does after a Load: list the side, show its first unit.
  static void ShowSide(HeadlessDialog& window) { editor::ListSide(window); }
  // Switches to another line without storing the one before. The list must be filled already,
  // because the record's position comes from PosArr, and curPos must be set before ShowUnit reads
  // the unit.
  static void Select(HeadlessDialog& window, int line) {
    editor::curSel = static_cast<std::int16_t>(line);
    editor::curPos = editor::PosArr[static_cast<std::size_t>(line)];
    window.ListSelect(window_ids::kUnitList, line);
    editor::ShowUnit(window);
  }

  // The index counts all boxes since the test began. The text can be passed in because the
  // position check ends its message with a line break.
  void ExpectIllegalValue(std::size_t index, const std::string& text = "Illegal Value!") {
    // Stops before a message that does not exist is read.
    ASSERT_LT(index, backend.messages().size());
    const auto& message = backend.messages()[index];
    EXPECT_EQ(message.text, text);
    EXPECT_EQ(message.caption, "Error");
    EXPECT_EQ(message.icon, toolkit::Icon::Exclamation);
    EXPECT_EQ(message.buttons, toolkit::Buttons::Ok);
    EXPECT_EQ(message.owner, "FIELDS");
  }

  TempDir dir;
};

// Side 0 gets no unit, and the two prestige values differ so that a mix-up of the sides is
// noticed.
SavedGame OneUnitGame() {
  SavedGame game;
  game.Unit(1, 0).Name("3 Aardvark");
  game.Prestige(1, 1200).Prestige(0, 800);
  return game;
}

// ---- Showing a unit -------------------------------------------------------------

TEST_F(ValueFields, ShowUnitFillsEveryFieldFromTheRecord) {
  SavedGame game = OneUnitGame();
  // The experience bytes 35 and 2 are shown as 2 * 100 + 35 = 235.
  game.Unit(1, 0).ExperienceBytes(35, 2).Strength(11).Fuel(250).Ammo(9).Entrenchment(4);
  game.Unit(1, 0).Moves(254).X(200).Y(1).Transport(7);
  // Above 32767, so a prestige read as a signed 16-bit number would be shown as negative.
  game.Prestige(1, 40000);
  Load(game);
  Run({user::Inspect([](HeadlessDialog& window) {
    ShowSide(window);
    const std::vector<std::string> shown{"235", "11", "250", "9", "4", "254", "200", "1", "40000"};
    for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(window.Text(kFieldIds[k]), shown[k]);
    EXPECT_EQ(window.Text(115), "Carrier 6");
  })});
}

// Numbers 1 to 424 have a name, while 0 and everything from 425 up leave the field empty.
TEST_F(ValueFields, TheTransportFieldNamesOnlyCatalogueEntries) {
  struct Case {
    std::uint16_t number;
    std::string shown;
  };
  const Case cases[] = {{0, ""},
                        {1, "Carrier 0"},
                        {256, "Carrier 255"},  // high byte alone is a transport
                        {424, "Carrier 423"},
                        {425, ""},
                        {65535, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    SavedGame game = OneUnitGame();
    game.Unit(1, 0).Transport(c.number);
    Load(game);
    Run({user::Inspect([&](HeadlessDialog& window) {
      // The old text shows that the field is really cleared when there is no name, and not just
      // left alone.
      window.SetText(115, "stale");
      ShowSide(window);
      EXPECT_EQ(window.Text(115), c.shown);
    })});
  }
}

TEST_F(ValueFields, WithoutACatalogueTheTransportFieldKeepsItsText) {
  SavedGame game = OneUnitGame();
  game.Unit(1, 0).Transport(5);
  Load(game);
  // Zero marks the catalogue as not loaded. The transport field is then skipped, but the other
  // fields are still filled, as the strength shows.
  stats::EQP = 0;
  Run({user::Inspect([](HeadlessDialog& window) {
    window.SetText(115, "stale");
    ShowSide(window);
    EXPECT_EQ(window.Text(115), "stale");
    EXPECT_EQ(window.Text(103), "10");
  })});
}

// ---- Storing typed values -------------------------------------------------------

// The value a field's store left in the image.
unsigned Stored(int field, std::uint32_t pos) {
  const std::span<const std::uint8_t> image = editor::DStr.Bytes();
  // Experience is spread over two bytes and the prestige lies outside the record, so both need
  // their own reading. The fields 103 to 109 each have a single byte.
  if (field == 102) return unit::GetExperience(image, pos);
  if (field == 110) return common::Get16(image, editor::PrestigePos(editor::AXIS));
  // In the order of the fields, so that field 103 is index 0 and field 109 is index 6.
  constexpr std::array<std::uint32_t, 7> kBytes{
      unit::kStrength, unit::kFuel, unit::kAmmo, unit::kEntrenchment,
      unit::kMoves,    unit::kX,    unit::kY};
  return unit::GetByte(image, pos, kBytes[static_cast<std::size_t>(field - 103)]);
}

// Text without a number counts as 0. That is accepted for experience but refused for X and Y,
// whose minimum is 1. Cutting after seven characters turns "00000000300" into 0, while "0000300"
// just fits and gives 300.
TEST_F(ValueFields, EachFieldAcceptsExactlyItsLimitsAndReadsItsLeadingNumber) {
  struct Case {
    int field;
    std::vector<std::pair<std::string, unsigned>> accepted;  // text, value stored
    std::vector<std::string> refused;
  };
  const std::vector<Case> cases{
      {102, {{"0", 0}, {"599", 599}}, {"600", "-1"}},
      {103, {{"0", 0}, {"255", 255}}, {"256", "-1"}},
      {104, {{"0", 0}, {"255", 255}}, {"256", "-1"}},
      {105, {{"0", 0}, {"255", 255}}, {"256", "-1"}},
      {106, {{"0", 0}, {"255", 255}}, {"256", "-1"}},
      {107, {{"0", 0}, {"254", 254}}, {"255", "-1"}},
      {108, {{"1", 1}, {"254", 254}}, {"0", "255", "-1", "abc", ""}},
      {109, {{"1", 1}, {"254", 254}}, {"0", "255", "-1", "abc", ""}},
      {110, {{"0", 0}, {"65535", 65535}}, {"65536", "-1", "2147483648"}},
      // Only the first seven characters count, and only their leading number.
      {102,
       {{"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"00000000300", 0},
        {"0000300", 300},
        {"  42", 42},
        {"+42", 42},
        {"4 2", 4}},
       {}},
  };
  Load(OneUnitGame());
  // All cases share one script and one window, so each has to put the fields back in order before
  // it types.
  Steps steps{user::Inspect(ShowSide)};
  std::size_t refusals = 0;
  for (const Case& c : cases) {
    // Only adds a step, which runs much later, when the loop is over. The step therefore keeps its
    // own copies of the field, the text and the expected result.
    const auto store = [&steps, field = c.field](std::string text, bool ok, unsigned stored) {
      steps.push_back(user::Inspect([=](HeadlessDialog& window) {
        SCOPED_TRACE(std::to_string(field) + " \"" + text + "\"");
        // Showing the unit and the prestige again removes the refused text of the case before,
        // which would otherwise make this store fail as well.
        editor::ShowUnit(window);
        editor::ShowPrestige(window);
        window.SetText(field, text);
        // Moves the focus away first, so that finding it on the field afterwards proves that the
        // refusal put it there.
        window.SetFocus(1);
        const auto before = Held();
        EXPECT_EQ(editor::StoreUnit(window, 9), ok ? 1 : 0);
        if (ok) {
          EXPECT_EQ(Stored(field, editor::curPos), stored);
        } else {
          // A refused value may not leave any change in the image.
          EXPECT_EQ(Held(), before);
          EXPECT_EQ(window.Focus(), field);
        }
      }));
    };
    for (const auto& [text, value] : c.accepted) store(text, true, value);
    for (const std::string& text : c.refused) {
      store(text, false, 0);
      // Every refused store opens one box, and the count is compared with the boxes recorded at
      // the end.
      steps.push_back(user::Answer());
      ++refusals;
    }
  }
  Run(std::move(steps));
  ASSERT_EQ(backend.messages().size(), refusals);
  for (std::size_t i = 0; i < refusals; ++i) ExpectIllegalValue(i);
}

// Every byte field gets a different value, so two fields written to each other's place would be
// noticed. The second unit is used because the first would not show an error in choosing the
// record.
TEST_F(ValueFields, StoringWritesEveryFieldIntoItsBytes) {
  SavedGame game = OneUnitGame();
  game.Unit(1, 1).Name("4 Bittern");
  Load(game);
  const std::uint32_t pos = game.SlotPos(1, 1);
  Steps steps{user::Inspect(ShowSide), user::Inspect([](HeadlessDialog& w) { Select(w, 1); })};
  const std::array<std::string, 9> typed{"599", "201", "202", "203",  "204",
                                         "205", "206", "207", "40000"};
  for (std::size_t k = 0; k < typed.size(); ++k)
    steps.push_back(user::Type(kFieldIds[k], typed[k]));
  steps.push_back(
      user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::StoreUnit(w, 9), 1); }));
  Run(std::move(steps));

  const std::span<const std::uint8_t> image = editor::DStr.Bytes();
  // 599 is split into 99 units and 5 hundreds.
  EXPECT_EQ(unit::GetByte(image, pos, unit::kExperienceUnits), 99);
  EXPECT_EQ(unit::GetByte(image, pos, unit::kExperienceHundreds), 5);
  const std::array<std::uint32_t, 7> bytes{
      unit::kStrength, unit::kFuel, unit::kAmmo, unit::kEntrenchment,
      unit::kMoves,    unit::kX,    unit::kY};
  // The typed values run from 201 for strength to 207 for Y, in the same order as this array.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    EXPECT_EQ(unit::GetByte(image, pos, bytes[i]), 201 + i) << bytes[i];
  // 40000: low byte 64, high byte 156, in side 1's word only.
  EXPECT_EQ(image[game.PrestigePos(1)], 64);
  EXPECT_EQ(image[game.PrestigePos(1) + 1], 156);
  EXPECT_EQ(common::Get16(image, game.PrestigePos(0)), 800);
}

// AXIS decides which word is shown and written. After each store the other side's word is read as
// well and must still hold its old value.
TEST_F(ValueFields, ThePrestigeGoesIntoTheWordOfTheSideShown) {
  for (std::int16_t side : {1, 0}) {
    SCOPED_TRACE(side);
    SavedGame game = OneUnitGame();
    // Gives side 0 a unit too, so both sides can be shown and stored in the same way.
    game.Unit(0, 0).Name("5 Caracal");
    Load(game);
    editor::AXIS = side;
    Run({user::Inspect(ShowSide), user::Inspect([](HeadlessDialog& w) {
           EXPECT_EQ(w.Text(110), editor::AXIS ? "1200" : "800");
         }),
         user::Type(110, "40000"),
         user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::StoreUnit(w, 9), 1); })});
    EXPECT_EQ(common::Get16(editor::DStr.Bytes(), game.PrestigePos(side)), 40000);
    EXPECT_EQ(common::Get16(editor::DStr.Bytes(), game.PrestigePos(1 - side)), side ? 800 : 1200);
  }
}

// Strength 300 and X 0 are both out of limits, but the check stops at the first. One box appears
// and the focus goes to field 103.
TEST_F(ValueFields, TheFirstBadFieldIsReportedAndTheUnitStoreLeavesThePrestigeAlone) {
  Load(OneUnitGame());
  Run({user::Inspect(ShowSide), user::Type(103, "300"), user::Type(108, "0"),
       user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::StoreUnit(w, 8), 0); }),
       user::Answer(), user::Inspect([](HeadlessDialog& w) {
         EXPECT_EQ(w.Focus(), 103);
         // Shows the record again and so removes both bad texts. Without this the second store
         // would be refused too.
         editor::ShowUnit(w);
         w.SetText(110, "-1");
         w.SetText(107, "7");
         // Eight fields: the prestige field is neither checked nor stored.
         EXPECT_EQ(editor::StoreUnit(w, 8), 1);
       })});
  EXPECT_EQ(backend.messages().size(), 1u);
  EXPECT_EQ(unit::GetByte(editor::DStr.Bytes(), editor::PosArr[0], unit::kMoves), 7);
  // The "-1" in the prestige field was ignored, so the word keeps 1200.
  EXPECT_EQ(common::Get16(editor::DStr.Bytes(), editor::PrestigePos(1)), 1200);
}

// With an empty list there is no current unit, although curPos still points at the unit of side 1
// shown before. StoreUnit must not write to that record.
TEST_F(ValueFields, ASideWithoutUnitsStoresOnlyThePrestige) {
  SavedGame game = OneUnitGame();  // side 0 has no unit
  Load(game);
  Run({user::Inspect([&](HeadlessDialog& window) {
         ShowSide(window);  // side 1: its unit becomes curPos
         // Switches the side by hand: AXIS is changed, then the list is emptied and filled again
         // for side 0, which adds no line.
         editor::AXIS = 0;
         window.ListReset(window_ids::kUnitList);
         editor::Add2List(window, 0);
         EXPECT_FALSE(editor::HasCurrentUnit(window));
         // No field accepts -1, so the results below show exactly which fields were checked.
         for (int id : kFieldIds) window.SetText(id, "-1");
         editor::ShowUnit(window);
         EXPECT_EQ(window.Text(103), "-1");  // nothing shown

         const auto before = Held();
         // Eight fields mean unit fields only. With no unit there is nothing to check, so the
         // store succeeds and changes nothing.
         EXPECT_EQ(editor::StoreUnit(window, 8), 1);
         EXPECT_EQ(Held(), before);
         EXPECT_EQ(editor::StoreUnit(window, 9), 0);  // the prestige is still checked
       }),
       user::Answer(), user::Inspect([&](HeadlessDialog& window) {
         EXPECT_EQ(window.Focus(), 110);
         window.SetText(110, "321");
         auto expected = Held();
         // The word of side 0 is the only place where a change is expected.
         common::Put16(expected, game.PrestigePos(0), 321);
         EXPECT_EQ(editor::StoreUnit(window, 9), 1);
         EXPECT_EQ(Held(), expected);  // the unit at curPos is untouched
       })});
  ExpectIllegalValue(0);
}

// ---- The position check ---------------------------------------------------------

struct Placed {
  // Serves as list line and as slot number. The two agree because the test fills the slots 0 to 7
  // without a gap.
  int line;
  // Strength 0 marks a deleted unit, which the position check passes over.
  std::uint8_t x, y, strength;
};

TEST_F(ValueFields, ThePositionCheckReportsTheLastUnitOutOfLimitsXBeforeY) {
  struct Case {
    const char* what;
    std::vector<Placed> units;
    // With 40 the highest coordinate is 254, with 20 it is 255.
    std::uint8_t coordinate_byte;
    int reported;  // -1: none
    int focus;
  };
  const Case cases[] = {
      {"two out, the later one first", {{3, 10, 255, 10}, {7, 255, 10, 10}}, 40, 7, 108},
      {"X and Y out: X first", {{5, 255, 255, 10}}, 40, 5, 108},
      {"Y out", {{5, 10, 255, 10}}, 40, 5, 109},
      {"the first line", {{0, 255, 10, 10}}, 40, 0, 108},
      {"deleted unit skipped", {{2, 255, 10, 0}}, 40, -1, 0},
      {"200 is within", {{2, 200, 200, 10}}, 40, -1, 0},
      {"zero passes", {{2, 0, 0, 10}}, 40, -1, 0},
      {"255 passes when relaxed", {{4, 10, 255, 10}}, 20, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame game = OneUnitGame();
    game.CoordinateByte(c.coordinate_byte);
    // Fills all eight lines and gives only the last unit a transport. Field 115 then shows whether
    // the reported unit was really displayed.
    for (int slot = 0; slot < 8; ++slot)
      game.Unit(1, slot).Name(std::to_string(slot) + " Wombat").Transport(slot == 7 ? 3 : 0);
    for (const Placed& u : c.units) game.Unit(1, u.line).X(u.x).Y(u.y).Strength(u.strength);
    Load(game);
    // The limits outlive a case, so they are put back before those of the new game are set.
    editor::InitLim();
    editor::SetCoordinateLimits();
    // Boxes add up over the cases, so each case counts from here.
    const std::size_t shown = backend.messages().size();

    Steps steps{
        user::Inspect(ShowSide), user::Inspect([&c](HeadlessDialog& window) {
          window.SetFocus(1);
          const editor::PositionCheck check = editor::TestLim(window);
          if (c.reported < 0) {
            EXPECT_EQ(check.ok, 1);
            // When nothing is reported, the selection stays on the first line.
            EXPECT_EQ(window.ListSelection(window_ids::kUnitList), 0);
            return;
          }
          EXPECT_EQ(check.ok, 0);
          EXPECT_EQ(check.index, c.reported);
          EXPECT_EQ(window.Focus(), c.focus);
          EXPECT_EQ(window.ListSelection(window_ids::kUnitList), c.reported);
          const std::uint32_t pos = editor::PosArr[static_cast<std::size_t>(c.reported)];
          // The window must show the reported unit's own coordinates, so that the user can correct
          // them on the spot.
          EXPECT_EQ(window.Text(108), std::to_string(unit::GetByte(editor::DStr.Bytes(), pos, unit::kX)));
          EXPECT_EQ(window.Text(109), std::to_string(unit::GetByte(editor::DStr.Bytes(), pos, unit::kY)));
          EXPECT_EQ(window.Text(115), c.reported == 7 ? "Carrier 2" : "");
          EXPECT_EQ(window.Text(110), "1200");  // the prestige is not shown again
        })};
    if (c.reported >= 0) steps.push_back(user::Answer());
    Run(std::move(steps));
    if (c.reported >= 0) {
      ASSERT_EQ(backend.messages().size(), shown + 1);
      // The text ends with a line break here, unlike the message for a typed value.
      ExpectIllegalValue(shown, "Illegal Value!\n");
    } else {
      EXPECT_EQ(backend.messages().size(), shown);
    }
  }
}

// Unit 7 is reported first and gets X 12, then unit 3 is reported and gets Y 9. After that the
// check finds nothing more.
TEST_F(ValueFields, AfterTheReportedUnitIsCorrectedTheNextCheckReportsTheOther) {
  SavedGame game = OneUnitGame();
  for (int slot = 0; slot < 8; ++slot) game.Unit(1, slot).Name(std::to_string(slot) + " Wombat");
  game.Unit(1, 3).Y(255);
  game.Unit(1, 7).X(255);
  Load(game);

  // Builds one step for the script. A negative index means that no unit should be reported, and
  // then the current unit is left alone.
  auto check = [](int expected_index, int expected_focus) {
    return user::Inspect([=](HeadlessDialog& window) {
      const editor::PositionCheck result = editor::TestLim(window);
      EXPECT_EQ(result.ok, expected_index < 0 ? 1 : 0);
      if (expected_index < 0) return;
      EXPECT_EQ(result.index, expected_index);
      EXPECT_EQ(window.Focus(), expected_focus);
      // The caller makes the reported unit the current one.
      editor::curSel = static_cast<std::int16_t>(result.index);
      editor::curPos = editor::PosArr[static_cast<std::size_t>(result.index)];
    });
  };
  // Writes to the record at curPos, so it relies on the check step before it having moved curPos
  // to the reported unit.
  auto store = user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::StoreUnit(w, 9), 1); });
  Run({user::Inspect(ShowSide), check(7, 108), user::Answer(), user::Type(108, "12"), store,
       check(3, 109), user::Answer(), user::Type(109, "9"), store, check(-1, 0)});
  EXPECT_EQ(unit::GetByte(editor::DStr.Bytes(), game.SlotPos(1, 7), unit::kX), 12);
  EXPECT_EQ(unit::GetByte(editor::DStr.Bytes(), game.SlotPos(1, 3), unit::kY), 9);
}

// The typed minimum also applies to a field nobody touched. A unit loaded with X 0 therefore
// cannot be stored until X is changed, while the position check lets it pass.
TEST_F(ValueFields, XZeroIsRefusedAsTypedButPassesThePositionCheck) {
  SavedGame game = OneUnitGame();
  game.Unit(1, 0).X(0);
  Load(game);
  Run({user::Inspect(ShowSide),
       user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::StoreUnit(w, 8), 0); }),
       user::Answer(),
       user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::TestLim(w).ok, 1); })});
  ExpectIllegalValue(0);
}

// ---- Coordinate limits of a loaded game -------------------------------------------

TEST_F(ValueFields, ByteAt196SetsTheCoordinateMaximaOnEveryLoad) {
  struct Case {
    std::uint8_t byte;
    std::uint32_t max;
  };
  const Case cases[] = {{20, 255},  {37, 255},  {38, 254}, {40, 254},
                        {127, 254}, {128, 255}, {200, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    SavedGame game = OneUnitGame();
    game.CoordinateByte(c.byte);
    Load(game);
    editor::SetCoordinateLimits();
    // Index 6 is X and index 7 is Y. The minimum of X stays 1 in every case.
    EXPECT_EQ(editor::Lim[6].max, c.max);
    EXPECT_EQ(editor::Lim[7].max, c.max);
    EXPECT_EQ(editor::Lim[6].min, 1u);

    const bool relaxed = c.max == 255;
    const std::size_t shown = backend.messages().size();
    Steps steps{user::Inspect(ShowSide), user::Type(108, "255"), user::Type(109, "255"),
                user::Inspect([=](HeadlessDialog& w) {
                  // The value 255 in both fields passes only under the relaxed maximum. Otherwise
                  // the store opens a box.
                  EXPECT_EQ(editor::StoreUnit(w, 8), relaxed ? 1 : 0);
                })};
    if (!relaxed) steps.push_back(user::Answer());
    // 256 would be stored as 0, so it never passes.
    steps.push_back(user::Type(108, "256"));
    steps.push_back(
        user::Inspect([](HeadlessDialog& w) { EXPECT_EQ(editor::StoreUnit(w, 8), 0); }));
    steps.push_back(user::Answer());
    Run(std::move(steps));
    // The 256 always causes one box, and under the strict maximum the 255 has already caused
    // another.
    EXPECT_EQ(backend.messages().size(), shown + (relaxed ? 1 : 2));
    // Under the relaxed maximum the first store has written 255, and the refused 256 does not
    // change it. Otherwise the fixture's 10 is still there.
    EXPECT_EQ(unit::GetByte(editor::DStr.Bytes(), editor::PosArr[0], unit::kX), relaxed ? 255 : 10);
  }
}

// The game loaded last decides, in both directions: a strict game after a relaxed one brings 254
// back, and a relaxed one after a strict one raises it to 255.
TEST_F(ValueFields, EachLoadedGameBringsItsOwnCoordinateLimits) {
  struct Case {
    std::uint8_t first, second;
    std::uint32_t max_after;
  };
  for (const Case& c : {Case{20, 40, 254}, Case{40, 20, 255}, Case{200, 20, 255}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    // Every pair starts from the same limits, so no result depends on the pair before.
    editor::InitLim();
    for (std::uint8_t byte : {c.first, c.second}) {
      SavedGame game = OneUnitGame();
      game.CoordinateByte(byte);
      Load(game);
      // Called after each load, since it takes its limits from the game now held.
      editor::SetCoordinateLimits();
    }
    EXPECT_EQ(editor::Lim[6].max, c.max_after);
    EXPECT_EQ(editor::Lim[7].max, c.max_after);
  }
}

// Spoils two entries first, so that the test would fail if InitLim did nothing.
TEST_F(ValueFields, InitLimRestoresTheStartingLimits) {
  editor::Lim[6].max = 255;
  editor::Lim[0] = {1, 1};
  editor::InitLim();
  // Each pair gives the maximum first and then the minimum, in the order of the fields 102 to 110.
  const std::array<savegame::Limit, 9> expected{
      {{599, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {254, 0}, {254, 1}, {254, 1}, {65535, 0}}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(editor::Lim[k].max, expected[k].max) << k;
    EXPECT_EQ(editor::Lim[k].min, expected[k].min) << k;
  }
}

}  // namespace
