// The question before edits are dropped, and undo and redo, in the main
// window and the statistics editor, driven by a scripted user on the
// headless back end over real files in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/editor/backups_dialog_ids.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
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
namespace unit = savegame::unit;
namespace stat = stats::stat_ids;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;
using Steps = toolkit::headless::Script;
using toolkit::headless::Step;
using Bytes = std::vector<std::uint8_t>;
using namespace editor::main_window_ids;

// Asked() and the tests compare this with the whole message text, so it has to carry the file name
// of path_ exactly; renaming the file in the fixture means changing it here too.
constexpr const char* kQuestion = "Save the changes to GAME01.SAV?";
constexpr const char* kEqpQuestion = "Save the changes to panzequp.eqp?";

// Side 1 lists "1 Alpha" and "2 Bravo", side 0 lists "3 Charlie"; both of
// side 1 have moved this turn.
SavedGame TwoSides() {
  SavedGame game;
  game.Unit(1, 0).Name("1 Alpha").Strength(11).Fuel(41).Moves(2).X(17).Y(23).HasMoved(1);
  game.Unit(1, 3).Name("2 Bravo").Strength(9).Fuel(30).X(30).Y(31).HasMoved(1);
  game.Unit(0, 1).Name("3 Charlie").Strength(7).Moves(4).X(5).Y(6);
  game.Prestige(1, 900).Prestige(0, 7);
  return game;
}

// Gives each test a fresh GAME01.SAV and OTHER.SAV in dir_ and keeps the bytes of the first as the
// baseline. Tests compare the baseline with the image in memory through Held() and with the file
// through OnDisk(), which tells an edit that is only held from one that was saved.
class History : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    game_ = TwoSides();
    ASSERT_TRUE(game_.Write(path_));
    // Taken once, from the game as just written. A test that changes game_ and writes it again, as
    // the one about limits does, leaves this baseline behind and has to compare with a copy of its
    // own.
    original_ = game_.Bytes();
    SavedGame other;
    other.Unit(1, 0).Name("9 Zulu");
    // The presets are global and outlive a test, so they are cleared for each one. A test that
    // needs a preset has to set it after this point: in its body or from a step of its script.
    ASSERT_TRUE(other.Write(other_));
    // Every preset off, as at program start.
    settings::MaxTrue = {};
  }
  // Loads GAME01.SAV, then the steps; MainDlg's result.
  int Run(Steps steps) {
    // The load goes in front of the caller's steps, so any script passed here starts with Alpha
    // shown on side 1. It also uses up one file chooser, which is why the tests count chooser
    // requests from 1 and not from 0.
    steps.insert(steps.begin(), {user::Click(kLoadButton), user::Choose(path_.string())});
    Script(std::move(steps));
    return editor::MainDlg(nullptr);
  }
  Bytes OnDisk() const { return fixtures::ReadGameBytes(path_); }
  // The offset of the record inside the file, worked out by the fixture and not by the editor.
  // Adding a field offset such as unit::kStrength gives the byte to look at, in the held image and
  // on disk alike.
  std::uint32_t Alpha() const { return game_.SlotPos(1, 0); }
  std::uint32_t Bravo() const { return game_.SlotPos(1, 3); }
  int Asked(std::string_view text) const {
    int count = 0;
    // Adds 1 for each message whose text is equal in full; a message that merely contains the
    // text, or ends in an extra newline, is not counted.
    for (const auto& shown : backend.messages()) count += shown.text == text;
    return count;
  }

  SavedGame game_;
  Bytes original_;
  // Both paths are built from dir_ in the member initialisers, so the base class must have set
  // dir_ by the time it is constructed; its SetUp would be too late.
  const fs::path path_ = dir_ / "GAME01.SAV";
  const fs::path other_ = dir_ / "OTHER.SAV";
};

// ---- The question -------------------------------------------------------------

enum class Trigger { Exit, Close, Load, Drop };

// The trigger is an enum and not a ready step because the drop needs other_, a path that exists
// only once the fixture does, and because Load needs a further step that depends on the answer.
struct QuestionCase {
  const char* label;
  Trigger trigger;
  int answer;
};

class Question : public History, public ::testing::WithParamInterface<QuestionCase> {};

// A value stored into the image, then one of the ways the game is dropped.
TEST_P(Question, YesSavesFirstNoDropsTheChangesAndCancelKeepsEverything) {
  const QuestionCase c = GetParam();
  Steps steps{user::Type(kStrengthField, "77"), user::Select(kUnitList, 1)};
  switch (c.trigger) {
    case Trigger::Exit: steps.push_back(user::Click(kExitButton)); break;
    case Trigger::Close: steps.push_back(user::Close()); break;
    case Trigger::Load: steps.push_back(user::Click(kLoadButton)); break;
    case Trigger::Drop: steps.push_back(user::Drop(other_.string())); break;
  }
  // The steps are consumed in order, so the answer has to follow the trigger directly. For Load
  // this also fixes that the question comes before the file chooser, whose step is added further
  // down.
  steps.push_back(user::Answer(c.answer));
  const bool leaves = c.trigger == Trigger::Exit || c.trigger == Trigger::Close;
  // After Cancel the window is still open with 77 held, so the script has to leave once more, and
  // the edit makes Exit ask again. Answering No there keeps the file as it was, as expected below.
  if (c.answer == toolkit::kIdCancel) {
    steps.push_back(Check([&](HeadlessDialog& d) {
      EXPECT_FALSE(d.ended());
      EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
      EXPECT_EQ(Held()[Alpha() + unit::kStrength], 77);
    }));
    steps.insert(steps.end(), {user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  } else if (!leaves) {
    // Only Load needs a file chosen; a drop brings its path with it. Once OTHER.SAV is in, nothing
    // of it has been edited, so the Exit that follows gets no answer step.
    if (c.trigger == Trigger::Load) steps.push_back(user::Choose(other_.string()));
    steps.push_back(Check([](HeadlessDialog& d) { EXPECT_EQ(d.Caption(), "OTHER.SAV - Allies"); }));
    steps.push_back(user::Click(kExitButton));
  }
  EXPECT_EQ(Run(std::move(steps)), 0);

  // Yes may change one byte of the file and no more: Alpha's strength goes from 11 to 77. With No
  // and Cancel the file must equal the one written in SetUp, byte for byte.
  Bytes expected = original_;
  if (c.answer == toolkit::kIdYes) expected[Alpha() + unit::kStrength] = 77;
  EXPECT_EQ(OnDisk(), expected);
  // At least one and not exactly one, since the Cancel cases ask a second time on the final Exit.
  // The details are checked on the first message, the one the trigger caused.
  ASSERT_GE(backend.messages().size(), 1u);
  const auto& asked = backend.messages()[0];
  EXPECT_EQ(asked.text, kQuestion);
  EXPECT_EQ(asked.caption, "Save");
  EXPECT_EQ(asked.icon, toolkit::Icon::Question);
  EXPECT_EQ(asked.buttons, toolkit::Buttons::YesNoCancel);
  EXPECT_EQ(asked.owner, "EDITOR");
  // Cancel before Load opens no chooser.
  const bool chooser_again = c.trigger == Trigger::Load && c.answer != toolkit::kIdCancel;
  // LoadYes and LoadNo give 2: the load made by Run and the one under test. LoadCancel stays at 1,
  // and so do the exit, close and drop cases, which open no chooser.
  EXPECT_EQ(backend.chooser_requests().size(), chooser_again ? 2u : 1u);
}

// Four triggers by three answers, twelve cases. The label becomes the end of the test name, so it
// has to be unique here and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    EveryWayAndAnswer, Question,
    ::testing::Values(QuestionCase{"ExitYes", Trigger::Exit, toolkit::kIdYes},
                      QuestionCase{"ExitNo", Trigger::Exit, toolkit::kIdNo},
                      QuestionCase{"ExitCancel", Trigger::Exit, toolkit::kIdCancel},
                      QuestionCase{"CloseYes", Trigger::Close, toolkit::kIdYes},
                      QuestionCase{"CloseNo", Trigger::Close, toolkit::kIdNo},
                      QuestionCase{"CloseCancel", Trigger::Close, toolkit::kIdCancel},
                      QuestionCase{"LoadYes", Trigger::Load, toolkit::kIdYes},
                      QuestionCase{"LoadNo", Trigger::Load, toolkit::kIdNo},
                      QuestionCase{"LoadCancel", Trigger::Load, toolkit::kIdCancel},
                      QuestionCase{"DropYes", Trigger::Drop, toolkit::kIdYes},
                      QuestionCase{"DropNo", Trigger::Drop, toolkit::kIdNo},
                      QuestionCase{"DropCancel", Trigger::Drop, toolkit::kIdCancel}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(History, WithoutChangesNothingIsAskedAndTheCloseRequestEndsTheWindow) {
  const fs::path notes = dir_ / "notes.txt";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before the script drops it.
  std::ofstream(notes) << "not a game";
  // The strength is typed as 5 and later as 11 again, which is what Alpha holds, so Close finds no
  // change. The 5 is still pending when notes.txt is dropped, so a question asked ahead of the
  // refusal would show up as another message.
  EXPECT_EQ(Run({user::Type(kFuelField, "41"),  // reads as the fuel held: nothing typed
                 user::Click(kLoadButton), user::Choose(path_.string()),
                 user::Drop(other_.string()), user::Drop(path_.string()),
                 user::Type(kStrengthField, "5"),
                 user::Drop(notes.string()), user::Answer(),  // refused before any question
                 user::Type(kStrengthField, "11"), user::Close()}),
            0);
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_EQ(backend.messages()[0].text, "notes.txt is not a saved game (*.sav).");
}

TEST_F(History, EscapeAsksNothingAndLeavesTheWindowOpen) {
  Run({user::Type(kStrengthField, "5"), user::Press(Key::Escape),
       Check([](HeadlessDialog& d) { EXPECT_FALSE(d.ended()); }), user::Click(kExitButton),
       user::Answer(toolkit::kIdNo)});
  // The one question belongs to the final Exit, which finds the typed 5. Had Escape asked as well,
  // the count would be 2.
  EXPECT_EQ(Asked(kQuestion), 1);
}

TEST_F(History, YesWhoseSaveIsRefusedDropsNothing) {
  // Two answers follow each Yes: the first is for the question, the second closes the message that
  // refuses 300. The save fails, so neither Exit nor Load may go on, and the value stays in its
  // field with the focus on it. The last Exit is answered No, which leaves without trying to store
  // it.
  Run({user::Type(kStrengthField, "300"), user::Click(kExitButton),
       user::Answer(toolkit::kIdYes), user::Answer(),  // "Illegal Value!"
       Check([](HeadlessDialog& d) {
         EXPECT_FALSE(d.ended());
         EXPECT_EQ(d.Focus(), kStrengthField);
       }),
       user::Click(kLoadButton), user::Answer(toolkit::kIdYes), user::Answer(),
       Check([](HeadlessDialog& d) { EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies"); }),
       user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(OnDisk(), original_);
  EXPECT_EQ(Asked("Illegal Value!"), 2);
  EXPECT_EQ(backend.chooser_requests().size(), 1u);  // the refused Load opened none
}

TEST_F(History, SetToUnmovedThroughMaxCountsAsUnsaved) {
  // Alpha starts with HasMoved at 1, so the 0 found after Max shows that the flag was written. No
  // value is typed in this test, so the question on Exit has to come from what Max did.
  settings::MaxTrue[settings::kUnmovedFlag] = 1;
  Run({user::Click(kMaxButton), Check([&](HeadlessDialog&) {
         EXPECT_EQ(Held()[Alpha() + unit::kHasMoved], 0);
       }),
       user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(Asked(kQuestion), 1);
  EXPECT_EQ(OnDisk(), original_);
}

// Here the way out can be stored as a ready step, since none of the three needs a path or a
// further step that depends on the answer.
struct StatQuestionCase {
  const char* label;
  Step leave;
  int answer;
};

class StatQuestion : public History, public ::testing::WithParamInterface<StatQuestionCase> {};

TEST_P(StatQuestion, AsksBeforeTheEditsAreDropped) {
  const StatQuestionCase& c = GetParam();
  const fs::path eqp = dir_ / "panzequp.eqp";
  const Bytes before = fixtures::ReadGameBytes(eqp);
  std::uint32_t shown = 0;
  Steps steps{user::Click(kStatsButton),
               Check([&](HeadlessDialog&) { shown = stats::statPos; }),
               user::Type(stat::kVal, "77"), user::Select(stat::kList, 1), c.leave,
               user::Answer(c.answer)};
  // Cancel keeps the statistics editor open, so it has to be left a second time, with No, before
  // the main window can get its own Exit. No game is loaded in this test, so that last Exit needs
  // no answer.
  if (c.answer == toolkit::kIdCancel)
    steps.insert(steps.end(), {Check([](HeadlessDialog& d) { EXPECT_EQ(d.Tmpl().name, "STAT"); }),
                               user::Click(stat::kExit), user::Answer(toolkit::kIdNo)});
  steps.push_back(user::Click(kExitButton));
  Script(std::move(steps));
  editor::MainDlg(nullptr);
  Bytes expected = before;
  if (c.answer == toolkit::kIdYes) expected[shown + std::size_t(fixtures::Stat::Val)] = 77;
  EXPECT_EQ(fixtures::ReadGameBytes(eqp), expected);
  ASSERT_FALSE(backend.messages().empty());
  EXPECT_EQ(backend.messages()[0].text, kEqpQuestion);
  EXPECT_EQ(backend.messages()[0].owner, "STAT");
  EXPECT_EQ(backend.messages()[0].buttons, toolkit::Buttons::YesNoCancel);
  // Yes is the confirmation: the "Note" of the Save button is not asked too.
  EXPECT_EQ(backend.messages().size(), c.answer == toolkit::kIdCancel ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayAndAnswer, StatQuestion,
    ::testing::Values(StatQuestionCase{"ExitYes", user::Click(stat::kExit), toolkit::kIdYes},
                      StatQuestionCase{"ExitNo", user::Click(stat::kExit), toolkit::kIdNo},
                      StatQuestionCase{"ExitCancel", user::Click(stat::kExit), toolkit::kIdCancel},
                      StatQuestionCase{"EscapeYes", user::Press(Key::Escape), toolkit::kIdYes},
                      StatQuestionCase{"EscapeNo", user::Press(Key::Escape), toolkit::kIdNo},
                      StatQuestionCase{"EscapeCancel", user::Press(Key::Escape),
                                       toolkit::kIdCancel},
                      StatQuestionCase{"CloseYes", user::Close(), toolkit::kIdYes},
                      StatQuestionCase{"CloseNo", user::Close(), toolkit::kIdNo},
                      StatQuestionCase{"CloseCancel", user::Close(), toolkit::kIdCancel}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Undo and redo in the main window --------------------------------------------

struct UndoCase {
  const char* label;
  Steps edit;
  int line;  // the unit-list line the change is shown on
};

class UndoEachKind : public History, public ::testing::WithParamInterface<UndoCase> {};

// Each user action is one step: undone, the image is as loaded and the unit
// it changed is shown; redone (both keys), as edited; undone again, nothing
// is unsaved, so Exit asks nothing.
TEST_P(UndoEachKind, IsOneStepShownOnItsUnitAndUndoneLeavesNothingUnsaved) {
  const UndoCase& c = GetParam();
  // Set for every case, although it is the MaxAll case that switches on the preset with this
  // index, through its own first step.
  settings::MaxArr[2] = "200";
  std::vector<std::string> names;
  Bytes edited;
  // The names are taken inside the script because the list is filled only after the load. The
  // checks capture locals by reference, which works because Run finishes the whole script before
  // this function returns.
  Steps steps{Check([&](HeadlessDialog& d) { names = d.Lines(kUnitList); })};
  steps.insert(steps.end(), c.edit.begin(), c.edit.end());
  steps.push_back(Check([&](HeadlessDialog&) {
    edited = Held();
    EXPECT_NE(edited, original_);
    EXPECT_TRUE(editor::DStr.Unsaved());
  }));
  const auto undone = Check([&](HeadlessDialog& d) {
    EXPECT_EQ(Held(), original_);
    EXPECT_EQ(d.Lines(kUnitList), names);
    EXPECT_EQ(d.ListSelection(kUnitList), c.line);
    // Knows two lines only: 0 is Alpha and any other number is taken as Bravo, so a case on a
    // third unit would need more here.
    const std::uint32_t pos = c.line == 0 ? Alpha() : Bravo();
    EXPECT_EQ(editor::curPos, pos);
    EXPECT_EQ(d.Text(kStrengthField), std::to_string(original_[pos + unit::kStrength]));
    EXPECT_EQ(d.Text(kFuelField), std::to_string(original_[pos + unit::kFuel]));
    EXPECT_EQ(d.Text(kPrestigeField), "900");
  });
  const auto redone = Check([&](HeadlessDialog&) { EXPECT_EQ(Held(), edited); });
  // One press has to cover the whole edit: an edit recorded as two steps would fail the first
  // check, since the image would still differ from the loaded one. Ctrl+Y and the Ctrl+Z variant
  // with true are the two redo keys, and each is followed by an undo so that the run ends on the
  // loaded content.
  steps.insert(steps.end(), {user::PressCtrl('Z'), undone, user::PressCtrl('Y'), redone,
                             user::PressCtrl('Z'), undone, user::PressCtrl('Z', true), redone,
                             user::PressCtrl('Z'), undone, Check([](HeadlessDialog&) {
                               EXPECT_FALSE(editor::DStr.Unsaved());
                             }),
                             user::Click(kExitButton)});
  Run(std::move(steps));
  EXPECT_TRUE(backend.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoEachKind,
    ::testing::Values(
        UndoCase{"AStoredField",
                 {user::Select(kUnitList, 1), user::Type(kFuelField, "99"),
                  user::Select(kUnitList, 0)},
                 1},
        UndoCase{"ThePrestigeStoredByASideSwitch",
                 {user::Type(kPrestigeField, "1234"), user::Click(kSideButton),
                  user::Click(kSideButton)},
                 0},
        UndoCase{"MaxWithSetToUnmoved",
                 {user::Inspect([](HeadlessDialog&) { settings::MaxTrue[settings::kUnmovedFlag] = 1; }),
                  user::Select(kUnitList, 1), user::Click(kMaxButton)},
                 1},
        UndoCase{"MaxAll",
                 {user::Inspect([](HeadlessDialog&) { settings::MaxTrue[2] = 1; }),
                  user::Select(kUnitList, 1), user::Click(kMaxAllButton)},
                 0},
        UndoCase{"DeleteStoredByASelection",
                 {user::Select(kUnitList, 1), user::Click(kDeleteButton),
                  user::Select(kUnitList, 0)},
                 1},
        UndoCase{"Replace",
                 {user::Select(kUnitList, 1), user::Select(kReplaceList, 2),
                  user::Click(kReplaceButton)},
                 1},
        UndoCase{"ChangeOfTransport",
                 {user::Select(kUnitList, 1), user::Click(kChangeButton),
                  user::Select(editor::transport_ids::kList, 2), user::Click(toolkit::kIdOk)},
                 1},
        UndoCase{"OkOfTheInformation",
                 {user::Select(kUnitList, 1), user::Click(kInfoButton),
                  user::Click(editor::info_ids::kHasMoved), user::Click(toolkit::kIdOk)},
                 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(History, TypedValuesAreStoredAsASelectionStoresThemThenUndone) {
  // Moves goes from 2 to 9 without leaving the field, so undo first has to store the 9 as a step
  // and then take it back; otherwise redo would have nothing to bring back. Near the end the same
  // storing happens on redo: fuel 50 becomes a new step, which drops the undone 9, so moves stays
  // at 2.
  Run({user::Type(kMovesField, "9"), user::PressCtrl('Z'), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(kMovesField), "2");  // the value before the typing
         EXPECT_EQ(Held(), original_);
       }),
       user::PressCtrl('Y'), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(kMovesField), "9");
         EXPECT_EQ(Held()[Alpha() + unit::kMoves], 9);
       }),
       // A refused value: the message, and nothing is undone.
       user::Type(kStrengthField, "300"), user::PressCtrl('Z'), user::Answer(),
       Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Focus(), kStrengthField);
         EXPECT_EQ(Held()[Alpha() + unit::kMoves], 9);
       }),
       // Typed after an undo: stored, so there is nothing left to redo.
       user::Type(kStrengthField, "11"), user::PressCtrl('Z'), user::Type(kFuelField, "50"),
       user::PressCtrl('Y'), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(Held()[Alpha() + unit::kFuel], 50);
         EXPECT_EQ(Held()[Alpha() + unit::kMoves], 2);
         EXPECT_EQ(d.Text(kMovesField), "2");
       }),
       user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(Asked("Illegal Value!"), 1);
}

TEST_F(History, UndoOfAChangeOnTheOtherSideSwitchesToItWithTheSideSwitchsCheck) {
  // The side switch stores Bravo's 99 and shows the other side, so the undo has to change sides
  // before it can show what it changed. The later 300 is typed on Charlie, and its refusal must
  // leave Bravo's 99 alone. Typing 7, the strength Charlie holds, clears that entry, so the 99 is
  // the edit the last question is about.
  Run({user::Select(kUnitList, 1), user::Type(kFuelField, "99"), user::Click(kSideButton),
       Check([](HeadlessDialog& d) { EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis"); }),
       user::PressCtrl('Z'), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.Text(kSideButton), "Axis >>");
         EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"1 Alpha", "2 Bravo"}));
         EXPECT_EQ(d.ListSelection(kUnitList), 1);
         EXPECT_EQ(d.Text(kFuelField), "30");
         EXPECT_EQ(d.Text(kPrestigeField), "900");
         EXPECT_EQ(Held(), original_);
       }),
       user::PressCtrl('Y'), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.Text(kFuelField), "99");
       }),
       // A value refused on the side shown: nothing is undone.
       user::Click(kSideButton), user::Type(kStrengthField, "300"), user::PressCtrl('Z'),
       user::Answer(), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis");
         EXPECT_EQ(Held()[Bravo() + unit::kFuel], 99);
       }),
       user::Type(kStrengthField, "7"), user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
}

TEST_F(History, AUnitOutOfLimitsOnTheSideShownKeepsTheStepAsItWas) {
  game_.CoordinateByte(40);
  game_.Unit(0, 5).Name("4 Delta").Strength(5).X(255);
  ASSERT_TRUE(game_.Write(path_));
  Bytes edited;
  // The image is copied after the side switch, when Alpha's 99 has been stored. The undo would
  // have to go back to side 1, the check stops it, and the image must then equal this copy and not
  // the loaded game.
  Run({user::Type(kFuelField, "99"), user::Click(kSideButton),
       Check([&](HeadlessDialog&) { edited = Held(); }), user::PressCtrl('Z'), user::Answer(),
       Check([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis");
         EXPECT_EQ(d.Focus(), kXField);
         EXPECT_EQ(d.ListSelection(kUnitList), 1);  // the unit the check reports
         EXPECT_EQ(Held(), edited);  // undone and taken back
       }),
       user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  ASSERT_EQ(backend.messages().size(), 2u);
  // This text ends in a newline, unlike the message for a refused field, so Asked("Illegal
  // Value!") would not count it.
  EXPECT_EQ(backend.messages()[0].text, "Illegal Value!\n");
}

TEST_F(History, AnUndoAfterASaveLeavesTheChangesUnsavedAgain) {
  // The save puts 9 on disk and the undo brings back 2 in memory. The held bytes equal the loaded
  // ones again, yet they differ from the file, and that difference is what counts as unsaved.
  Run({user::Type(kMovesField, "9"), user::Click(kSaveButton), user::PressCtrl('Z'),
       Check([&](HeadlessDialog&) {
         EXPECT_EQ(Held(), original_);
         EXPECT_TRUE(editor::DStr.Unsaved());
       }),
       user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(OnDisk()[Alpha() + unit::kMoves], 9);
  EXPECT_EQ(Asked(kQuestion), 1);
}

TEST_F(History, ARestoreFromTheBackupsIsOneStepThatUndoTakesBack) {
  Bytes saved;
  Run({user::Type(kMovesField, "9"), user::Click(kSaveButton),
       Check([&](HeadlessDialog&) { saved = Held(); }), user::Click(kBackupsButton),
       user::DoubleClick(editor::backups_ids::kList, 0), user::Answer(toolkit::kIdYes),
       Check([&](HeadlessDialog& d) {
         EXPECT_EQ(Held(), original_);
         EXPECT_FALSE(editor::DStr.Unsaved());
         EXPECT_EQ(d.Text(kMovesField), "2");
       }),
       user::PressCtrl('Z'), Check([&](HeadlessDialog& d) {
         EXPECT_EQ(Held(), saved);
         EXPECT_EQ(d.Text(kMovesField), "9");
       }),
       user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(OnDisk(), original_);
}

TEST_F(History, UndoAllReturnsToTheFileAsOneStepThatCanBeUndone) {
  Bytes edited;
  // Two edits on two units would take two single undos, but after UndoAll one UndoStep brings back
  // both the 9 and the 99. The RedoStep that follows returns to the file's content, so Exit asks
  // nothing.
  Run({user::Type(kMovesField, "9"), user::Select(kUnitList, 1), user::Type(kFuelField, "99"),
       Check([&](HeadlessDialog& d) {
         EXPECT_TRUE(editor::UndoAll(d));  // the typed fuel is stored first
         EXPECT_EQ(Held(), original_);
         EXPECT_FALSE(editor::DStr.Unsaved());
         EXPECT_EQ(d.ListSelection(kUnitList), 1);  // the unit shown, as on disk
         EXPECT_EQ(d.Text(kFuelField), "30");
         EXPECT_FALSE(editor::UndoAll(d));  // nothing differs now
         EXPECT_TRUE(editor::UndoStep(d));
         edited = Held();
         EXPECT_EQ(edited[Alpha() + unit::kMoves], 9);
         EXPECT_EQ(edited[Bravo() + unit::kFuel], 99);
         EXPECT_TRUE(editor::RedoStep(d));
         EXPECT_EQ(Held(), original_);
         EXPECT_FALSE(editor::RedoStep(d));
       }),
       user::Click(kExitButton)});
  EXPECT_TRUE(backend.messages().empty());
}

// ---- Undo and redo in the statistics editor ----------------------------------------

TEST_F(History, StatUndoShowsTheTypeChangedInItsClassAndGoesBackToTheFile) {
  const fs::path eqp = dir_ / "panzequp.eqp";
  // Read before the dialog opens, this copy serves twice: to check the image after the first undo
  // and to check the file at the end.
  const Bytes file = fixtures::ReadGameBytes(eqp);
  const std::size_t val = std::size_t(fixtures::Stat::Val);
  std::uint32_t first = 0;
  std::string before;
  Script({user::Click(kStatsButton), Check([&](HeadlessDialog& d) {
            // Position and text are kept from the first type, because the steps that follow move
            // to another line and then to another class. Undo has to find the way back to both.
            first = stats::statPos;
            before = d.Text(stat::kVal);
          }),
          user::Type(stat::kVal, "77"), user::Select(stat::kList, 1), user::Click(stat::kTank),
          user::PressCtrl('Z'), Check([&](HeadlessDialog& d) {
            EXPECT_TRUE(d.IsChecked(stat::kInfantry));
            EXPECT_FALSE(d.IsChecked(stat::kTank));
            EXPECT_EQ(d.ListSelection(stat::kList), 0);
            EXPECT_EQ(stats::statPos, first);
            EXPECT_EQ(d.Text(stat::kVal), before);
            // Compares as many bytes as the file has, from the start of the image, so the image
            // must be at least that long.
            EXPECT_TRUE(std::equal(file.begin(), file.end(), stats::eqpImage.Bytes().begin()));
          }),
          user::PressCtrl('Y'), Check([&](HeadlessDialog& d) {
            EXPECT_EQ(d.Text(stat::kVal), "77");
            EXPECT_EQ(stats::eqpImage.Byte(first + val), 77);
          }),
          // Typed and not stored: stored, then undone.
          user::Type(stat::kVal, "88"), user::PressCtrl('Z'),
          Check([](HeadlessDialog& d) { EXPECT_EQ(d.Text(stat::kVal), "77"); }),
          user::PressCtrl('Z', true),
          Check([](HeadlessDialog& d) { EXPECT_EQ(d.Text(stat::kVal), "88"); }),
          Check([&](HeadlessDialog& d) {
            // Goes back past the stored 77 and 88 in a single step. The last RedoStep repeats that
            // return after UndoStep has brought back the 88, so the editor is left with the file's
            // own bytes and neither Exit needs an answer.
            EXPECT_TRUE(stats::UndoAll(d));
            EXPECT_FALSE(stats::eqpImage.Unsaved());
            EXPECT_EQ(d.Text(stat::kVal), before);
            EXPECT_FALSE(stats::UndoAll(d));
            EXPECT_TRUE(stats::UndoStep(d));
            EXPECT_EQ(d.Text(stat::kVal), "88");
            EXPECT_TRUE(stats::RedoStep(d));
          }),
          user::Click(stat::kExit), user::Click(kExitButton)});
  editor::MainDlg(nullptr);
  EXPECT_TRUE(backend.messages().empty());  // back to the file: nothing asked
  EXPECT_EQ(fixtures::ReadGameBytes(eqp), file);
}

}  // namespace
