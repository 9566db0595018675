// Saving over files with a backup first, the check for a file changed on disk
// and restoring a backup, through the main window, the statistics editor and
// the backups dialog, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/file.h"
#include "dialogs/editor/backups_dialog_ids.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/backups/store.h"
#include "model/changes/change.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/held_image.h"
#include "tests/support/local_time.h"
#include "tests/support/same_bytes.h"
#include "tests/support/template_lists.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using Bytes = std::vector<std::uint8_t>;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;
using namespace editor::main_window_ids;
namespace backups_ids = editor::backups_ids;
namespace stat_ids = stats::stat_ids;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, not an error, so a missing file only shows up in the comparison that follows.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, so a shorter `bytes` leaves no tail of the old file. It returns void
// because a fatal gtest assertion needs that; such a failure ends Put, not the test that called
// it.
void Put(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The exact text expected when a save finds the file changed. `name` is the bare file name, such
// as GAME01.SAV, not its path.
std::string Question(const std::string& name) {
  return name +
         " has changed on disk since it was loaded (perhaps the game saved it). Save your changes "
         "over it? Its present content is kept as a backup.";
}

// The question, then what the restore would change (`changes`, one a line).
std::string RestoreQuestion(const std::string& name, const std::string& time,
                            const std::vector<std::string>& changes) {
  // `time` is written as the backups list shows it, for example "2026-12-24 10:15:00".
  std::string text = "Restore " + name + " as it was on " + time +
                     "? Its present content is kept as a backup first, and changes not yet saved "
                     "are lost.\n\n";
  // No changes means a backup equal to the present file, which has a sentence of its own instead
  // of an empty list.
  if (changes.empty()) return text + "It is the same as the present file.";
  text += "It would change:";
  // The line break goes before each change, so the text ends without one and the comparison is
  // exact.
  for (const std::string& change : changes) text += "\n" + change;
  return text;
}

// Leaves no fault set for the next test, however this one ends.
struct FaultGuard {
  ~FaultGuard() { common::SetWriteFault({}); }
};

// Side 1 lists "1 Alpha" (transport 5) and "2 Bravo".
SavedGame Game() {
  // Strengths 11 and 9 are read back by the restore tests, so change them together. "2 Bravo" is
  // in slot 3 but is on row 1 of the unit list, right after "1 Alpha". A new object is returned
  // each time, so a test can alter its copy to make a different backup.
  SavedGame game;
  game.Unit(1, 0).Name("1 Alpha").Strength(11).Transport(5);
  game.Unit(1, 3).Name("2 Bravo").Strength(9);
  game.Prestige(1, 400);
  return game;
}

// Gives the tests a real saved game in the temporary folder and its bytes as first written. The
// tests script the user's steps, run the window to its end, and then check the message boxes, the
// files and the list of backups.
class SafeSave : public EditorTest {
 protected:
  // The base class is set up first. `original_` is read back from the disk, so it is exactly what
  // Load will find.
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(Game().Write(game_path_));
    original_ = ReadBytes(game_path_);
  }

  std::string root() const { return backups_.root().string(); }
  // Read from the disk at each call, newest first, so a call inside a script step sees the backups
  // made up to that step.
  std::vector<backups::Backup> GameBackups() const { return backups::List(root(), game()); }
  std::string game() const { return game_path_.string(); }
  std::string eqp() const { return (dir_ / "panzequp.eqp").string(); }

  // Runs the main window: Load, the steps, Exit, which asks first when the
  // steps left the game `changed` and is told No.
  void Run(toolkit::headless::Script steps, bool changed = false) {
    // The scripted answers have to match the boxes that appear. With `changed` set, the question
    // at Exit takes the added No and counts as the last entry in backend.messages().
    toolkit::headless::Script script{user::Click(kLoadButton), user::Choose(game())};
    script.insert(script.end(), std::make_move_iterator(steps.begin()),
                  std::make_move_iterator(steps.end()));
    script.push_back(user::Click(kExitButton));
    if (changed) script.push_back(user::Answer(toolkit::kIdNo));
    Script(std::move(script));
    // The script runs inside this call, so steps may hold references to a test's local variables,
    // and the checks after Run see the final state.
    editor::MainDlg(nullptr);
  }
  // Steps that change the first unit's strength in memory.
  static toolkit::headless::Script Edit(const char* strength) {
    return {user::Type(kStrengthField, strength), user::Select(kUnitList, 1)};
  }
  // Puts an action that needs no dialog at its own place in the script. This is how a test changes
  // a file or sets a write fault between two clicks while the window is open.
  static toolkit::headless::Step Disk(std::function<void()> act) {
    return user::Inspect([act = std::move(act)](HeadlessDialog&) { act(); });
  }

  // Built from the base class's `dir_`, which exists before this member is initialized.
  const fs::path game_path_ = dir_ / "GAME01.SAV";
  // Stands for both "the file was not touched" and "the backup holds the file as loaded".
  Bytes original_;
};

// ---- Saving a game ---------------------------------------------------------------

TEST_F(SafeSave, TheFirstSaveBacksUpTheFileAsLoadedAndTheNextMakesNone) {
  // The images held in memory after the first and the second save. The first save finds the loaded
  // file on disk and backs it up; the second finds what the first one wrote, so it needs no backup
  // and the count stays at one.
  Bytes first, second;
  toolkit::headless::Script steps = Edit("5");
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(Disk([&] { first = Held(); }));
  for (auto& step : Edit("6")) steps.push_back(std::move(step));
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(Disk([&] { second = Held(); }));
  Run(std::move(steps));
  EXPECT_TRUE(backend.messages().empty());
  // Without a real difference the second save would have nothing to write, and the single backup
  // would prove nothing.
  ASSERT_NE(first, second);
  EXPECT_TRUE(SameBytes(ReadBytes(game_path_), second));
  const auto listed = GameBackups();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), original_));
  EXPECT_EQ(fs::path(listed[0].path).parent_path(), fs::path(backups::FolderFor(root(), game())));
}

// The content put on disk is not a saved game, which the save does not mind: it only has to differ
// from what was loaded. The No case runs first, and then the Yes case for two lengths.
TEST_F(SafeSave, AFileChangedOnDiskIsSavedOverOnlyAfterYesAndBackedUpFirst) {
  // No: nothing written, no backup, the edit stays in memory.
  const Bytes games(original_.size() + 300, 0x47);
  Bytes edited;
  toolkit::headless::Script steps = Edit("5");
  steps.push_back(Disk([&] { Put(game_path_, games); }));
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer(toolkit::kIdNo));
  steps.push_back(Disk([&] {
    EXPECT_TRUE(SameBytes(ReadBytes(game_path_), games));
    EXPECT_NE(Held(), original_);
    edited = Held();
  }));
  Run(std::move(steps), true);
  ASSERT_EQ(backend.messages().size(), 2u);  // and the question at Exit
  EXPECT_EQ(backend.messages()[0].text, Question("GAME01.SAV"));
  EXPECT_EQ(backend.messages()[0].caption, "Save");
  // No is the default button, so pressing Enter by reflex keeps the file on disk.
  EXPECT_EQ(backend.messages()[0].buttons, toolkit::Buttons::YesNoDefaultNo);
  EXPECT_EQ(backend.messages()[0].owner, "EDITOR");
  EXPECT_TRUE(GameBackups().empty());

  // Yes, over the game's longer and shorter versions: backed up, then exactly the image.
  for (const std::size_t length : {original_.size() + 5000, original_.size() / 2}) {
    SCOPED_TRACE(length);
    // The run before left other bytes in the file, so each pass first puts back a game that can be
    // loaded.
    Put(game_path_, original_);
    // Filled with the low byte of the length: a length of 5000 would give 136. The content has
    // nothing in common with the image by design, so a mix of the two would show.
    const Bytes version(length, static_cast<std::uint8_t>(length));
    Bytes image;
    steps = Edit("5");
    steps.push_back(Disk([&] { Put(game_path_, version); }));
    steps.push_back(user::Click(kSaveButton));
    steps.push_back(user::Answer(toolkit::kIdYes));
    steps.push_back(Disk([&] { image = Held(); }));
    Run(std::move(steps));
    // The version with 5000 bytes more would show a tail left behind by the save; the one of half
    // the size shows that the file grows to the full image.
    EXPECT_TRUE(SameBytes(ReadBytes(game_path_), image));
    ASSERT_FALSE(GameBackups().empty());
    // The second pass still has the backup of the first, so the newest is checked and not the
    // number of backups.
    EXPECT_TRUE(SameBytes(ReadBytes(GameBackups().front().path), version));
  }
}

TEST_F(SafeSave, ABackupFolderThatCannotBeWrittenRefusesTheSave) {
  // With a plain file at this path the folder cannot be created. The backup comes before the
  // write, so its failure has to leave the game as it was.
  Put(backups_.root(), {'x'});  // a file where the folder should be
  // Compared at the end, to tell a file left alone from one rewritten with the same bytes.
  const fs::file_time_type modified = fs::last_write_time(game_path_);
  toolkit::headless::Script steps = Edit("5");
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer());
  // The refused save does not throw the edit away, which is why Exit still asks.
  steps.push_back(Disk([&] { EXPECT_NE(Held(), original_); }));
  Run(std::move(steps), true);
  ASSERT_EQ(backend.messages().size(), 2u);  // and the question at Exit
  const auto& box = backend.messages()[0];
  EXPECT_EQ(box.text, "A backup of GAME01.SAV could not be written to " +
                          backups::FolderFor(root(), game()) + ", so GAME01.SAV was not saved.");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.icon, toolkit::Icon::Exclamation);
  EXPECT_EQ(box.buttons, toolkit::Buttons::Ok);
  EXPECT_TRUE(SameBytes(ReadBytes(game_path_), original_));
  EXPECT_EQ(fs::last_write_time(game_path_), modified);
}

// A write that stops partway names the copy of what the file held: the
// backup this save made, or the newest there is when the file was our own.
TEST_F(SafeSave, AWriteThatStopsPartwaySaysWhereThePreviousContentIs) {
  FaultGuard guard;
  // The fault counts the bytes of both files together: the backup takes original_.size() of them,
  // and the remaining 100 let the write of the game start but not finish.
  const std::int64_t backup_and_some = static_cast<std::int64_t>(original_.size()) + 100;
  std::string first_backup;
  toolkit::headless::Script steps = Edit("5");
  // Set as a step right before the click, so that loading the game is not affected.
  steps.push_back(Disk([&] { common::SetWriteFault({backup_and_some, -1}); }));
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer());
  steps.push_back(Disk([&] {
    // Cleared before anything else, so the Save that follows can write in full.
    common::SetWriteFault({});
    ASSERT_EQ(GameBackups().size(), 1u);
    first_backup = GameBackups()[0].path;
    EXPECT_TRUE(SameBytes(ReadBytes(first_backup), original_));
  }));
  // The file is in pieces now, so the next Save asks; then it is ours.
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer(toolkit::kIdYes));
  // Each Save has something to write: an unchanged image writes nothing.
  for (auto& step : Edit("6")) steps.push_back(std::move(step));
  // The file is our own now, so this save makes no backup and the game itself uses up the 100
  // bytes.
  steps.push_back(Disk([] { common::SetWriteFault({100, -1}); }));
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer());
  steps.push_back(Disk([] { common::SetWriteFault({}); }));
  // Ours again, and a newer backup is cut: the whole one is named.
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer(toolkit::kIdYes));
  for (auto& step : Edit("7")) steps.push_back(std::move(step));
  std::string newest_whole;
  steps.push_back(Disk([&] {
    // Taken before the cut backup is made, so the first entry is still the newest whole one.
    newest_whole = GameBackups().at(0).path;
    const backups::Made cut =
        backups::MakeBackup(root(), game(), Bytes{'c', 'u', 't'}, std::time(nullptr));
    ASSERT_TRUE(cut.ok());
    // One byte of three is left, which makes the backup damaged. It stays at the top of the list,
    // and the message has to pass over it to the one before.
    fs::resize_file(cut.path, 1);
    // Set last, so the bytes of the cut backup are not taken from the 100.
    common::SetWriteFault({100, -1});
  }));
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer());
  steps.push_back(Disk([] { common::SetWriteFault({}); }));
  // Ours again, and then no backup at all.
  steps.push_back(user::Click(kSaveButton));
  steps.push_back(user::Answer(toolkit::kIdYes));
  for (auto& step : Edit("8")) steps.push_back(std::move(step));
  steps.push_back(Disk([&] {
    // The preceding save left the file as ours, so the next one makes no backup, and with the
    // folder gone there is no copy to name.
    fs::remove_all(backups_.root());
    common::SetWriteFault({100, -1});
  }));
  steps.push_back(user::Click(kSaveButton));
  // No step clears this last fault; the guard does when the test ends.
  steps.push_back(user::Answer());
  Run(std::move(steps), true);  // the last save failed: Exit asks
  const auto& shown = backend.messages();
  // Four failed saves, the three questions between them and the one at Exit. The saves answered
  // with Yes succeed and show no box.
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0].text, "GAME01.SAV could not be saved completely. Its previous content is in " +
                               first_backup + ".");
  EXPECT_EQ(shown[0].caption, "Error");
  EXPECT_EQ(shown[1].text, Question("GAME01.SAV"));
  // The pieces held what the first backup holds (the write stopped before
  // the edit), so the second Save made no other: it still holds them.
  EXPECT_EQ(shown[2].text, "GAME01.SAV could not be saved completely. Its previous content is in " +
                               first_backup + ".");
  EXPECT_EQ(shown[3].text, Question("GAME01.SAV"));
  EXPECT_EQ(shown[4].text, "GAME01.SAV could not be saved completely. Its previous content is in " +
                               newest_whole + ".");
  EXPECT_EQ(shown[5].text, Question("GAME01.SAV"));
  // With no backup to point to, the message has other words and gives no path.
  EXPECT_EQ(shown[6].text, "GAME01.SAV could not be written completely.");
}

// ---- The statistics editor -----------------------------------------------------

TEST_F(SafeSave, TheStatisticsEditorBacksUpTheEquipmentFileAndAsksWhenItChanged) {
  // stats::View is opened directly here, without the main window. In these scripts a box answered
  // with OK follows each Save, before any question about a changed file.
  const Bytes eqp_before = ReadBytes(eqp());
  Script({user::Type(stat_ids::kVal, "77"), user::Click(stat_ids::kSave),
          user::Answer(toolkit::kIdOk), user::Click(stat_ids::kExit)});
  stats::View(nullptr);
  const Bytes saved = ReadBytes(eqp());
  // Makes sure the save changed the file, so that the one backup below comes from a real
  // overwrite.
  ASSERT_NE(saved, eqp_before);
  auto listed = backups::List(root(), eqp());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), eqp_before));

  // Changed while the editor is open: No keeps it, Yes backs it up first.
  const Bytes other(eqp_before.size() + 7, 0x33);
  Script({user::Type(stat_ids::kVal, "78"), user::Inspect([&](HeadlessDialog&) { Put(eqp(), other); }),
          user::Click(stat_ids::kSave), user::Answer(toolkit::kIdOk),
          user::Answer(toolkit::kIdNo),
          user::Inspect([&](HeadlessDialog&) { EXPECT_TRUE(SameBytes(ReadBytes(eqp()), other)); }),
          user::Click(stat_ids::kSave), user::Answer(toolkit::kIdOk),
          user::Answer(toolkit::kIdYes), user::Click(stat_ids::kExit)});
  stats::View(nullptr);
  // The messages add up over both runs: one box from the first, then a box and a question for each
  // of the two saves in the second. The question answered with No is therefore at index 2.
  ASSERT_EQ(backend.messages().size(), 5u);
  EXPECT_EQ(backend.messages()[2].text, Question("panzequp.eqp"));
  EXPECT_EQ(backend.messages()[2].owner, "STAT");
  listed = backups::List(root(), eqp());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), other));
  EXPECT_EQ(ReadBytes(eqp()).size(), eqp_before.size());
  // 78 was typed once, before the No. That it is in the file after the second Save shows that the
  // refusal kept the edit in the editor.
  EXPECT_EQ(ReadBytes(eqp())[equipment::RecordPos(0) + std::size_t(fixtures::Stat::Val)], 78);

  // A backup folder that cannot be made: the equipment file's own name.
  fs::remove_all(backups_.root());
  // The folder from the earlier saves has to be removed first, because a file cannot be written
  // where a directory stands.
  Put(backups_.root(), {'x'});
  const Bytes kept = ReadBytes(eqp());
  Script({user::Type(stat_ids::kVal, "79"), user::Click(stat_ids::kSave),
          user::Answer(toolkit::kIdOk), user::Answer(), user::Click(stat_ids::kExit),
          user::Answer(toolkit::kIdNo)});
  stats::View(nullptr);
  // Messages of the earlier runs are still in the list, so the last two are counted from the end:
  // the refused save, then the question at Exit.
  ASSERT_GE(backend.messages().size(), 2u);
  EXPECT_EQ(backend.messages().back().text, "Save the changes to panzequp.eqp?");
  EXPECT_EQ(backend.messages()[backend.messages().size() - 2].text,
            "A backup of panzequp.eqp could not be written to " + backups::FolderFor(root(), eqp()) +
                ", so panzequp.eqp was not saved.");
  EXPECT_TRUE(SameBytes(ReadBytes(eqp()), kept));
}

// ---- Restoring -----------------------------------------------------------------

TEST_F(SafeSave, TheBackupsTemplateHasItsControlsInTheirOrderAndPlaces) {
  // Looked up in lower case although the template is called BACKUPS, so the lookup has to ignore
  // case.
  const toolkit::Template* tmpl = toolkit::FindTemplate("backups");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->name, "BACKUPS");
  EXPECT_EQ(tmpl->caption, "Backups");
  EXPECT_EQ(tmpl->rect, (toolkit::Rect{58, 40, 220, 172}));
  EXPECT_EQ(tmpl->font, "MS Sans Serif");
  EXPECT_EQ(tmpl->points, 8);
  EXPECT_EQ(tmpl->frame, toolkit::frame::kCaption | toolkit::frame::kModalFrame);
  using toolkit::Kind;
  using namespace toolkit::style;
  // The order counts as well as the values, since it is the order in which the Tab key moves
  // through a dialog. The ids are plain numbers, so changing a constant does not change what is
  // expected here.
  const toolkit::Control expected[] = {
      {toolkit::kNoId, Kind::Static, "Copies kept before each file was overwritten:", {6, 6, 208, 10}, 0},
      {101, Kind::ListBox, "", {6, 18, 208, 100}, kBorder | kVScroll | kNotify | kTabStop | kFileName},
      {102, Kind::PushButton, "Restore", {6, 126, 50, 14}, kTabStop},
      {2, Kind::DefPushButton, "Close", {164, 126, 50, 14}, kTabStop},
      {103, Kind::Static, "", {6, 146, 208, 20}, kFileName},
  };
  ExpectControls(*tmpl, expected);

  const toolkit::Template* window = toolkit::FindTemplate("EDITOR");
  ASSERT_NE(window, nullptr);
  const auto ids = ControlIds(*window);
  // `ids` has to be a named variable because the iterator points into it. The two assertions after
  // this keep the next position valid before it is read.
  const auto stats_at = std::ranges::find(ids, kStatsButton);
  ASSERT_NE(stats_at, ids.end());
  ASSERT_NE(stats_at + 1, ids.end());
  EXPECT_EQ(*(stats_at + 1), 141);
  const toolkit::Control* button = toolkit::FindControl(*window, 141);
  EXPECT_EQ(button->kind, Kind::PushButton);
  EXPECT_EQ(button->text, "Backups");
  EXPECT_EQ(button->rect, (toolkit::Rect{220, 215, 38, 14}));
  EXPECT_EQ(button->style, kTabStop);
}

TEST_F(SafeSave, TheListShowsBothFilesNewestFirstAndLeavesWithoutAChange) {
  // Saved games, of which the later was made under a clock set back.
  Bytes game_a = original_, game_c = original_;
  // Flipping bit 0 here and bit 1 in the other copy gives two backups that differ from each other
  // and, in one byte each, from the file on disk.
  game_a.back() ^= 1;
  game_c.back() ^= 2;
  ASSERT_TRUE(backups::MakeBackup(root(), game(), game_a, At(2026, 12, 24, 10, 15, 0)).ok());
  // One byte is no equipment file, but the list shows it like any other: the content is only
  // judged when a restore is asked for.
  ASSERT_TRUE(backups::MakeBackup(root(), eqp(), Bytes{'b'}, At(2026, 12, 24, 10, 15, 1)).ok());
  ASSERT_TRUE(backups::MakeBackup(root(), game(), game_c, At(2026, 12, 23, 9, 0, 0)).ok());
  ASSERT_TRUE(backups::MakeBackup(root(), eqp(), Bytes{'d'}, At(2026, 12, 24, 10, 15, 1)).ok());
  // Rows 0 and 1 are the equipment file, 2 and 3 the game. Within a file the order is that of
  // making, not of the clock: the game backup of the 23rd was made after that of the 24th and
  // stands above it. Two backups in the same second are told apart by (1) and (2).
  const std::vector<std::string> both{
      "panzequp.eqp  2026-12-24 10:15:01 (2)", "panzequp.eqp  2026-12-24 10:15:01 (1)",
      "GAME01.SAV  2026-12-23 09:00:00", "GAME01.SAV  2026-12-24 10:15:00"};
  const Bytes eqp_before = ReadBytes(eqp());
  // Makes a step that checks the whole dialog against the given lines. Folder and lines are copied
  // into the step because it runs later, when the script is played.
  auto lines = [folder = "Folder: " + root()](std::vector<std::string> expected) {
    return user::Inspect([expected = std::move(expected), folder](HeadlessDialog& d) {
      EXPECT_EQ(d.Caption(), "Backups");
      EXPECT_EQ(d.Lines(backups_ids::kList), expected);
      EXPECT_EQ(d.Text(backups_ids::kFolder), folder);
      EXPECT_TRUE(d.IsEnabled(backups_ids::kRestore));
    });
  };
  // Without a game, the equipment file's only; with one, both. Each way out
  // leaves everything as it was; No to the question too.
  Script({user::Click(kBackupsButton), lines({both[0], both[1]}), user::Click(toolkit::kIdCancel),
          user::Click(kLoadButton), user::Choose(game()), user::Type(kStrengthField, "3"),
          user::Click(kBackupsButton), lines(both), user::Press(Key::Escape),
          user::Click(kBackupsButton), user::Close(),
          user::Click(kBackupsButton), user::Select(backups_ids::kList, 2),
          user::Click(backups_ids::kRestore), user::Answer(toolkit::kIdNo),
          user::DoubleClick(backups_ids::kList, 3), user::Answer(toolkit::kIdNo),
          user::Click(toolkit::kIdCancel),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kStrengthField), "3"); }),
          user::Click(kExitButton), user::Answer(toolkit::kIdNo)});
  // Called directly and not through Run, because the backups have to be opened once before a game
  // is loaded.
  editor::MainDlg(nullptr);
  ASSERT_EQ(backend.messages().size(), 3u);  // and the question at Exit
  // The backups differ from the file in its last byte, which no value explains.
  const std::vector<std::string> other{"1 other byte at " + std::to_string(original_.size() - 1)};
  EXPECT_EQ(backend.messages()[0].text,
            RestoreQuestion("GAME01.SAV", "2026-12-23 09:00:00", other));
  EXPECT_EQ(backend.messages()[0].caption, "Restore");
  EXPECT_EQ(backend.messages()[0].buttons, toolkit::Buttons::YesNo);
  EXPECT_EQ(backend.messages()[0].owner, "BACKUPS");
  EXPECT_EQ(backend.messages()[1].text,
            RestoreQuestion("GAME01.SAV", "2026-12-24 10:15:00", other));
  EXPECT_TRUE(SameBytes(ReadBytes(game_path_), original_));
  EXPECT_TRUE(SameBytes(ReadBytes(eqp()), eqp_before));
  // A restore answered with No must not make the backup of the present file either.
  EXPECT_EQ(GameBackups().size(), 2u);
}

// A cut backup is marked and never put back, and neither is one that is not
// a saved game; both are told before the question.
TEST_F(SafeSave, ADamagedBackupOrOneOfAnotherKindIsMarkedOrToldAndNotRestored) {
  // A valid saved game that differs in one byte. It is never chosen; it is there to show that a
  // good backup is listed without a mark.
  Bytes edited = original_;
  edited.back() ^= 1;
  const backups::Made good = backups::MakeBackup(root(), game(), edited, At(2026, 12, 24, 10, 0, 0));
  const backups::Made cut = backups::MakeBackup(root(), game(), original_, At(2026, 12, 24, 11, 0, 0));
  // Whole as a backup, so it has no mark in the list; only its content is not a saved game, which
  // is found out when Restore is clicked.
  const backups::Made text = backups::MakeBackup(root(), game(), Bytes{'t', 'x', 't'}, At(2026, 12, 24, 12, 0, 0));
  ASSERT_TRUE(good.ok() && cut.ok() && text.ok());
  // Cut only after MakeBackup has succeeded, as a file that lost its second half later would be.
  fs::resize_file(cut.path, original_.size() / 2);
  Run({user::Click(kBackupsButton), user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(backups_ids::kList),
                   (std::vector<std::string>{"GAME01.SAV  2026-12-24 12:00:00",
                                             "GAME01.SAV  2026-12-24 11:00:00  (damaged)",
                                             "GAME01.SAV  2026-12-24 10:00:00"}));
       }),
       user::Select(backups_ids::kList, 0), user::Click(backups_ids::kRestore), user::Answer(),
       user::Select(backups_ids::kList, 1), user::Click(backups_ids::kRestore), user::Answer(),
       user::Click(toolkit::kIdCancel)});
  // One box for each refused restore and no question before it. Exit does not ask, because the
  // loaded game was never changed.
  ASSERT_EQ(backend.messages().size(), 2u);
  EXPECT_EQ(backend.messages()[0].text,
            "This backup of GAME01.SAV is not a saved game, so it cannot be restored.");
  EXPECT_EQ(backend.messages()[1].text,
            "This backup of GAME01.SAV is damaged, so it cannot be restored.");
  EXPECT_TRUE(SameBytes(ReadBytes(game_path_), original_));
  EXPECT_EQ(GameBackups().size(), 3u);
}

// A Save with nothing changed writes nothing, backs up nothing and says nothing.
TEST_F(SafeSave, ASaveThatChangesNothingWritesNothing) {
  const auto modified = fs::last_write_time(game_path_);
  // The second Save follows a change of selection, which takes the unit's fields through the
  // window but must leave the image the same.
  Run({user::Click(kSaveButton), user::Select(kUnitList, 1), user::Click(kSaveButton)});
  EXPECT_TRUE(backend.messages().empty());
  EXPECT_EQ(fs::last_write_time(game_path_), modified);
  EXPECT_TRUE(GameBackups().empty());
}

TEST_F(SafeSave, WithNoBackupTheListSaysWhenOneIsMadeAndRestoreIsDisabled) {
  // The single line is a notice, not a backup, so neither the disabled button nor a double click
  // on row 0 may start a restore.
  Run({user::Click(kBackupsButton), user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(backups_ids::kList),
                   std::vector<std::string>{
                       "No backups yet: one is made before each file is overwritten."});
         EXPECT_FALSE(d.IsEnabled(backups_ids::kRestore));
       }),
       user::Click(backups_ids::kRestore), user::DoubleClick(backups_ids::kList, 0),
       user::Click(toolkit::kIdCancel)});
  EXPECT_TRUE(backend.messages().empty());
  // Looking at the list must not create the folder; the first backup does that.
  EXPECT_FALSE(fs::exists(backups_.root()));
}

TEST_F(SafeSave, RestoringTheGameBacksUpThePresentFileAndShowsTheBackupAsAfterALoad) {
  // Saved with "2 Bravo" weaker, changed again, then restored to the game as loaded.
  Bytes saved;
  // Load gives Bravo 9; Save writes 4 and backs up the loaded file; 1 is typed but not saved.
  // Restore is clicked without selecting a row, so the newest backup has to be selected already.
  // It is the only one there, the game as loaded.
  Run({user::Select(kUnitList, 1), user::Type(kStrengthField, "4"), user::Click(kSaveButton),
       Disk([&] { saved = Held(); }), user::Type(kStrengthField, "1"),
       user::Click(kBackupsButton),
       user::Click(backups_ids::kRestore), user::Answer(toolkit::kIdYes),
       user::Inspect([&](HeadlessDialog& d) {
         // No step closes the backups dialog: a successful restore ends it, and the next step is
         // back in the main window.
         EXPECT_EQ(d.Tmpl().name, "EDITOR");
         EXPECT_EQ(d.Caption(), "GAME01.SAV - Allies");
         EXPECT_EQ(d.Lines(kUnitList), (std::vector<std::string>{"1 Alpha", "2 Bravo"}));
         // Row 1 was selected before the restore. As after a load, the selection is back on the
         // first unit, so the field shows 11.
         EXPECT_EQ(d.ListSelection(kUnitList), 0);
         EXPECT_EQ(d.Text(kStrengthField), "11");
         EXPECT_EQ(Held(), original_);
       }),
       user::Select(kUnitList, 1),
       user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kStrengthField), "9"); })});
  // The restore question alone. The unsaved 1 went with the restore, so Exit has nothing to ask.
  EXPECT_EQ(backend.messages().size(), 1u);
  EXPECT_TRUE(SameBytes(ReadBytes(game_path_), original_));
  const auto listed = GameBackups();
  ASSERT_EQ(listed.size(), 2u);
  // The copy kept first is the file as it was on disk, with Bravo at 4, not the unsaved 1 in
  // memory.
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), saved));
  EXPECT_EQ(backend.last_closed("BACKUPS")->ended(), true);
}

TEST_F(SafeSave, RestoringTheEquipmentFileReadsTheCatalogueAgainAndShowsIt) {
  // Records count from 0 and type numbers from 1: record 4 is type 5, the transport of "1 Alpha",
  // so its new name shows in the transport field.
  EquipmentFile renamed;
  renamed.Name(4, "Renamed 5").Name(0, "Renamed 1");
  ASSERT_TRUE(backups::MakeBackup(root(), eqp(), renamed.Bytes(), At(2026, 12, 24, 10, 15, 0)).ok());
  const Bytes eqp_before = ReadBytes(eqp());
  Run({user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(kTransportField), EquipmentFile::DefaultName(4));
         EXPECT_EQ(d.ListLine(kReplaceList, 0), EquipmentFile::DefaultName(0));
       }),
       user::Type(kStrengthField, "2"), user::Click(kBackupsButton),
       user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Lines(backups_ids::kList),
                   std::vector<std::string>{"panzequp.eqp  2026-12-24 10:15:00"});
       }),
       user::DoubleClick(backups_ids::kList, 0), user::Answer(toolkit::kIdYes),
       user::Inspect([](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(kTransportField), "Renamed 5");
         EXPECT_EQ(d.ListLine(kReplaceList, 0), "Renamed 1");
         EXPECT_EQ(d.Text(kStrengthField), "2");  // the game's fields are not read again
       })},
      true);
  // The types are numbered from 1 here and labelled with the name from the backup, while the
  // change itself goes from the present name to the restored one.
  EXPECT_EQ(backend.messages()[0].text,
            RestoreQuestion("panzequp.eqp", "2026-12-24 10:15:00",
                            {"Type 1 Renamed 1: name Type 001 \u2192 Renamed 1",
                             "Type 5 Renamed 5: name Type 005 \u2192 Renamed 5"}));
  EXPECT_TRUE(SameBytes(ReadBytes(eqp()), renamed.Bytes()));
  // The catalogue in memory has to be read again too, or the windows would go on showing the names
  // of the replaced file.
  EXPECT_EQ(stats::eqpStr[4], "Renamed 5");
  const auto listed = backups::List(root(), eqp());
  ASSERT_EQ(listed.size(), 2u);
  // The copy made by the restore comes first because it was made last, whatever dates the two
  // carry.
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), eqp_before));
}

TEST_F(SafeSave, WhatTheStatisticsEditorSavedIsRestoredByTheBackupsAndShownThereAgain) {
  const Bytes before = ReadBytes(eqp());
  const std::size_t val = EquipmentFile::RecordPos(0) + std::size_t(fixtures::Stat::Val);
  // The expected file differs from the one first read in a single byte, so a save that touched
  // anything else would fail the comparison.
  Bytes saved = before;
  saved[val] = 77;
  // The save backs up the first file, and the double click on row 0 puts that back and keeps the
  // saved one. The statistics editor is then opened a second time and has to show the old value,
  // not the 77 it had before.
  Run({user::Click(kStatsButton), user::Type(stat_ids::kVal, "77"), user::Click(stat_ids::kSave),
       user::Answer(toolkit::kIdOk), user::Click(stat_ids::kExit),
       Disk([&] { EXPECT_TRUE(SameBytes(ReadBytes(eqp()), saved)); }),
       user::Click(kBackupsButton), user::DoubleClick(backups_ids::kList, 0),
       user::Answer(toolkit::kIdYes), user::Click(kStatsButton),
       user::Inspect([&](HeadlessDialog& d) {
         EXPECT_EQ(d.Text(stat_ids::kVal), std::to_string(before[val]));
       }),
       user::Click(stat_ids::kExit)});
  EXPECT_TRUE(SameBytes(ReadBytes(eqp()), before));
  // The file as first read, kept by the save; the saved one, kept by the restore.
  const auto listed = backups::List(root(), eqp());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), saved));
  EXPECT_TRUE(SameBytes(ReadBytes(listed[1].path), before));
}

TEST_F(SafeSave, TheRestoreQuestionListsUpToEightChangesThenHowManyMore) {
  // Backups of the game with the first n of these values of "1 Alpha"
  // changed, in the record's order.
  struct Value {
    void (*set)(fixtures::UnitBuilder&);
    const char* line;
  };
  // Keep the order of the record: the tests below take the first n entries and expect the lines in
  // this same order. The numbers on the left are what Game() produces, so strength starts at 11 as
  // set there.
  const Value values[] = {
      {[](fixtures::UnitBuilder& u) { u.X(20); }, "X-Coord 10 \u2192 20"},
      {[](fixtures::UnitBuilder& u) { u.Y(21); }, "Y-Coord 12 \u2192 21"},
      {[](fixtures::UnitBuilder& u) { u.Strength(5); }, "Strength 11 \u2192 5"},
      {[](fixtures::UnitBuilder& u) { u.Fuel(41); }, "Fuel 40 \u2192 41"},
      {[](fixtures::UnitBuilder& u) { u.Ammo(9); }, "Ammo 8 \u2192 9"},
      {[](fixtures::UnitBuilder& u) { u.Entrenchment(2); }, "Ent 1 \u2192 2"},
      {[](fixtures::UnitBuilder& u) { u.Experience(60); }, "Experience 50 \u2192 60"},
      {[](fixtures::UnitBuilder& u) { u.Moves(4); }, "Move 3 \u2192 4"},
      {[](fixtures::UnitBuilder& u) { u.HasMoved(1); }, "has moved 0 \u2192 1"},
      {[](fixtures::UnitBuilder& u) { u.Kills(3); }, "kills 0 \u2192 3"},
  };
  std::vector<std::string> eight;
  for (std::size_t v = 0; v < 8; ++v)
    eight.push_back(std::string("Allies 0 1 Alpha: ") + values[v].line);
  // Copies the eight lines at each call, so the cases do not add to one another.
  const auto with = [&](const char* more) {
    std::vector<std::string> lines = eight;
    lines.push_back(more);
    return lines;
  };
  // The cases lie around the limit: none, exactly eight without a summary, then nine and ten. With
  // ten values changed, eight are listed and the last line counts the other two.
  const std::vector<std::pair<std::size_t, std::vector<std::string>>> cases = {
      {0, {}}, {8, eight}, {9, with("and 1 more")}, {10, with("and 2 more")}};
  toolkit::headless::Script steps{user::Click(kBackupsButton)};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SavedGame backup = Game();
    // Asking for slot 0 again gives the unit Game() already filled in, so its name stays and only
    // the chosen value changes.
    for (std::size_t v = 0; v < cases[i].first; ++v) values[v].set(backup.Unit(1, 0));
    // The index becomes the seconds of the time, which later ties each question to its case. The
    // backups are made while the script is still being put together, so all four are there when
    // the dialog opens.
    ASSERT_TRUE(backups::MakeBackup(root(), game(), backup.Bytes(),
                                    At(2026, 12, 24, 10, 0, static_cast<int>(i)))
                    .ok());
    // Newest first: the case made last is at the top.
    steps.push_back(user::Select(backups_ids::kList, static_cast<int>(cases.size() - 1 - i)));
    steps.push_back(user::Click(backups_ids::kRestore));
    // No leaves the dialog open and makes no new backup, so the row numbers stay right for the
    // next case.
    steps.push_back(user::Answer(toolkit::kIdNo));
  }
  steps.push_back(user::Click(toolkit::kIdCancel));
  Run(std::move(steps));
  // Has to be fatal, because the loop below reads one message for each case.
  ASSERT_EQ(backend.messages().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(backend.messages()[i].text,
              RestoreQuestion("GAME01.SAV", "2026-12-24 10:00:0" + std::to_string(i),
                              cases[i].second))
        << cases[i].first << " values changed";
  EXPECT_TRUE(SameBytes(ReadBytes(game_path_), original_));
}

}  // namespace
