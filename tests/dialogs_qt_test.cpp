// The program's real windows on the Qt back end (offscreen), driven by mouse
// clicks and typing: the main window with a game loaded through the file
// chooser, and the dialogs it opens.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/location_dialogs.h"
#include "app/location_dialogs_ids.h"
#include "common/bytes.h"
#include "dialogs/common/changes_dialog_ids.h"
#include "dialogs/editor/backups_dialog_ids.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/options/options_dialog_ids.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/unit_record.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/backups_root.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace info_ids = editor::info_ids;
namespace new_ids = app::new_ids;
namespace options_ids = options::options_ids;
namespace stat_ids = stats::stat_ids;
namespace transport_ids = editor::transport_ids;
namespace unable_ids = app::unable_ids;
namespace window_ids = editor::main_window_ids;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
namespace unit = savegame::unit;

// A control that is not found gives a null QString, which compares equal to "", so a check for an
// empty text does not prove that the field exists.
QString FieldText(QDialog& window, int id) {
  auto* edit = qt_test::Control<QLineEdit>(window, id);
  return edit ? edit->text() : QString();
}

// A catalogue and a saved game with three units of side 1, files in a
// directory of the test's own; the main window starts as at program start.
class DialogsQt : public qt_test::QtTest {
 protected:
  // Files first, settings last: the reset comes before the assignments to settings, and the
  // catalogue is read from the file written just above it. An ASSERT that fails here ends SetUp,
  // and the test body is then not run.
  void SetUp() override {
    QtTest::SetUp();
    ResetProgramState();
    eqp_path_ = (root_ / "panzequp.eqp").string();
    ASSERT_TRUE(eqp_.Write(eqp_path_));
    ASSERT_EQ(stats::LoadEQP(eqp_path_), 1);

    // The tests lean on these values. Unit 0 is the one shown after loading and has its moved flag
    // set, unit 1 has strength 10, and unit 2 keeps the prefix "5 " in its name. Equipment numbers
    // are the catalogue index plus one, so 1, 2 and 3 are entries 0, 1 and 2.
    game_.Prestige(1, 900);
    game_.Unit(1, 0).Name("1 Type 001").Equipment(1).HasMoved(1);
    game_.Unit(1, 1).Name("3 Type 002").Equipment(2).Strength(10);
    game_.Unit(1, 2).Name("5 Type 003").Equipment(3);
    game_path_ = (root_ / "game01.sav").string();
    ASSERT_TRUE(game_.Write(game_path_));

    // The program reads these globals, not arguments, so they must be set before a test calls
    // MainDlg or another dialog function.
    settings::szEqpName = eqp_path_;
    settings::szDirName = root_.path().string();
    settings::DefMax();  // "Set to unmoved" stays off
  }

  // The settings and editor::DStr are globals that outlive the fixture, hence a reset at this end
  // too, so that one test's values do not reach the next.
  void TearDown() override {
    QtTest::TearDown();
    ResetProgramState();
  }

  // Steps that load the game with the "Load" button and the chooser.
  void LoadGame() {
    // This only queues steps; nothing is clicked until the test calls MainDlg. The click opens the
    // chooser, which is a dialog of its own and so needs a step of its own. The title "Axis" is
    // the one shown while no game is loaded.
    user.On("editor", [](QDialog& w) {
          EXPECT_EQ(w.windowTitle(), "Axis");
          qt_test::Click(w, window_ids::kLoadButton);
        })
        .ChooseFile(game_path_);
  }

  // The offset of a unit's record is the same in the file and in editor::DStr, so Slot(0) +
  // unit::kStrength serves to check either one.
  std::uint32_t Slot(int index) const { return game_.SlotPos(1, index); }

  // The question that Exit asks with changes not saved, answered `button`.
  void AnswerTheQuestion(int button) {
    // Queue this straight after the step that asks to exit, as steps are met in the order they
    // were queued. The text names game01.sav, so a test that loads another file cannot use it. Yes
    // must be the default button.
    user.AnswerMessageBox(button, [](QMessageBox& box) {
      EXPECT_EQ(box.text(), "Save the changes to game01.sav?");
      EXPECT_EQ(box.windowTitle(), "Save");
      EXPECT_EQ(box.buttons().size(), 3);
      EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
    });
  }
  // Needed wherever a test leaves a change unsaved: the question comes on Exit, and No leaves the
  // file on disk as it was.
  void ExitDropsTheChanges() { AnswerTheQuestion(toolkit::kIdNo); }

  // root_ must stay declared before backups_, which is built from it; members are destroyed in
  // reverse, so backups_ also goes before the directory does.
  TempDir root_;
  BackupsInside backups_{root_};
  // eqp_ and game_ keep the images in memory after writing them. The program changes only the
  // files, so Bytes() still gives the original contents from which a test builds what it expects.
  EquipmentFile eqp_;
  std::string eqp_path_;
  SavedGame game_;
  std::string game_path_;
};

// The window manager's close, as the title bar's button or Alt+F4 ask for
// it: Exit, asking first; Cancel keeps the window, Yes saves and closes.
TEST_F(DialogsQt, TheWindowManagersCloseActsAsExitAndAsksFirstWhenThereAreChanges) {
  LoadGame();
  user.On("editor", [](QDialog& w) {
        EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        // Typing makes the change that the question is about; without it close() would have
        // nothing to ask.
        qt_test::Type(w, window_ids::kStrengthField, "77");
        w.close();
      });
  // Cancel brings the same window back, so the next step is again for "editor" and finds the typed
  // 77 still there. The second close() asks the question anew.
  AnswerTheQuestion(toolkit::kIdCancel);
  user.On("editor", [](QDialog& w) {
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(FieldText(w, window_ids::kStrengthField), "77");
    w.close();
  });
  AnswerTheQuestion(toolkit::kIdYes);
  // MainDlg runs the window until it closes, and the queued steps act inside this call. Locals
  // that the steps capture by reference must therefore live until it returns.
  EXPECT_EQ(editor::MainDlg(nullptr), 0);
  // Zero steps left shows that each dialog in the queue did appear; otherwise the checks inside a
  // step could be skipped unnoticed.
  EXPECT_EQ(user.steps_left(), 0u);
  // The whole file is compared, not just the strength byte, so a save that touches any other byte
  // fails as well.
  std::vector<std::uint8_t> expected = game_.Bytes();
  expected[Slot(0) + unit::kStrength] = 77;
  EXPECT_EQ(fixtures::ReadGameBytes(game_path_), expected);
}

// Ctrl+Z in a field is the window's undo, not the field's own: the typed
// value is stored, then undone; Ctrl+Shift+Z and Ctrl+Y redo it.
TEST_F(DialogsQt, UndoAndRedoKeysReachTheWindowFromAField) {
  LoadGame();
  user.On("editor", [this](QDialog& w) {
    // The fixture sets no strength for unit 0 in SetUp, so its starting value is read from the
    // image instead of being written here as a number.
    const std::uint8_t before = game_.Bytes()[Slot(0) + unit::kStrength];
    qt_test::Type(w, window_ids::kStrengthField, "77");
    qt_test::Press(w, window_ids::kStrengthField, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FieldText(w, window_ids::kStrengthField), QString::number(before));
    qt_test::Press(w, window_ids::kStrengthField, Qt::Key_Z,
                   Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FieldText(w, window_ids::kStrengthField), "77");
    // The second undo leaves something for Ctrl+Y to redo. That key goes to the unit list, not the
    // field, to show that the shortcut belongs to the window whatever has the focus.
    qt_test::Press(w, window_ids::kStrengthField, Qt::Key_Z, Qt::ControlModifier);
    qt_test::Press(w, window_ids::kUnitList, Qt::Key_Y, Qt::ControlModifier);
    // The image is checked besides the field: a line edit's own undo and redo would alter the text
    // but not this byte.
    EXPECT_EQ(editor::DStr.Byte(Slot(0) + unit::kStrength), 77);
    qt_test::Click(w, window_ids::kExitButton);
  });
  ExitDropsTheChanges();
  editor::MainDlg(nullptr);
  EXPECT_EQ(user.steps_left(), 0u);
}

TEST_F(DialogsQt, AValueTypedForAClickedUnitIsInTheFileAfterAClickOnSave) {
  LoadGame();
  user.On("editor", [](QDialog& w) {
    // After loading, the title holds the file name without its folder, then the side.
    EXPECT_EQ(w.windowTitle(), "game01.sav - Allies");
    auto* units = qt_test::Control<QListWidget>(w, window_ids::kUnitList);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->count(), 3);
    qt_test::ClickLine(w, window_ids::kUnitList, 1);
    EXPECT_EQ(FieldText(w, window_ids::kStrengthField), "10");
    qt_test::Type(w, window_ids::kStrengthField, "7");
    qt_test::Click(w, window_ids::kSaveButton);
    // No answer to a question is queued after this Exit: Save has left nothing unsaved.
    qt_test::Click(w, window_ids::kExitButton);
  });

  EXPECT_EQ(editor::MainDlg(nullptr), 0);

  std::vector<std::uint8_t> expected = game_.Bytes();
  expected[Slot(1) + unit::kStrength] = 7;
  EXPECT_EQ(fixtures::ReadGameBytes(game_path_), expected);
}

TEST_F(DialogsQt, AClickOnTheUnitShownStoresAndShowsItAtOnce) {
  LoadGame();
  user.On("editor", [this](QDialog& w) {
    // The number is read from the leading digits: "12abc" is stored as 12, and the field is then
    // rewritten as "12".
    qt_test::Type(w, window_ids::kStrengthField, "12abc");
    qt_test::ClickLine(w, window_ids::kUnitList, 0);
    EXPECT_EQ(editor::DStr.Byte(Slot(0) + unit::kStrength), 12);
    EXPECT_EQ(FieldText(w, window_ids::kStrengthField), "12");
    qt_test::Click(w, window_ids::kExitButton);
  });
  ExitDropsTheChanges();
  editor::MainDlg(nullptr);
}

// A bad value, then an arrow key in the list: one "Illegal Value!", and the
// line stays where it was.
struct ArrowCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits or underscores.
  const char* label;
  const char* window;
  // Takes the bad value, and must have the focus again once the message is closed.
  int field;
  int list;
  // Must be a number that the field refuses: 300 and 256 both lie beyond 255, the most a byte can
  // hold.
  const char* bad_value;
  int opener;  // the main window's button that opens the window, or 0
};

// Joins the dialog fixture with the parameter, so every case gets its own files and a fresh SetUp.
class ArrowAfterABadValue : public DialogsQt, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowAfterABadValue, ShowsIllegalValueOnce) {
  const ArrowCase& c = GetParam();
  // The box step counts through a reference, and the total is checked after MainDlg returns, while
  // this local is still alive.
  int boxes = 0;
  LoadGame();
  // The statistics window has to be opened from the main window first; with opener 0 the window
  // under test is the main window itself and this step is left out.
  if (c.opener != 0)
    user.On("editor", [&c](QDialog& w) { qt_test::Click(w, c.opener); });
  user.On(c.window, [&c](QDialog& d) {
        qt_test::Type(d, c.field, c.bad_value);
        qt_test::Press(d, c.list, Qt::Key_Down);
      })
      .OnMessageBox([&boxes](QMessageBox& box) {
        ++boxes;
        EXPECT_EQ(box.text(), "Illegal Value!");
        box.accept();
      })
      .On(c.window, [&c](QDialog& d) {
        EXPECT_EQ(qt_test::Handle(d)->ListSelection(c.list), 0);
        EXPECT_EQ(qt_test::Handle(d)->Focus(), c.field);
        // The exit button depends on which window is open: the stat window's own, or that of the
        // main window.
        qt_test::Click(d, c.opener != 0 ? stat_ids::kExit : window_ids::kExitButton);
      })
      .AnswerMessageBox(toolkit::kIdNo);  // the bad value is still typed
  // Leaving the statistics window returns to the main window, which then needs an Exit of its own;
  // in the other case it is closed already.
  if (c.opener != 0)
    user.On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kExitButton); });
  editor::MainDlg(nullptr);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(user.steps_left(), 0u);
}

// The two cases run the same steps on two windows, and the last argument turns each label into the
// name suffix, giving ShowsIllegalValueOnce/MainWindow and ShowsIllegalValueOnce/StatsEditor.
INSTANTIATE_TEST_SUITE_P(
    Windows, ArrowAfterABadValue,
    ::testing::Values(ArrowCase{"MainWindow", "editor", window_ids::kStrengthField,
                                window_ids::kUnitList, "300", 0},
                      ArrowCase{"StatsEditor", "stat", stat_ids::kVal, stat_ids::kList, "256",
                                window_ids::kStatsButton}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DialogsQt, InfoOpenedByAClickClearsTheHasMovedFlagInTheImage) {
  LoadGame();
  user.On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kInfoButton); })
      .On("info", [](QDialog& d) {
        // The unit shown is unit 0, which SetUp marked as moved, so a single click turns the flag
        // off.
        qt_test::Click(d, info_ids::kHasMoved);
        qt_test::Click(d, toolkit::kIdOk);
      })
      .On("editor", [this](QDialog& w) {
        // The record holds the flag twice, and both bytes have to be cleared together.
        EXPECT_EQ(editor::DStr.Byte(Slot(0) + unit::kHasMoved), 0);
        EXPECT_EQ(editor::DStr.Byte(Slot(0) + unit::kHasMovedCopy), 0);
        qt_test::Click(w, window_ids::kExitButton);
      });
  ExitDropsTheChanges();

  editor::MainDlg(nullptr);
}

TEST_F(DialogsQt, ChangeOpenedByAClickGivesTheUnitTheTransportPicked) {
  LoadGame();
  user.On("editor", [](QDialog& w) {
        // The fixture gives unit 0 no transport, which shows as an empty field.
        EXPECT_EQ(FieldText(w, window_ids::kTransportField), "");
        qt_test::Click(w, window_ids::kChangeButton);
      })
      .On("transport", [](QDialog& d) {
        // Opens on Infantry: "<None>", then catalogue entries 0, 17, 34, ...
        qt_test::ClickLine(d, transport_ids::kList, 2);
        qt_test::Click(d, toolkit::kIdOk);
      })
      .On("editor", [this](QDialog& w) {
        EXPECT_EQ(unit::GetNumber(editor::DStr.Bytes(), Slot(0), unit::kTransport), 18);
        EXPECT_EQ(FieldText(w, window_ids::kTransportField),
                  QString::fromStdString(EquipmentFile::DefaultName(17)));
        qt_test::Click(w, window_ids::kExitButton);
      });
  ExitDropsTheChanges();

  editor::MainDlg(nullptr);
}

TEST_F(DialogsQt, OptionsOpenedByAClickStoresATypedPreset) {
  user.On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kOptionsButton); })
      .On("options", [](QDialog& d) {
        qt_test::Type(d, options_ids::kMovesValue, "9");
        qt_test::Click(d, toolkit::kIdOk);
      })
      .On("editor", [](QDialog& w) {
        // Presets are kept as text, hence the comparison with "9" and not with a number. No game
        // is loaded here, so Exit asks nothing.
        EXPECT_EQ(settings::MaxArr[5], "9");
        qt_test::Click(w, window_ids::kExitButton);
      });

  editor::MainDlg(nullptr);
}

TEST_F(DialogsQt, EditStatsSavesAChangedValueIntoTheEquipmentFileAfterConfirmation) {
  user.On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kStatsButton); })
      .On("stat", [](QDialog& d) {
        // The window opens on the first equipment entry, so the typed value belongs to record 0.
        qt_test::Type(d, stat_ids::kVal, "77");
        qt_test::Click(d, stat_ids::kSave);
      })
      .AnswerMessageBox(toolkit::kIdOk, [](QMessageBox& box) {
        // The file is written only after this note is confirmed; the stat window then stays open
        // and needs its own Exit.
        EXPECT_EQ(box.windowTitle(), "Note");
        EXPECT_TRUE(box.text().startsWith("Saving these stats will modify the panzequp.eqp file."));
      })
      .On("stat", [](QDialog& d) { qt_test::Click(d, stat_ids::kExit); })
      .On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kExitButton); });

  editor::MainDlg(nullptr);

  // Stat::Val serves as the byte offset within a record, so the one byte expected to differ is
  // RecordPos(0) plus that offset.
  std::vector<std::uint8_t> expected = eqp_.Bytes();
  expected[EquipmentFile::RecordPos(0) + std::size_t(fixtures::Stat::Val)] = 77;
  EXPECT_EQ(fixtures::ReadGameBytes(eqp_path_), expected);
}

// A name beyond ASCII, in the file system's UTF-8, shows as it is named.
TEST_F(DialogsQt, ASavedGameIsRestoredFromTheBackupsDialogAndShownAfresh) {
  // The rename has to come before LoadGame, which hands game_path_ to the chooser step as it is at
  // that moment.
  const std::string accented = (root_ / "game01 \xC3\xA9t\xC3\xA9.sav").string();
  fs::rename(game_path_, accented);
  game_path_ = accented;
  const QString name = QString::fromUtf8("game01 \u00E9t\u00E9.sav");
  LoadGame();
  user.On("editor", [](QDialog& w) {
        qt_test::ClickLine(w, window_ids::kUnitList, 1);
        qt_test::Type(w, window_ids::kStrengthField, "7");
        qt_test::Click(w, window_ids::kSaveButton);  // backs up the game as loaded
        qt_test::Click(w, window_ids::kBackupsButton);
      })
      .On("backups", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Backups");
        auto* list = qt_test::Control<QListWidget>(d, editor::backups_ids::kList);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        // Only the start of the line is compared: the name, two blanks and "20". What follows
        // differs from run to run.
        EXPECT_TRUE(list->item(0)->text().startsWith(name + "  20")) << list->item(0)->text().toStdString();
        auto* folder = qt_test::Control<QLabel>(d, editor::backups_ids::kFolder);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->text(), "Folder: " + QString::fromStdString(backups_.root().string()));
        // A double click on the line is enough to start the restore, but the program asks before
        // it replaces the file.
        qt_test::DoubleClickLine(d, editor::backups_ids::kList, 0);
      })
      .AnswerMessageBox(toolkit::kIdYes, [&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Restore");
        EXPECT_NE(box.button(QMessageBox::No), nullptr);
        EXPECT_TRUE(box.text().startsWith("Restore " + name + " as it was on "));
      })
      .On("editor", [&](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), name + " - Allies");
        qt_test::ClickLine(w, window_ids::kUnitList, 1);
        // The saved file held 7; 10 shows that the window has read the restored game again and not
        // kept its old image.
        EXPECT_EQ(FieldText(w, window_ids::kStrengthField), "10");
        qt_test::Click(w, window_ids::kExitButton);
      });

  editor::MainDlg(nullptr);
  // Save is not clicked after the restore, so these bytes show that restoring wrote the file
  // itself.
  EXPECT_EQ(fixtures::ReadGameBytes(game_path_), game_.Bytes());
}

TEST_F(DialogsQt, TheChangesDialogListsTheChangeAndItsUndoShowsTheValueAgain) {
  LoadGame();
  user.On("editor", [](QDialog& w) {
        qt_test::ClickLine(w, window_ids::kUnitList, 1);
        qt_test::Type(w, window_ids::kStrengthField, "7");
        // No unit is clicked between typing and opening the dialog, so the typed 7 has to be
        // stored before the list is filled.
        qt_test::Click(w, window_ids::kChangesButton);
      })
      .On("changes", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Changes");
        auto* name = qt_test::Control<QLabel>(d, dialogs::changes_ids::kName);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "Changes to game01.sav not yet saved:");
        auto* list = qt_test::Control<QListWidget>(d, dialogs::changes_ids::kList);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        // A line names the side and the unit, then the field with its old and new value.
        EXPECT_EQ(list->item(0)->text(), "Allies 1 3 Type 002: Strength 10 -> 7");
        // Undo acts at once, with the dialog still open: the same list must be empty right after
        // the click. Cancel afterwards only closes the dialog and does not bring the change back.
        qt_test::Click(d, dialogs::changes_ids::kUndo);
        EXPECT_EQ(list->count(), 0);
        qt_test::Click(d, toolkit::kIdCancel);
      })
      .On("editor", [](QDialog& w) {
        EXPECT_EQ(FieldText(w, window_ids::kStrengthField), "10");
        // Undoing the only change makes the game count as saved again, so no question is queued
        // for the Exit below.
        EXPECT_FALSE(editor::DStr.Unsaved());
        qt_test::Click(w, window_ids::kExitButton);
      });

  editor::MainDlg(nullptr);
}

// ---- The keyboard alone ------------------------------------------------------

// A key to whatever has the focus in the window.
void Key(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // focusWidget() is the window's own record of its focus and is null when no child has had it;
  // the key then goes to the window itself, where shortcuts are still handled.
  QWidget* focus = window.focusWidget();
  QTest::keyClick(focus != nullptr ? focus : &window, key, modifiers);
}

// Tab until the control has the focus; false when it never gets it.
bool TabTo(QDialog& window, int id) {
  // The limit of 80 ends the search when Tab never reaches the control. If the control already has
  // the focus, no key is sent at all.
  for (int i = 0; i < 80 && qt_test::Handle(window)->Focus() != id; ++i) Key(window, Qt::Key_Tab);
  return qt_test::Handle(window)->Focus() == id;
}

// Unlike Key this has no fallback to the window, so a control must have the focus first, as it
// does after a successful TabTo.
void TypeKeys(QWidget& window, const QString& text) {
  QTest::keyClicks(window.focusWidget(), text);
}

// A missing widget gives an empty name, which matches none of the expected labels, so the check
// fails instead of crashing.
QString NameOf(QWidget* widget) {
  QAccessibleInterface* accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Every control of the window as the accessibility bus gets it: radio
// buttons as radio buttons with their check, no name with a trailing " :" or
// doubled blanks.
void ExpectRolesAndNames(QDialog& window) {
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    // Qt's own inner widgets, such as the viewports of lists, are passed over: a widget counts if
    // its object name starts with "id" or it was given an accessible name.
    if (!widget->objectName().startsWith("id") && widget->accessibleName().isEmpty()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // A failed ASSERT leaves only this function; the step that called it goes on with its next
    // line.
    ASSERT_NE(accessible, nullptr);
    const QString name = accessible->text(QAccessible::Name);
    // Adds the control's name to the failure messages below, which would otherwise not tell which
    // widget of the loop was wrong.
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(name.endsWith(":") || name.endsWith(" ") || name.contains("  "));
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      EXPECT_EQ(accessible->role(), QAccessible::RadioButton);
      // The state given to assistive tools must agree with the button, for the checked and the
      // unchecked ones alike.
      EXPECT_EQ(accessible->state().checked, radio->isChecked());
    } else if (qobject_cast<QCheckBox*>(widget)) {
      EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    }
  }
}

TEST_F(DialogsQt, AssistiveToolsReadTheLabelOfEveryFieldAndListOfTheMainWindowAndStat) {
  // Names are compared letter by letter, so a label changed in the window has to be changed here
  // too.
  const std::vector<std::pair<int, QString>> main_names{
      {window_ids::kPrestigeField, "Prestige"},     {window_ids::kExperienceField, "Experience"},
      {window_ids::kStrengthField, "Strenght"},     {window_ids::kFuelField, "Fuel"},
      {window_ids::kAmmoField, "Ammo"},             {window_ids::kEntrenchmentField, "Ent"},
      {window_ids::kMovesField, "Move"},            {window_ids::kXField, "X-Coord"},
      {window_ids::kYField, "Y-Coord"},             {window_ids::kTransportField, "Transport"},
      {window_ids::kUnitList, "Units"},             {window_ids::kReplaceList, "Replace unit with"}};
  const std::vector<std::pair<int, QString>> stat_names{
      {stat_ids::kDate, "Date"}, {stat_ids::kVal, "Val"}, {stat_ids::kMvt, "Mvt"},
      {stat_ids::kSpt, "Spt"},   {106, "Fuel"},          {107, "Amm"},
      {108, "Int"},              {109, "Rng"},           {stat_ids::kSa, "Sa"},
      {111, "Ha"},               {112, "Aa"},            {113, "Na"},
      {114, "Gd"},               {115, "Ad"},            {stat_ids::kLastStat, "Cd"},
      {stat_ids::kTarget, "Tt"}, {stat_ids::kList, "Equipment types"}};
  LoadGame();  // a shown unit's values do not rename its fields
  user.On("editor", [&](QDialog& w) {
        // The id is added to the message because a control that is not found shows only an empty
        // name.
        for (const auto& [id, name] : main_names) EXPECT_EQ(NameOf(qt_test::FindControl(w, id)), name) << id;
        EXPECT_EQ(NameOf(qt_test::FindControl(w, window_ids::kSaveButton)), "Save");
        EXPECT_EQ(NameOf(qt_test::FindControl(w, window_ids::kFirstClass)), "Infantry");
        ExpectRolesAndNames(w);
        qt_test::Click(w, window_ids::kOptionsButton);
      })
      .On("options", [](QDialog& d) {
        EXPECT_EQ(NameOf(qt_test::FindControl(d, options::options_ids::kFirstFlag)), "Experience");
        ExpectRolesAndNames(d);
        qt_test::Click(d, toolkit::kIdCancel);
      })
      .On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kStatsButton); })
      .On("stat", [&](QDialog& d) {
        for (const auto& [id, name] : stat_names) EXPECT_EQ(NameOf(qt_test::FindControl(d, id)), name) << id;
        ExpectRolesAndNames(d);
        qt_test::Click(d, stat_ids::kExit);
      })
      .On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kExitButton); });
  editor::MainDlg(nullptr);
}

// Load, the third unit, its fuel, its equipment, its transport, Save, then a
// statistic saved in STAT: keys only, not one mouse event.
TEST_F(DialogsQt, TheMainFlowsRunOnTheKeyboardAlone) {
  // Ctrl+O has to open the same chooser as the "Load" button.
  user.On("editor", [](QDialog& w) { Key(w, Qt::Key_O, Qt::ControlModifier); })
      .OnChooser([this](QFileDialog& chooser) {
        // "fileNameEdit" is the object name inside Qt's own file dialog. A native dialog of the
        // platform has no such child, so this step needs the Qt one.
        auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QString::fromStdString(game_path_));
        QTest::keyClick(field, Qt::Key_Return);
      })
      .On("editor", [](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "game01.sav - Allies");
        ASSERT_TRUE(TabTo(w, window_ids::kUnitList));
        Key(w, Qt::Key_Down);
        Key(w, Qt::Key_Down);
        EXPECT_EQ(qt_test::Handle(w)->ListSelection(window_ids::kUnitList), 2);
        ASSERT_TRUE(TabTo(w, window_ids::kFuelField));
        TypeKeys(w, "42");  // Tab selected the text: the keys replace it
        ASSERT_TRUE(TabTo(w, window_ids::kReplaceList));
        Key(w, Qt::Key_Down);
        Key(w, Qt::Key_Down);  // Infantry's third entry: catalogue index 34
        EXPECT_EQ(qt_test::Handle(w)->ListSelection(window_ids::kReplaceList), 2);
        // The "Replace" button comes just before its list in the tab order, so one step back
        // reaches it; a change of that order breaks the next check.
        Key(w, Qt::Key_Backtab);
        ASSERT_EQ(qt_test::Handle(w)->Focus(), window_ids::kReplaceButton);
        Key(w, Qt::Key_Space);
        ASSERT_TRUE(TabTo(w, window_ids::kChangeButton));
        Key(w, Qt::Key_Space);
      })
      .On("transport", [](QDialog& d) {
        ASSERT_TRUE(TabTo(d, transport_ids::kList));
        Key(d, Qt::Key_Down);
        Key(d, Qt::Key_Down);  // after "<None>": catalogue index 17
        // Return accepts the dialog as a click on OK would.
        Key(d, Qt::Key_Return);
      })
      .On("editor", [](QDialog& w) {
        EXPECT_EQ(FieldText(w, window_ids::kTransportField),
                  QString::fromStdString(EquipmentFile::DefaultName(17)));
        // Ctrl+S saves the game here, and the equipment file when pressed in the stat window. As
        // the game is saved at this point, the final Exit asks nothing.
        Key(w, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(TabTo(w, window_ids::kStatsButton));
        Key(w, Qt::Key_Space);
      })
      .On("stat", [](QDialog& d) {
        ASSERT_TRUE(TabTo(d, stat_ids::kVal));
        TypeKeys(d, "77");
        Key(d, Qt::Key_S, Qt::ControlModifier);
      })
      .OnMessageBox([](QMessageBox& box) {
        EXPECT_TRUE(box.text().startsWith("Saving these stats will modify the panzequp.eqp file."));
        // Return presses the note's default button, which has to be the one that goes on with the
        // save.
        Key(box, Qt::Key_Return);
      })
      .On("stat", [](QDialog& d) { Key(d, Qt::Key_Escape); })
      .On("editor", [](QDialog& w) {
        ASSERT_TRUE(TabTo(w, window_ids::kExitButton));
        Key(w, Qt::Key_Space);
      });

  EXPECT_EQ(editor::MainDlg(nullptr), 0);
  EXPECT_EQ(user.steps_left(), 0u);

  // The edits below repeat on the original image what the keys did, and anything else that differs
  // in the file is an error.
  std::vector<std::uint8_t> game = game_.Bytes();
  const std::uint32_t third = Slot(2);
  game[third + unit::kFuel] = 42;
  const std::string replaced = "5 " + EquipmentFile::DefaultName(34);  // the prefix stays
  // Only the characters of the new name are copied; the bytes after them are expected to stay as
  // the fixture wrote them.
  std::copy(replaced.begin(), replaced.end(), game.begin() + third + unit::kName);
  // Both numbers are the catalogue index plus one, as 16-bit values: entry 34 is stored as 35,
  // entry 17 as 18.
  common::Put16(game, third + unit::kEquipment, 35);
  common::Put16(game, third + unit::kTransport, 18);
  EXPECT_EQ(fixtures::ReadGameBytes(game_path_), game);
  std::vector<std::uint8_t> eqp = eqp_.Bytes();
  eqp[EquipmentFile::RecordPos(0) + std::size_t(fixtures::Stat::Val)] = 77;
  EXPECT_EQ(fixtures::ReadGameBytes(eqp_path_), eqp);
}

// ---- Paths with letters beyond ASCII ----------------------------------------

QString Unicode(const std::string& path) { return QString::fromUtf8(path); }

// A folder "Général" of the test's own, named in UTF-8 as the file system does.
class FileNamesQt : public DialogsQt {
 protected:
  // The base SetUp must run first, since it creates the files in root_ and points the settings
  // there. The copies in the folder are extra, and a test reaches them only by choosing or typing
  // their path.
  void SetUp() override {
    DialogsQt::SetUp();
    fs::create_directory(folder_);
    eqp_in_folder_ = (folder_ / "panzequp.eqp").string();
    ASSERT_TRUE(eqp_.Write(eqp_in_folder_));
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the "f" of "fense" would be read as part of \xA9.
    game_in_folder_ = (folder_ / "D\xC3\xA9" "fense.sav").string();
    ASSERT_TRUE(game_.Write(game_in_folder_));
  }

  // The initializer can use root_ because the base class part is built before the members of this
  // class.
  fs::path folder_ = root_ / "G\xC3\xA9n\xC3\xA9ral";
  std::string eqp_in_folder_;
  std::string game_in_folder_;
};

TEST_F(FileNamesQt, NewAndUnableShowThePathAndATypedPathOpens) {
  user.On("new", [](QDialog& d) { qt_test::Click(d, new_ids::kBrowse); })
      .ChooseFile(eqp_in_folder_)
      .On("new", [this](QDialog& d) {
        EXPECT_EQ(FieldText(d, new_ids::kPath), Unicode(eqp_in_folder_));
        // The same text is checked again against a UTF-16 literal, which does not go through
        // Unicode(), so an error shared by both sides of the check above would still show.
        EXPECT_TRUE(
            FieldText(d, new_ids::kPath).contains(QString::fromUtf16(u"G\u00E9n\u00E9ral")));
        qt_test::Click(d, toolkit::kIdOk);
      });
  // ASSERT, because the second half of the test makes no sense if the dialog was not accepted.
  ASSERT_EQ(app::NewDlg(nullptr), 1);
  EXPECT_EQ(settings::szEqpName, eqp_in_folder_);
  // The directory setting follows the chosen file: SetUp had set it to root_, and now it is the
  // folder.
  EXPECT_EQ(settings::szDirName, folder_.string());

  // The second half starts from a path that does not exist, which the dialog must show unchanged
  // before it is typed over.
  settings::szEqpName = (folder_ / "missing.eqp").string();
  user.On("unable", [this](QDialog& d) {
    EXPECT_EQ(FieldText(d, unable_ids::kPath), Unicode((folder_ / "missing.eqp").string()));
    qt_test::Type(d, unable_ids::kPath, Unicode(eqp_in_folder_));  // typed, letter by letter
    qt_test::Click(d, toolkit::kIdOk);
  });
  EXPECT_EQ(app::UnableDlg(nullptr), 1);
  EXPECT_EQ(settings::szEqpName, eqp_in_folder_);
}

TEST_F(FileNamesQt, TheCaptionOptionsAndMessagesShowThePath) {
  // The file gets just the six bytes "Allied". The stream is a temporary that closes at the end of
  // its statement, so they are on disk before the program reads the file.
  const std::string short_game = (folder_ / "k\xC3\xBCrzer.sav").string();
  { std::ofstream(short_game, std::ios::binary) << "Allied"; }
  // The equipment file named here is never created; that is what makes the "Stats" button below
  // show a message instead of its window.
  settings::szEqpName = (folder_ / "gone.eqp").string();
  user.On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kLoadButton); })
      .ChooseFile(game_in_folder_)
      .On("editor", [](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), QString::fromUtf16(u"D\u00E9fense.sav - Allies"));
        qt_test::Click(w, window_ids::kLoadButton);
      })
      .ChooseFile(short_game)
      .AnswerMessageBox(toolkit::kIdOk, [](QMessageBox& box) {
        // After the refused file the main window is still there, and the next step goes on from
        // it.
        EXPECT_EQ(box.text(), QString::fromUtf16(u"k\u00FCrzer.sav is too short to be a saved game."));
      })
      .On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kStatsButton); })
      .AnswerMessageBox(toolkit::kIdOk, [this](QMessageBox& box) {
        // The lambda runs when the box appears, so it reads the setting as it is then: still the
        // missing path, since the options come later.
        EXPECT_EQ(box.text(), "The equipment file \"" + Unicode(settings::szEqpName.str()) +
                                  "\" cannot be opened.");
      })
      .On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kOptionsButton); })
      .On("options", [](QDialog& d) {
        // Only the end is compared, as the folders before it belong to the temporary directory.
        EXPECT_TRUE(FieldText(d, options_ids::kPath)
                        .endsWith(QString::fromUtf16(u"G\u00E9n\u00E9ral/gone.eqp")));
        qt_test::Click(d, options_ids::kBrowse);
      })
      .ChooseFile(eqp_in_folder_)
      .On("options", [this](QDialog& d) {
        EXPECT_EQ(FieldText(d, options_ids::kPath), Unicode(eqp_in_folder_));
        qt_test::Click(d, toolkit::kIdOk);
      })
      .On("editor", [](QDialog& w) { qt_test::Click(w, window_ids::kExitButton); });
  editor::MainDlg(nullptr);
  // Browsing only fills the field; it is OK in the options that puts the new path into the
  // setting.
  EXPECT_EQ(settings::szEqpName, eqp_in_folder_);
}

}  // namespace
