// The main editor window driven by a scripted user on the headless back end,
// over real saved games and a real equipment file in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/unit_record.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/held_image.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;
using Bytes = std::vector<std::uint8_t>;
using namespace editor;
using namespace editor::main_window_ids;
using namespace savegame;

// Offsets into a unit's record. Tests add them to the slot's position to find the byte in the
// image or the file.
constexpr std::uint32_t kMovesByte = 41;
constexpr std::uint32_t kXByte = 27;
constexpr std::uint32_t kYByte = 29;

class MainWindow : public EditorTest {
 protected:
  // Returns the full path to hand to the chooser or to a drop. Folders named inside `name` must
  // already exist.
  std::string Write(const SavedGame& game, const std::string& name = "GAME01.SAV") {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(game.Write(path));
    return path.string();
  }
  // Runs the window over the steps, then presses "Exit", which asks first
  // when the steps `changed` the game, and is told No.
  int Run(toolkit::headless::Script steps, bool changed = false) {
    // The steps are queued before MainDlg is called because it returns only when the window has
    // closed. `changed` has to agree with the state the steps leave: it decides whether an answer
    // is supplied for the question about unsaved changes.
    steps.push_back(user::Click(kExitButton));
    if (changed) steps.push_back(user::Answer(toolkit::kIdNo));
    Script(std::move(steps));
    return MainDlg(nullptr);
  }
};

// Side 1 lists "1 Alpha" and "2 Bravo", side 0 lists "3 Charlie".
SavedGame TwoSides() {
  SavedGame game;
  // The values all differ, so a field that shows or stores its neighbour's byte is noticed.
  game.Unit(1, 0).Name("1 Alpha").Experience(235).Strength(11).Fuel(41).Ammo(6)
      .Entrenchment(3).Moves(2).X(17).Y(23).Transport(5);
  // This unit sits in slot 3 but is listed in row 1, so code that took the row for the slot would
  // reach the wrong record.
  game.Unit(1, 3).Name("2 Bravo").Strength(9).X(30).Y(31);
  game.Unit(0, 1).Name("3 Charlie").Strength(7).Moves(4);
  // 40000 is above 32767, so a prestige read as a signed 16-bit number would come out negative.
  game.Prestige(1, 40000).Prestige(0, 7);
  return game;
}

// Relies on the ids running without a gap from experience to Y, in the order experience, strength,
// fuel, ammo, entrenchment, moves, X, Y. The expected lists in the tests follow that order.
std::vector<std::string> Fields(const HeadlessDialog& d) {
  std::vector<std::string> texts;
  for (int id = kExperienceField; id <= kYField; ++id) texts.push_back(d.Text(id));
  return texts;
}

TEST_F(MainWindow, OpeningChecksInfantryAndTheClassButtonsRefillTheReplaceList) {
  using fixtures::EquipmentFile;
  const EquipmentFile eqp;
  // Builds the expected list from the equipment fixture in file order, so the window has to keep
  // that order and not merely show the right set of names.
  auto names_of = [&](int code) {  // a negative code: every class
    std::vector<std::string> names;
    for (int i = 0; i < EquipmentFile::kTypes; ++i)
      if (code < 0 || eqp.ClassOf(i) == code) names.push_back(EquipmentFile::DefaultName(i));
    return names;
  };
  // No game is loaded here: the replace list comes from the equipment catalogue alone. A class
  // button's id is kFirstClass plus its class code, except for the last button, which lists
  // everything.
  EXPECT_EQ(Run({Check([&](HeadlessDialog& d) {
                   EXPECT_EQ(d.Caption(), "Axis");
                   EXPECT_TRUE(d.IsChecked(kFirstClass));
                   EXPECT_EQ(d.Lines(kReplaceList), names_of(0));
                   EXPECT_EQ(d.ListSelection(kReplaceList), 0);
                 }),
                 user::Click(kFirstClass + 8), Check([&](HeadlessDialog& d) {
                   EXPECT_EQ(d.Lines(kReplaceList), names_of(8));
                 }),
                 user::Click(kLastClass), Check([&](HeadlessDialog& d) {
                   EXPECT_EQ(d.Lines(kReplaceList), names_of(-1));  // classes 11 to 16 too
                   EXPECT_EQ(d.ListSelection(kReplaceList), 0);
                 })}),
            0);
}

TEST_F(MainWindow, TheTemplateHasNoDefaultButtonAndCarriesTheNameASecondStartFinds) {
  const toolkit::Template* editor = toolkit::FindTemplate("editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->window_name, "Muro");
  EXPECT_EQ(editor->caption, "Axis");
  EXPECT_EQ(editor->rect.w, 337);
  EXPECT_EQ(editor->rect.h, 231);
  // A system menu with Minimize and Close, which acts as "Exit".
  constexpr unsigned kCloseBoxes = toolkit::frame::kSystemMenu | toolkit::frame::kMinimizeBox;
  EXPECT_EQ(editor->frame & kCloseBoxes, kCloseBoxes);
  // A default button would be pressed by Enter in any value field. The Enter step in a later test
  // counts on there being none.
  for (const toolkit::Control& control : editor->controls)
    EXPECT_NE(control.kind, toolkit::Kind::DefPushButton) << control.text;
  ASSERT_NE(toolkit::FindControl(*editor, kExitButton), nullptr);
  EXPECT_EQ(toolkit::FindControl(*editor, kExitButton)->text, "Exit");
}

TEST_F(MainWindow, BeforeAGameIsLoadedTheGatedCommandsDoNothing) {
  // Each command that needs a game is tried once, including the double click that stands for
  // Replace. No answers are queued, since none of them may open a box.
  Run({user::Click(kSaveButton), user::Click(kSideButton), user::Click(kMaxButton),
       user::Click(kMaxAllButton), user::Click(kDeleteButton), user::Click(kReplaceButton),
       user::DoubleClick(kReplaceList, 0), user::Click(kChangeButton), user::Click(kInfoButton),
       user::Click(kChangesButton),
       Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "Axis");
         EXPECT_EQ(d.Text(kSideButton), "Axis >>");
         EXPECT_EQ(d.ListCount(kUnitList), 0);
         for (int id = kExperienceField; id <= kPrestigeField; ++id) EXPECT_EQ(d.Text(id), "");
       })});
  // Change and Info would have opened a dialog, and Save could have brought up a message or a
  // chooser. The three records together show that the commands stopped before any of that.
  EXPECT_EQ(backend.opened(), std::vector<std::string>{"EDITOR"});
  EXPECT_TRUE(backend.messages().empty());
  EXPECT_TRUE(backend.chooser_requests().empty());
  EXPECT_EQ(LOAD, 0);
}

TEST_F(MainWindow, LoadListsTheSideShownAndShowsItsFirstUnitPrestigeAndFileName) {
  const std::string path = Write(TwoSides());
  // A Load selects row 0 and fills the fields from it without a click in the list. The transport
  // is stored as the number 5 and shown by its name in the catalogue.
  Run({user::Click(kLoadButton), user::Choose(path), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"1 Alpha", "2 Bravo"}));
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(Fields(d), (std::vector<std::string>{"235", "11", "41", "6", "3", "2", "17",
                                                        "23"}));
         EXPECT_EQ(d.Text(kPrestigeField), "40000");
         EXPECT_EQ(d.Text(kTransportField), "Type 005");
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         // The button names the side a click leads to, not the one shown, so it reads "Axis" while
         // the Allies are listed.
         EXPECT_EQ(d.Text(kSideButton), "Axis >>");
       })});
  EXPECT_EQ(LOAD, 1);
}

TEST_F(MainWindow, ALoadWhileSideZeroIsShownOpensOnSideZero) {
  // AXIS holds the side shown and is set before the window opens. The Load has to follow it for
  // the list, the prestige and the caption alike.
  AXIS = 0;
  const std::string path = Write(TwoSides());
  Run({user::Click(kLoadButton), user::Choose(path), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(kUnitList), std::vector<std::string>{"3 Charlie"});
         EXPECT_EQ(d.Text(kStrengthField), "7");
         EXPECT_EQ(d.Text(kPrestigeField), "7");
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis");
         EXPECT_EQ(d.Text(kSideButton), "Axis >>");  // a Load leaves the button alone
       })});
}

TEST_F(MainWindow, ABadValueAndAClickOnAnotherUnitKeepTheUnitShownAndItsBytes) {
  const SavedGame game = TwoSides();
  const std::string path = Write(game);
  // 300 does not fit a byte, while the moves value of 1 would be accepted. Storing is all or
  // nothing: the good value must not reach the image when another field is refused.
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kStrengthField, "300"),
       user::Type(kMovesField, "1"), user::Select(kUnitList, 1), user::Answer(),
       Check([&](HeadlessDialog& d) {
         // The click had already moved the selection to row 1. It is put back to row 0, so that
         // the list and the fields still speak of the same unit.
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(d.Focus(), kStrengthField);
         EXPECT_EQ(d.Text(kXField), "17");  // still the first unit
         EXPECT_EQ(Held(), game.Bytes());
       })},
      true);
  // The refused text is still in the field when Exit is pressed, and that counts as a change,
  // hence the second message.
  ASSERT_EQ(backend.messages().size(), 2u);  // and the question at Exit
  const auto& shown = backend.messages()[0];
  EXPECT_EQ(shown.owner, "EDITOR");
  EXPECT_EQ(shown.text, "Illegal Value!");
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, toolkit::Icon::Exclamation);
  EXPECT_EQ(shown.buttons, toolkit::Buttons::Ok);
}

TEST_F(MainWindow, ATypedMoveIsStoredByASelectionAndBySave) {
  const SavedGame game = TwoSides();
  const std::uint32_t alpha = game.SlotPos(1, 0);
  const std::string path = Write(game);
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kMovesField, "7"),
       user::Select(kUnitList, 1), Check([&](HeadlessDialog& d) {
         // The fields are stored into the unit being left before the new one is shown. Done in the
         // other order, the 7 would land in the second unit or be lost.
         EXPECT_EQ(DStr.Byte(alpha + kMovesByte), 7);
         EXPECT_EQ(d.Text(kXField), "30");  // "2 Bravo" is shown now
         EXPECT_EQ(curPos, game.SlotPos(1, 3));
       })},
      true);
  EXPECT_EQ(fixtures::ReadGameBytes(path), game.Bytes()) << "selecting does not save";

  // Save takes in what is typed in the fields before it writes the file, with no selection needed
  // first. Exactly one byte may differ from the original.
  Bytes expected = game.Bytes();
  expected[alpha + kMovesByte] = 7;
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kMovesField, "7"),
       user::Click(kSaveButton)});
  EXPECT_EQ(fixtures::ReadGameBytes(path), expected);
}

TEST_F(MainWindow, AClickOnTheUnitShownStoresItsFieldsAtOnce) {
  const SavedGame game = TwoSides();
  const std::uint32_t alpha = game.SlotPos(1, 0);
  const std::string path = Write(game);
  // Only the leading digits count, so "12abc" is stored as 12. Selecting the row already shown
  // stores the fields just as a move to another row does.
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kStrengthField, "12abc"),
       user::Select(kUnitList, 0), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(DStr.Byte(alpha + unit::kStrength), 12);
         EXPECT_EQ(d.Text(kStrengthField), "12");  // shown again as stored
       }),
       user::Type(kStrengthField, "300"), user::Select(kUnitList, 0), user::Answer(),
       Check([&](HeadlessDialog& d) {
         // The refused 300 leaves the 12 from the earlier click in place.
         EXPECT_EQ(DStr.Byte(alpha + unit::kStrength), 12);
         EXPECT_EQ(d.Focus(), kStrengthField);
       })},
      true);
  ASSERT_EQ(backend.messages().size(), 2u);  // and the question at Exit
  EXPECT_EQ(backend.messages()[0].text, "Illegal Value!");
}

// One way of meeting a coordinate that is out of limits. `byte` and `field` have to name the same
// coordinate, as the test spoils the one and expects the focus on the other.
struct RefusedPosition {
  const char* label;
  int command;    // Save or the side switch
  std::uint32_t byte;
  int field;
};

class PositionCheck : public MainWindow,
                      public ::testing::WithParamInterface<RefusedPosition> {};

TEST_P(PositionCheck, SelectsAndShowsTheUnitOutOfLimitsAndDoesNothingElse) {
  const RefusedPosition c = GetParam();
  SavedGame game = TwoSides();
  // The bad value belongs to a unit that is not the one shown after loading. The command therefore
  // has to check the whole side, not only the fields on the screen.
  game.Unit(1, 3).Byte(c.byte, 255);
  const std::uint32_t bravo = game.SlotPos(1, 3);
  const std::string path = Write(game);
  Run({user::Click(kLoadButton), user::Choose(path), user::Click(c.command), user::Answer(),
       Check([&](HeadlessDialog& d) {
         // The selection moves from row 0 to row 1 by itself, so the user sees the value that
         // stopped the command.
         EXPECT_EQ(d.ListSelection(kUnitList), 1);
         EXPECT_EQ(d.Focus(), c.field);
         EXPECT_EQ(d.Text(c.field), "255");
         EXPECT_EQ(d.Text(kStrengthField), "9");
         // The unchanged caption and list show that the side was not switched, and the file
         // comparison below shows that nothing was saved.
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.ListCount(kUnitList), 2);
         EXPECT_EQ(fixtures::ReadGameBytes(path), game.Bytes());
       }),
       // The reported unit is the current one: the correction is stored into it.
       user::Type(c.field, "9"), user::Click(c.command), Check([&](HeadlessDialog&) {
         // Read from the image and not from a field, because after a side switch the other side's
         // unit is on the screen.
         EXPECT_EQ(DStr.Byte(bravo + c.byte), 9);
       })},
      c.command == kSideButton);  // a Save leaves nothing unsaved
  // The second click brings no message, as 9 is within limits. A side switch stores the correction
  // only in the image, so Exit adds its question; a Save has already put it in the file.
  ASSERT_EQ(backend.messages().size(), c.command == kSideButton ? 2u : 1u);
  // This text ends in a line break, unlike the one for a typed value that can't be stored. The
  // difference tells which of the two checks refused.
  EXPECT_EQ(backend.messages()[0].text, "Illegal Value!\n");
  EXPECT_EQ(backend.messages()[0].owner, "EDITOR");
}

// Save and the side switch are each paired with X and Y, so neither command can skip a coordinate
// unnoticed.
INSTANTIATE_TEST_SUITE_P(
    SaveAndSideSwitch, PositionCheck,
    ::testing::Values(RefusedPosition{"SaveX", kSaveButton, kXByte, kXField},
                      RefusedPosition{"SaveY", kSaveButton, kYByte, kYField},
                      RefusedPosition{"SwitchX", kSideButton, kXByte, kXField},
                      RefusedPosition{"SwitchY", kSideButton, kYByte, kYField}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MainWindow, SwitchingSidesTwiceShowsTheFirstSideRebuiltFromTheImage) {
  const std::string path = Write(TwoSides());
  // Moves 9 is typed for the second unit and left in the field. The side switch has to store it
  // before it fills the list with the other side's units.
  Run({user::Click(kLoadButton), user::Choose(path), user::Select(kUnitList, 1),
       user::Type(kMovesField, "9"), user::Click(kSideButton), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(kUnitList), std::vector<std::string>{"3 Charlie"});
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(d.Text(kMovesField), "4");
         EXPECT_EQ(d.Text(kPrestigeField), "7");
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis");
         EXPECT_EQ(d.Text(kSideButton), "Allies >>");
       }),
       user::Click(kSideButton), Check([](HeadlessDialog& d) {
         // The selection returns to the first row, not to the unit that was selected when the side
         // was left.
         EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"1 Alpha", "2 Bravo"}));
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(d.Text(kXField), "17");
         EXPECT_EQ(d.Text(kPrestigeField), "40000");
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.Text(kSideButton), "Axis >>");
       }),
       user::Select(kUnitList, 1), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(kMovesField), "9");  // stored before the first switch
       })},
      true);
}

TEST_F(MainWindow, ASideWithoutUnitsHasNoCurrentUnitAndStoresOnlyItsPrestige) {
  SavedGame game;
  game.Unit(0, 2).Name("3 Charlie").Strength(7);
  game.Prestige(1, 500);
  const std::string path = Write(game);
  // With no units listed, loading leaves row 0 of this global table as it is. It points at the
  // other side's unit, so a command that used it without checking would change that record.
  PosArr[0] = game.SlotPos(0, 2);  // a stale entry that must not be written through
  // The expected file differs from the original in the prestige of side 1 and nothing else,
  // despite the values typed into the unit fields.
  SavedGame saved = game;
  saved.Prestige(1, 1234);

  Run({user::Click(kLoadButton), user::Choose(path), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.ListCount(kUnitList), 0);
         for (int id = kExperienceField; id <= kYField; ++id) EXPECT_EQ(d.Text(id), "");
         EXPECT_EQ(d.Text(kTransportField), "");
         EXPECT_EQ(d.Text(kPrestigeField), "500");
       }),
       user::Type(kStrengthField, "999"), user::Type(kXField, "0"), user::Click(kMaxButton),
       user::Click(kMaxAllButton), user::Click(kDeleteButton), user::Click(kReplaceButton),
       user::DoubleClick(kReplaceList, 1), user::Click(kChangeButton), user::Click(kInfoButton),
       Check([&](HeadlessDialog& d) {
         // 999 would be refused for a unit's strength. With no current unit it is neither checked
         // nor stored, and no message appears.
         EXPECT_EQ(d.Text(kStrengthField), "999");
         EXPECT_EQ(Held(), game.Bytes());
       }),
       user::Type(kPrestigeField, "1234"), user::Click(kSaveButton),
       Check([&](HeadlessDialog&) { EXPECT_EQ(fixtures::ReadGameBytes(path), saved.Bytes()); }),
       user::Click(kSideButton), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(kUnitList), std::vector<std::string>{"3 Charlie"});
         EXPECT_EQ(d.Text(kStrengthField), "7");
       })});
  EXPECT_EQ(backend.opened(), std::vector<std::string>{"EDITOR"});
  EXPECT_TRUE(backend.messages().empty());
}

TEST_F(MainWindow, ASideWithoutUnitsStillRefusesABadPrestige) {
  SavedGame game;
  game.Unit(0, 0).Name("3 Charlie");
  const std::string path = Write(game);
  // 65536 is one more than 16 bits can hold. Save and the side switch each refuse it, so each
  // needs its own answer in the script.
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kPrestigeField, "65536"),
       user::Click(kSaveButton), user::Answer(), user::Click(kSideButton), user::Answer(),
       Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Focus(), kPrestigeField);
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(Held(), game.Bytes());
       })},
      true);
  EXPECT_EQ(backend.messages().size(), 3u);  // and the question at Exit
}

TEST_F(MainWindow, SaveWithoutChangesRewritesTheFileByteForByte) {
  const SavedGame game = TwoSides();
  const std::string path = Write(game);
  const Bytes original = game.Bytes();
  // The check runs while the window is open, between the Load and the Save, so the spoiled file is
  // not what the window holds.
  Run({user::Click(kLoadButton), user::Choose(path), Check([&](HeadlessDialog&) {
         // Spoil the file, so that only a complete rewrite restores it.
         ASSERT_TRUE(fixtures::WriteGameBytes(path, Bytes(original.size(), 0)));
       }),
       user::Click(kSaveButton), user::Answer(toolkit::kIdYes)});  // changed on disk: save over it
  EXPECT_EQ(fixtures::ReadGameBytes(path), original);
}

TEST_F(MainWindow, EscapeEnterAndACancelledCloseLeaveTheWindowOpenAndUnchanged) {
  const SavedGame game = TwoSides();
  const std::string path = Write(game);
  // Enter and Escape bring no message and need no answer. The close request asks about the typed
  // value, and Cancel then keeps the window open.
  EXPECT_EQ(Run({user::Click(kLoadButton), user::Choose(path), user::Type(kMovesField, "5"),
                 user::Press(Key::Enter), user::Press(Key::Escape), user::Close(),
                 user::Answer(toolkit::kIdCancel), Check([&](HeadlessDialog& d) {
                   EXPECT_FALSE(d.ended());
                   EXPECT_EQ(d.Text(kMovesField), "5");
                   // The 5 is still only text in the field: neither the keys nor the cancelled
                   // close store it in the image.
                   EXPECT_EQ(Held(), game.Bytes());
                 })},
                true),
            0);
  ASSERT_EQ(backend.messages().size(), 2u);  // the close request's question, and Exit's
  EXPECT_EQ(backend.opened(), std::vector<std::string>{"EDITOR"});
}

TEST_F(MainWindow, ExitReleasesTheGameWithoutSaving) {
  const SavedGame game = TwoSides();
  const std::string path = Write(game);
  // 5 is saved and 6 is typed afterwards. Answering No at Exit drops the 6, so the file must still
  // hold the 5.
  EXPECT_EQ(Run({user::Click(kLoadButton), user::Choose(path), user::Type(kMovesField, "5"),
                 user::Click(kSaveButton), user::Type(kMovesField, "6")},
                true),
            0);
  EXPECT_TRUE(DStr.Empty());
  EXPECT_EQ(fixtures::ReadGameBytes(path)[game.SlotPos(1, 0) + kMovesByte], 5);
}

TEST_F(MainWindow, LoadAndSaveFailuresAreShownOverTheMainWindowAndChangeNothing) {
  const std::string path = Write(TwoSides());
  const std::string short_file = Write(SavedGame().TotalSize(100), "SHORT.SAV");
  // A cancelled chooser leaves no game loaded, so the Save after it does nothing and needs no
  // answer.
  Run({user::Click(kLoadButton), user::CancelChooser(), user::Click(kSaveButton),
       Check([](HeadlessDialog& d) { EXPECT_EQ(d.Caption(), "Axis"); }),
       user::Click(kLoadButton), user::Choose(path), user::Click(kLoadButton),
       user::Choose(short_file), user::Answer(), Check([&](HeadlessDialog& d) {
         // The game loaded before stays in place when the next file is refused, since the short
         // file must not replace it even in part.
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.ListCount(kUnitList), 2);
         // Removing the file while its game is open makes the following Save find nothing to
         // overwrite, and so it asks first.
         fs::remove(path);
       }),
       user::Click(kSaveButton), user::Answer(toolkit::kIdNo)});
  ASSERT_EQ(backend.messages().size(), 2u);
  for (const auto& shown : backend.messages()) EXPECT_EQ(shown.owner, "EDITOR");
  EXPECT_EQ(backend.messages()[0].caption, "Error");
  EXPECT_EQ(backend.messages()[1].caption, "Save");  // written anew only on Yes
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(MainWindow, CoordinateLimitsFollowTheByteOfEachGameLoaded) {
  SavedGame relaxed = TwoSides();
  // With 20 in this byte the window accepts an X of 255; with 40 it refuses it. The limit belongs
  // to the game, so it has to be read again at every Load.
  relaxed.CoordinateByte(20);
  SavedGame strict = TwoSides();
  strict.CoordinateByte(40);
  const std::string relaxed_path = Write(relaxed, "RELAXED.SAV");
  const std::string strict_path = Write(strict, "STRICT.SAV");
  const std::uint32_t alpha = relaxed.SlotPos(1, 0);
  // After the 255 is saved nothing is left unsaved, so the second Load goes ahead without a
  // question.
  Run({user::Click(kLoadButton), user::Choose(relaxed_path), user::Type(kXField, "256"),
       user::Click(kSaveButton), user::Answer(),  // no byte holds 256
       user::Type(kXField, "255"), user::Click(kSaveButton),
       user::Click(kLoadButton), user::Choose(strict_path), user::Type(kXField, "255"),
       user::Click(kSaveButton), user::Answer(), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Focus(), kXField);
       })},
      true);
  // The first two are the refused 256 in the relaxed game and the refused 255 in the strict one.
  EXPECT_EQ(backend.messages().size(), 3u);  // and the question at Exit
  EXPECT_EQ(fixtures::ReadGameBytes(relaxed_path)[alpha + kXByte], 255);
  EXPECT_EQ(fixtures::ReadGameBytes(strict_path), strict.Bytes());
}

TEST_F(MainWindow, TheOtherDialogsOpenOnlyWhenTheirGatesAllow) {
  const std::string path = Write(TwoSides());
  // Options opens with no game loaded. The others are clicked after the Load, and Escape closes
  // each before the next click can reach the main window.
  Run({user::Click(kOptionsButton), user::Press(Key::Escape), user::Click(kLoadButton),
       user::Choose(path), user::Click(kInfoButton), user::Press(Key::Escape),
       user::Click(kChangeButton), user::Press(Key::Escape), user::Click(kStatsButton),
       user::Press(Key::Escape)});
  EXPECT_EQ(backend.opened(),
            (std::vector<std::string>{"EDITOR", "OPTIONS", "INFO", "TRANSPORT", "STAT"}));
}

TEST_F(MainWindow, WithoutACatalogueNoCommandNeedingItActsAndEditStatsSaysWhy) {
  // Both the catalogue and its flag are cleared before the window opens, so the replace list
  // starts empty and stays so for any class button.
  stats::ClearCatalogue();
  stats::EQP = 0;
  const SavedGame game = TwoSides();
  const std::string path = Write(game);
  Run({Check([](HeadlessDialog& d) { EXPECT_EQ(d.ListCount(kReplaceList), 0); }),
       user::Click(kFirstClass + 11),
       Check([](HeadlessDialog& d) { EXPECT_EQ(d.ListCount(kReplaceList), 0); }),
       user::Click(kLoadButton), user::Choose(path), user::Click(kStatsButton), user::Answer(),
       user::Click(kChangeButton), user::Click(kReplaceButton), Check([&](HeadlessDialog& d) {
         // The first unit does have transport 5, but without a catalogue there is no name to show
         // for it.
         EXPECT_EQ(d.Text(kTransportField), "");  // never filled
         EXPECT_EQ(d.ListLine(kUnitList, 0), "1 Alpha");
         EXPECT_EQ(Held(), game.Bytes());
       })});
  EXPECT_EQ(backend.opened(), std::vector<std::string>{"EDITOR"});
  ASSERT_EQ(backend.messages().size(), 1u);
  // Change and Replace stay silent; only Edit Stats explains itself, which is why the script holds
  // a single answer.
  EXPECT_EQ(backend.messages()[0].text,
            "Edit Stats needs the equipment file panzequp.eqp. Choose it in Options.");
  EXPECT_EQ(backend.messages()[0].caption, "Note");
}

TEST_F(MainWindow, AnAcceptedTransportIsShownWithoutTouchingTheOtherFields) {
  SavedGame game = TwoSides();
  // Transport 0 means none, and the field is then empty. This way the name shown later can come
  // only from the picker.
  game.Unit(1, 0).Transport(0);
  const std::uint32_t alpha = game.SlotPos(1, 0);
  const std::string path = Write(game);
  // The transport picker opens on class 0: "<None>", then Type 001, Type 018, ...
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kMovesField, "77"),
       Check([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kTransportField), ""); }),
       user::Click(kChangeButton), user::Select(editor::transport_ids::kList, 2),
       user::Click(toolkit::kIdOk),
       Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(kTransportField), "Type 018");
         // The 77 was typed but not stored when the picker opened. Refilling every field from the
         // image afterwards would have lost it.
         EXPECT_EQ(d.Text(kMovesField), "77");
         // Offset 23 is the low byte of the transport number. Row 2 of the picker is type 18, so
         // the number stored comes from the type and not from the row.
         EXPECT_EQ(DStr.Byte(alpha + 23), 18);
       })},
      true);
}

// ---- Files from outside the chooser: dropped, or named on the command line --------

TEST_F(MainWindow, ADroppedSavedGameLoadsAsIfChosenInLoadAndItsFolderIsRemembered) {
  fs::create_directories(dir_ / "games");
  // The extension is in mixed case, so the check for a saved game must not depend on case. The
  // caption keeps the name as written.
  const std::string path = Write(TwoSides(), "games/Game01.Sav");
  // A folder other than the file's own, so that its change below can come only from the drop.
  settings::szDirName = "/elsewhere";
  Run({user::Drop(path), Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"1 Alpha", "2 Bravo"}));
         EXPECT_EQ(d.Text(kPrestigeField), "40000");
         EXPECT_EQ(d.Caption(), "Game01.Sav - Allies");
       })});
  EXPECT_EQ(LOAD, 1);
  EXPECT_EQ(settings::szDirName, (dir_ / "games").string());
  EXPECT_TRUE(backend.messages().empty());
  EXPECT_TRUE(backend.chooser_requests().empty());
}

TEST_F(MainWindow, ARefusedDropIsToldOverTheMainWindowAndKeepsTheGameAndTheFolder) {
  const std::string path = Write(TwoSides());
  const std::string short_file = Write(SavedGame().TotalSize(100), "SHORT.SAV");
  const std::string other = Write(TwoSides(), "notes.txt");
  // The file name alone has 84 characters, so the path is over the limit of 79 wherever the
  // temporary folder lies.
  const std::string long_path = (dir_ / std::string(80, 'x')).string() + ".sav";
  const struct {
    std::string dropped;
    std::string message;
    // A file that is too short or missing still moves the remembered folder to its own. One
    // refused for its extension or its length leaves the folder as it was.
    std::string dir;  // szDirName afterwards
  } cases[] = {
      {short_file, "SHORT.SAV is too short to be a saved game.", dir_.path().string()},
      {other, "notes.txt is not a saved game (*.sav).", "/start"},
      {long_path, "The path of the file \"" + std::string(80, 'x') +
                      ".sav\" is too long to be used (at most 79 characters).", "/start"},
      {(dir_ / "MISSING.SAV").string(), "MISSING.SAV does not exist.",
       dir_.path().string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped);
    // The messages of all the cases add up in one back end, so each case counts from where the
    // last one ended.
    const std::size_t before = backend.messages().size();
    Run({user::Click(kLoadButton), user::Choose(path), Check([](HeadlessDialog&) {
           // Set after the Load, which remembers a folder of its own; set any earlier, it would
           // not be the value the drop starts from.
           settings::szDirName = "/start";
         }),
         user::Drop(c.dropped), user::Answer(), Check([](HeadlessDialog& d) {
           EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
           EXPECT_EQ(d.ListCount(kUnitList), 2);
         })});
    ASSERT_EQ(backend.messages().size(), before + 1);
    EXPECT_EQ(backend.messages().back().text, c.message);
    EXPECT_EQ(backend.messages().back().owner, "EDITOR");
    EXPECT_EQ(settings::szDirName, c.dir);
  }
}

TEST_F(MainWindow, AFileDroppedWhileAMessageBoxIsOpenLoadsOnceItIsAnswered) {
  const std::string path = Write(TwoSides());
  SavedGame second;
  second.Unit(1, 0).Name("9 Zulu");
  const std::string later = Write(second, "LATER.SAV");
  // The refused 300 opens the message box, and the drop arrives while that box waits. The first
  // answer closes it, and only then does the dropped file begin to load and ask about the typed
  // value.
  Run({user::Click(kLoadButton), user::Choose(path), user::Type(kStrengthField, "300"),
       user::Select(kUnitList, 1), user::Drop(later), user::Answer(),
       user::Answer(toolkit::kIdNo),  // the value typed would be lost
       Check([](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "LATER.SAV - Allies");
         EXPECT_EQ(d.Lines(kUnitList), std::vector<std::string>{"9 Zulu"});
       })});
  // Exit adds no third message, because the newly loaded game has no changes.
  ASSERT_EQ(backend.messages().size(), 2u);
  EXPECT_EQ(backend.messages()[0].text, "Illegal Value!");
  EXPECT_EQ(backend.messages()[1].text, "Save the changes to GAME01.SAV?");
}

TEST_F(MainWindow, AFileGivenAtTheOpeningLoadsOnceTheWindowShows) {
  const std::string path = Write(TwoSides(), "GIVEN.SAV");
  // The script is queued directly, since Run calls MainDlg without a file. No step loads anything:
  // the game has to be there at the first check.
  Script({Check([](HeadlessDialog& d) {
            EXPECT_EQ(d.Caption(), "GIVEN.SAV - Allies");
            EXPECT_EQ(d.ListCount(kUnitList), 2);
          }),
          user::Click(kExitButton)});
  EXPECT_EQ(MainDlg(nullptr, GivenFile(path)), 0);
  EXPECT_EQ(settings::szDirName, dir_.path().string());
  // The answer comes first because the message about the name appears before any other step. The
  // window then stays open with no game.
  Script({user::Answer(), Check([](HeadlessDialog& d) { EXPECT_EQ(d.Caption(), "Axis"); }),
          user::Click(kExitButton)});
  MainDlg(nullptr, GivenFile(path, false));
  // The count covers both runs, so it also shows that the first one gave no message.
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_EQ(backend.messages()[0].text, "The name of the file \"GIVEN.SAV\" cannot be used.");
}

TEST(MainCaption, IsTheFileNameAfterTheLastSeparatorAndTheSide) {
  EXPECT_EQ(MainCaption("/games/ag/GAME01.SAV", 1), "GAME01.SAV - Allies");
  EXPECT_EQ(MainCaption("/games/ag/GAME01.SAV", 0), "GAME01.SAV - Axis");
  // With no separator in it, the whole text is the file name.
  EXPECT_EQ(MainCaption("GAME02.SAV", 1), "GAME02.SAV - Allies");
#ifdef _WIN32
  // Backslashes are tried on Windows only; on other systems they may be part of a file name.
  EXPECT_EQ(MainCaption("C:\\GAMES\\GAME01.SAV", 1), "GAME01.SAV - Allies");
#endif
}

}  // namespace
