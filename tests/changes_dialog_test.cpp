// The changes dialog over the main window and over the statistics editor,
// driven by a scripted user on the headless back end, over real files in a
// temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/common/changes_dialog.h"
#include "dialogs/common/changes_dialog_ids.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/held_image.h"
#include "tests/support/template_lists.h"

namespace {

namespace user = toolkit::headless::user;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using Lines = std::vector<std::string>;
using namespace editor::main_window_ids;
namespace changes_ids = dialogs::changes_ids;
namespace stat_ids = stats::stat_ids;

// Side 1 lists "1 Alpha" (slot 0) and "2 Bravo" (slot 3), side 0 "3 Charlie"
// (slot 1); every other value is the fixture's own.
SavedGame Game() {
  SavedGame game;
  game.Unit(1, 0).Name("1 Alpha");
  game.Unit(1, 3).Name("2 Bravo");
  game.Unit(0, 1).Name("3 Charlie");
  // The old values in the expected prestige lines: 400 for side 1, the Allies, and 250 for side 0,
  // the Axis.
  game.Prestige(1, 400).Prestige(0, 250);
  return game;
}

// Puts the same saved game on disk for each test and keeps its bytes, so that a test can tell a
// game whose changes were all undone from one that only looks the same in the list.
class ChangesDialog : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(Game().Write(path_));
    original_ = Game().Bytes();
  }
  // Runs the main window: Load, the steps, Exit, which asks first when the
  // steps left the game `changed` and is told No.
  void Run(toolkit::headless::Script steps, bool changed = false) {
    toolkit::headless::Script script{user::Click(kLoadButton), user::Choose(path_.string())};
    std::ranges::move(steps, std::back_inserter(script));
    script.push_back(user::Click(kExitButton));
    // The question comes up in response to the click on Exit, and the script is used up in order,
    // so the answer has to follow that click.
    if (changed) script.push_back(user::Answer(toolkit::kIdNo));
    Script(std::move(script));
    editor::MainDlg(nullptr);
  }
  // Reads the list of the changes dialog on top.
  static toolkit::headless::Step ExpectLines(Lines expected) {
    // The step runs long after this function has returned, so it owns its expected lines. If
    // another dialog is on top, the first assertion leaves the step before a list id is used on
    // the wrong dialog. Nothing is clicked, so the changes dialog stays open for the next step.
    return user::Inspect([expected = std::move(expected)](HeadlessDialog& d) {
      ASSERT_EQ(d.Tmpl().name, "CHANGES");
      EXPECT_EQ(d.Lines(changes_ids::kList), expected);
    });
  }

  const std::filesystem::path path_ = dir_ / "GAME01.SAV";
  std::vector<std::uint8_t> original_;
};

TEST_F(ChangesDialog, TheTemplateAndTheButtonsThatOpenIt) {
  // Asked for in lower case and found under "CHANGES": the lookup ignores case.
  const toolkit::Template* tmpl = toolkit::FindTemplate("changes");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->name, "CHANGES");
  EXPECT_EQ(tmpl->caption, "Changes");
  EXPECT_EQ(tmpl->rect.w, 260);
  EXPECT_EQ(tmpl->rect.h, 160);
  using toolkit::Kind;
  using namespace toolkit::style;
  // The order counts as well as the values, since the template's controls are compared with this
  // array one by one.
  const toolkit::Control expected[] = {
      {changes_ids::kName, Kind::Static, "Changes not yet saved:", {6, 6, 248, 10}, kFileName},
      {101, Kind::ListBox, "", {6, 18, 248, 116}, kBorder | kVScroll | kNotify | kTabStop},
      {102, Kind::PushButton, "Undo", {6, 140, 50, 14}, kTabStop},
      {103, Kind::PushButton, "Redo", {62, 140, 50, 14}, kTabStop},
      {104, Kind::PushButton, "Undo all", {118, 140, 50, 14}, kTabStop},
      {2, Kind::DefPushButton, "Close", {204, 140, 50, 14}, kTabStop},
  };
  ExpectControls(*tmpl, expected);

  // In the main window, right after "Backups".
  const toolkit::Template* window = toolkit::FindTemplate("EDITOR");
  ASSERT_NE(window, nullptr);
  const auto ids = ControlIds(*window);
  const auto backups_at = std::ranges::find(ids, kBackupsButton);
  ASSERT_NE(backups_at, ids.end());
  // Guards the read of the next id: if Backups were the last control, there would be nothing to
  // look at.
  ASSERT_NE(backups_at + 1, ids.end());
  EXPECT_EQ(*(backups_at + 1), 142);
  const toolkit::Control* button = toolkit::FindControl(*window, 142);
  EXPECT_EQ(button->kind, Kind::PushButton);
  EXPECT_EQ(button->text, "Changes");
  EXPECT_EQ(button->rect, (toolkit::Rect{260, 215, 33, 14}));
  EXPECT_EQ(button->style, kTabStop);
}

// ---- The list ------------------------------------------------------------------

struct ListCase {
  const char* what;
  toolkit::headless::Script edits;  // on side 1, "1 Alpha" shown
  Lines lines;
};

TEST_F(ChangesDialog, ListsEachValueThatDiffersFromTheFileInTheFilesOrder) {
  // A line gives the side, the slot, the unit's name, the field, and the old and new value. The
  // replaced unit keeps its leading 1 and takes the type's name, and both of its lines already
  // show the new name. In the last case Bravo is edited first, then Charlie, then Alpha, yet they
  // are listed by their slots 0, 1 and 3 with the two sides mixed.
  const std::vector<ListCase> cases = {
      {"nothing changed", {}, {}},
      {"a typed value, stored by the button", {user::Type(kFuelField, "60")},
       {"Allies 0 1 Alpha: Fuel 40 -> 60"}},
      {"the prestige", {user::Type(kPrestigeField, "3000")}, {"Allies prestige: 400 -> 3000"}},
      {"Delete", {user::Click(kDeleteButton)}, {"Allies 0 1 Alpha: Strength 10 -> 0"}},
      {"a replaced unit, renamed after its type",
       {user::Select(kReplaceList, 1), user::Click(kReplaceButton)},
       {"Allies 0 1 Type 018: name 1 Alpha -> 1 Type 018",
        "Allies 0 1 Type 018: equipment Type 001 -> Type 018"}},
      {"edits on both sides, listed by their place in the file",
       {user::Select(kUnitList, 1), user::Type(kAmmoField, "2"), user::Click(kSideButton),
        user::Type(kMovesField, "7"), user::Click(kSideButton), user::Type(kFuelField, "60")},
       {"Allies 0 1 Alpha: Fuel 40 -> 60", "Axis 1 3 Charlie: Move 3 -> 7",
        "Allies 3 2 Bravo: Ammo 8 -> 2"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is a complete run of the main window and must not inherit edits or undo steps from
    // the one before. The catalogue is set after the reset so that it is in place when type names
    // such as "Type 018" are needed.
    ResetProgramState();
    UseCatalogue(EquipmentFile());
    toolkit::headless::Script steps = c.edits;
    steps.push_back(user::Click(kChangesButton));
    steps.push_back(user::Inspect([](HeadlessDialog& d) {
      EXPECT_EQ(d.Text(changes_ids::kName), "Changes to GAME01.SAV not yet saved:");
    }));
    steps.push_back(ExpectLines(c.lines));
    steps.push_back(user::Click(toolkit::kIdCancel));
    Run(std::move(steps), true);
  }
}

TEST_F(ChangesDialog, AValueTheStoreRefusesKeepsTheDialogShut) {
  // The Changes button first stores what is typed in the fields. -1 is refused with a message,
  // which takes the OK answer, and the command ends there without opening the dialog.
  Run({user::Type(kFuelField, "-1"), user::Click(kChangesButton), user::Answer(toolkit::kIdOk)},
      true);
  ASSERT_EQ(backend.messages().size(), 2u);  // and the question at Exit
  EXPECT_EQ(backend.messages()[0].text, "Illegal Value!");
  EXPECT_EQ(std::ranges::count(backend.opened(), "CHANGES"), 0);
}

// ---- Undo, redo, undo all ------------------------------------------------------

TEST_F(ChangesDialog, UndoRedoAndUndoAllActOnTheGameAndTheListFollows) {
  const Lines both{"Allies 0 1 Alpha: Fuel 40 -> 60", "Allies 3 2 Bravo: Ammo 8 -> 2"};
  // The state is read when the script reaches the step, not when the list of steps is built, so
  // the same helper can check several moments of one run.
  const auto unsaved = [](bool expected) {
    return user::Inspect([expected](HeadlessDialog&) { EXPECT_EQ(editor::DStr.Unsaved(), expected); });
  };
  // Two edits make two steps. Undo all adds a third that one Undo takes back, while a second Undo
  // all finds nothing to do and adds none. Two more Undos then empty the list, a further one has
  // no effect, and Redo brings back the fuel edit alone. Save makes the current values the ones to
  // compare with but keeps the steps, so the Undo after it shows up as a change from 60 to 40.
  Run({user::Type(kFuelField, "60"), user::Select(kUnitList, 1), user::Type(kAmmoField, "2"),
       user::Click(kChangesButton), ExpectLines(both),
       user::Click(changes_ids::kUndo), ExpectLines({both[0]}),
       user::Click(changes_ids::kRedo), ExpectLines(both),
       user::Click(changes_ids::kRedo), ExpectLines(both),  // nothing to redo
       user::Click(changes_ids::kUndoAll), ExpectLines({}), unsaved(false),
       user::Inspect([&](HeadlessDialog&) { EXPECT_EQ(Held(), original_); }),
       user::Click(changes_ids::kUndoAll), ExpectLines({}),  // nothing left to undo
       user::Click(changes_ids::kUndo), ExpectLines(both),   // undo all is one step
       user::Click(changes_ids::kUndo), user::Click(changes_ids::kUndo), ExpectLines({}),
       unsaved(false), user::Click(changes_ids::kUndo), ExpectLines({}),
       user::Click(changes_ids::kRedo), ExpectLines({both[0]}),
       user::Click(toolkit::kIdCancel),
       // The window shows the unit the last step reached: Alpha's fuel.
       user::Inspect([](HeadlessDialog& d) {
         // The edits left Bravo selected; the window has moved to Alpha because the last Redo
         // touched that unit. Bravo's ammo, looked at next, is back at 8.
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(d.Text(kFuelField), "60");
       }),
       user::Select(kUnitList, 1),
       user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kAmmoField), "8"); }),
       user::Select(kUnitList, 0),
       user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kFuelField), "60"); }),
       // What Save writes is the file's: nothing is left to list.
       user::Click(kSaveButton), unsaved(false), user::Click(kChangesButton), ExpectLines({}),
       user::Click(changes_ids::kUndo), ExpectLines({"Allies 0 1 Alpha: Fuel 60 -> 40"}),
       user::Click(toolkit::kIdCancel),
       user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kFuelField), "40"); })},
      true);
}

// ---- A double click shows the unit or type -------------------------------------

TEST_F(ChangesDialog, ADoubleClickShowsTheLinesUnitOnItsSide) {
  Run({user::Click(kSideButton), user::Type(kMovesField, "7"), user::Type(kPrestigeField, "99"),
       user::Click(kSideButton), user::Select(kUnitList, 1), user::Type(kAmmoField, "2"),
       user::Click(kChangesButton),
       ExpectLines({"Axis 1 3 Charlie: Move 3 -> 7", "Allies 3 2 Bravo: Ammo 8 -> 2",
                    "Axis prestige: 250 -> 99"}),
       user::DoubleClick(changes_ids::kList, 0), user::Click(toolkit::kIdCancel),
       user::Inspect([](HeadlessDialog& d) {
         // The caption names the side being shown, while the button names the side it would switch
         // to.
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis");
         EXPECT_EQ(d.Text(kSideButton), "Allies >>");
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(d.Text(kMovesField), "7");
       }),
       user::Click(kChangesButton), user::DoubleClick(changes_ids::kList, 1),
       // The dialog stays open over the window, which shows the unit.
       ExpectLines({"Axis 1 3 Charlie: Move 3 -> 7", "Allies 3 2 Bravo: Ammo 8 -> 2",
                    "Axis prestige: 250 -> 99"}),
       user::Click(toolkit::kIdCancel),
       user::Inspect([](HeadlessDialog& d) {
         // Bravo is in slot 3 of the file but second in the list of the Allies, so the selection
         // is 1.
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.ListSelection(kUnitList), 1);
         EXPECT_EQ(d.Text(kAmmoField), "2");
       }),
       // A side's prestige shows that side.
       user::Click(kChangesButton), user::DoubleClick(changes_ids::kList, 2),
       user::Click(toolkit::kIdCancel),
       user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Axis");
         EXPECT_EQ(d.Text(kPrestigeField), "99");
       })},
      true);
}

// ---- Over the statistics editor ------------------------------------------------

TEST_F(ChangesDialog, InTheStatisticsEditorItListsUndoesAndShowsTypes) {
  const EquipmentFile file;
  // Read from the fixture, so the expected lines hold whatever its default values are. Get counts
  // types from 0, while the lines count from 1: index 0 is "Type 1 Type 001".
  const std::string val0 = std::to_string(file.Get(0, fixtures::Stat::Val));
  const std::string val1 = std::to_string(file.Get(1, fixtures::Stat::Val));
  const Lines both{"Type 1 Type 001: Val " + val0 + " -> 99", "Type 2 Type 002: Val " + val1 + " -> 7"};
  // Guards the checks on the editor's fields: if the changes dialog were still on top, the name
  // would differ and the step would stop before using an id that belongs to the editor.
  const auto stat = [](std::function<void(HeadlessDialog&)> check) {
    return user::Inspect([check = std::move(check)](HeadlessDialog& d) {
      ASSERT_EQ(d.Tmpl().name, "STAT");
      check(d);
    });
  };
  // The click on Tank stores 99 for Type 001 and moves on to Type 002, which then gets 7, so the
  // two edits lie in different classes. The double click has to go back from Tank to Infantry to
  // show Type 001. Undo all at the end leaves nothing unsaved, so neither window asks anything on
  // the way out and the script needs no answer.
  Run({user::Click(kStatsButton), user::Type(stat_ids::kVal, "99"), user::Click(stat_ids::kTank),
       user::Type(stat_ids::kVal, "7"), user::Click(stat_ids::kChanges),
       user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(changes_ids::kName), "Changes to panzequp.eqp not yet saved:");
       }),
       ExpectLines(both),
       user::Click(changes_ids::kUndo), ExpectLines({both[0]}),
       user::Click(changes_ids::kRedo), ExpectLines(both),
       // Type 001 is an infantry type: its class's list is shown, the type selected.
       user::DoubleClick(changes_ids::kList, 0), user::Click(toolkit::kIdCancel),
       stat([](HeadlessDialog& d) {
         EXPECT_TRUE(d.IsChecked(stat_ids::kInfantry));
         EXPECT_EQ(d.ListLine(stat_ids::kList, d.ListSelection(stat_ids::kList)), "Type 001");
         EXPECT_EQ(d.Text(stat_ids::kVal), "99");
       }),
       user::Click(stat_ids::kChanges), user::Click(changes_ids::kUndoAll), ExpectLines({}),
       user::Click(toolkit::kIdCancel),
       stat([val0](HeadlessDialog& d) { EXPECT_EQ(d.Text(stat_ids::kVal), val0); }),
       user::Click(stat_ids::kExit)});
}

}  // namespace
