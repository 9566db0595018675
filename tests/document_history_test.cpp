// The history of each document as the dialogs use it: unsaved against the
// file as last read or written, across a save and a restore; undo, redo and
// Undo all; the list of changes; on real files in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/stats/equipment_file.h"
#include "model/backups/store.h"
#include "model/equipment/statistics.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_edits.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/held_image.h"
#include "tests/support/local_time.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using Lines = std::vector<std::string>;

// This notation writes the arrow as "->", which is why the expected lines below are plain ASCII.
Lines LinesOf(const std::vector<changes::Change>& list) {
  Lines lines;
  for (const auto& change : list) lines.push_back(changes::Line(change, changes::kWindows1252));
  return lines;
}

// Each call gives the same bytes, so Game().Bytes() serves the tests as the content of the file
// before any edit.
SavedGame Game() {
  SavedGame game;
  game.Prestige(1, 1250);
  game.Unit(1, 2).Name("Arvok Rifles").Fuel(40).Equipment(5);
  game.Unit(0, 0).Name("Belun Tank");
  return game;
}

// Starts each test with Game() written to a temporary file and loaded, without edits. The tests
// then change the editor's own image and compare it with fresh fixtures.
class DocumentHistory : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a game that
    // didn't load.
    ASSERT_TRUE(Game().Write(game_path_));
    ASSERT_EQ(editor::LoadFile(game_path_.string(), nullptr), 1);
  }
  // Taken from a fresh Game(), not from the editor's current offset, so it is right only while the
  // loaded game has that layout and not once a backup with other tables is restored.
  std::uint32_t Unit(int side, int slot) const { return Game().SlotPos(side, slot); }
  // Edits the editor's image through the model, without a dialog. Each call makes one step of the
  // history.
  static void Fuel(std::uint32_t record, std::uint32_t fuel) {
    savegame::unit::SetValue(editor::DStr, record, savegame::kFuel, fuel);
  }

  const fs::path game_path_ = dir_ / "GAME01.SAV";
};

TEST_F(DocumentHistory, AGameIsUnsavedUntilSavedOrUndoneAndStaysUndoableAcrossASave) {
  EXPECT_FALSE(editor::GameUnsaved());
  Fuel(Unit(1, 2), 60);
  savegame::unit::Replace(editor::DStr, Unit(1, 2), 10, std::nullopt);
  EXPECT_TRUE(editor::GameUnsaved());
  // The lines follow the record, so equipment comes before fuel although fuel was edited first.
  EXPECT_EQ(LinesOf(editor::GameChanges()),
            (Lines{"Allies 2 Arvok Rifles: equipment Type 005 -> Type 010",
                   "Allies 2 Arvok Rifles: Fuel 40 -> 60"}));

  ASSERT_EQ(editor::Save(nullptr), 1);
  // Saving makes the held bytes the new point of comparison but leaves the history alone, so the
  // undo below still works.
  EXPECT_FALSE(editor::GameUnsaved());
  EXPECT_TRUE(editor::GameChanges().empty());
  EXPECT_EQ(fixtures::ReadGameBytes(game_path_), Held());

  // Undo after the save: unsaved again, against what the save wrote.
  const common::StepResult undone = editor::UndoGame();
  // The ranges an undo reports are enough to find the unit it touched: side 1, slot 2 and the
  // record's position.
  EXPECT_EQ(savegame::PlaceOf(editor::DStr.Bytes(), editor::Offset, undone.ranges),
            (savegame::Place{1, 2, Unit(1, 2)}));
  EXPECT_TRUE(editor::GameUnsaved());
  // Only the second edit is undone. Fuel stays at 60, as saved, and so is not listed.
  EXPECT_EQ(LinesOf(editor::GameChanges()),
            (Lines{"Allies 2 Arvok Rifles: equipment Type 010 -> Type 005"}));
  // The second undo reaches back past the save to the game as first loaded. The third finds no
  // step and reports that it did nothing.
  editor::UndoGame();
  EXPECT_EQ(Held(), Game().Bytes());
  EXPECT_FALSE(editor::UndoGame().done);
  editor::RedoGame();
  editor::RedoGame();
  // Two redos lead back to what the save wrote, so nothing is unsaved although no further save
  // took place.
  EXPECT_FALSE(editor::GameUnsaved());

  // Another Load starts afresh; without a game nothing is unsaved.
  ASSERT_EQ(editor::LoadFile(game_path_.string(), nullptr), 1);
  EXPECT_FALSE(editor::DStr.CanUndo());
  editor::ReleaseImage();
  EXPECT_FALSE(editor::GameUnsaved());
  EXPECT_TRUE(editor::GameChanges().empty());
}

TEST_F(DocumentHistory, UndoAllIsOneStepBackToTheFileAndCanItselfBeUndone) {
  EXPECT_FALSE(editor::UndoAllGame());  // nothing to undo: no step
  EXPECT_FALSE(editor::DStr.CanUndo());
  Fuel(Unit(1, 2), 60);
  Fuel(Unit(0, 0), 3);
  // The third edit lies outside the unit records, so Undo all has to put back more than units.
  savegame::SetPrestige(editor::DStr, editor::Offset, 1, 3000);
  const Bytes edited = Held();

  ASSERT_TRUE(editor::UndoAllGame());
  EXPECT_EQ(Held(), Game().Bytes());
  EXPECT_FALSE(editor::GameUnsaved());
  // One undo takes back Undo all as a whole, and all three edits return together.
  const common::StepResult undone = editor::UndoGame();
  EXPECT_TRUE(undone.whole);
  EXPECT_EQ(Held(), edited);
  EXPECT_EQ(editor::GameChanges().size(), 3u);
  // The step just undone still counts, since it can be redone.
  EXPECT_EQ(editor::DStr.history().Steps(), 4u);  // three edits and Undo all
}

TEST_F(DocumentHistory, ARestoreIsAStepOfTheHistoryAndTheLayoutFollowsIt) {
  // A backup of another length, whose tables lie elsewhere.
  SavedGame other = Game();
  // The other length and marker give this game another offset, so Size and Offset have to change
  // with the bytes.
  other.TotalSize(52000).Marker(47000).Prestige(1, 90);
  const Bytes backup = other.Bytes();
  const backups::Made made =
      backups::MakeBackup(backups_.root().string(), game_path_.string(), backup, At(2026, 12, 1, 9, 0, 0));
  ASSERT_TRUE(made.ok());
  // Left unsaved on purpose: undoing the restore must bring this edit back as well.
  Fuel(Unit(1, 2), 60);
  const Bytes edited = Held();
  const std::uint32_t offset = editor::Offset;

  ASSERT_EQ(editor::RestoreGame(made.path, nullptr), 1);
  EXPECT_TRUE(backend.messages().empty());
  EXPECT_EQ(Held(), backup);
  // Size and Offset are kept apart from the image, so each restore, undo and redo that swaps the
  // whole game has to renew them. With a stale offset, positions such as PrestigePos would point
  // into the wrong place.
  EXPECT_EQ(editor::Size, backup.size());
  EXPECT_EQ(editor::Offset, other.layout().Offset());
  EXPECT_FALSE(editor::GameUnsaved());  // what the file holds now

  const common::StepResult undone = editor::UndoGame();
  EXPECT_TRUE(undone.whole);
  EXPECT_EQ(Held(), edited);  // with the edit not saved before the restore
  EXPECT_EQ(editor::Size, edited.size());
  EXPECT_EQ(editor::Offset, offset);
  // The file now holds the backup, so the game from before the restore counts as unsaved.
  EXPECT_TRUE(editor::GameUnsaved());
  EXPECT_EQ(editor::PrestigePos(1), Game().PrestigePos(1));

  EXPECT_TRUE(editor::RedoGame().whole);
  EXPECT_EQ(editor::Offset, other.layout().Offset());
  EXPECT_EQ(editor::PrestigePos(1), other.PrestigePos(1));
  EXPECT_FALSE(editor::GameUnsaved());
}

TEST_F(DocumentHistory, TheEquipmentFileKeepsOneStepPerActionAcrossItsSave) {
  ASSERT_EQ(stats::LoadAllEqp(), 1);
  const Bytes before = EquipmentFile().Bytes();
  const auto record = [](int index) { return equipment::RecordPos(index); };
  const equipment::Statistic val = equipment::kStatistics[0];
  // The expected lines say "Val", so the test stops here if the first statistic is another one.
  ASSERT_EQ(val.name, "val");
  {
    // While this object lives, the stores made belong to one step; the step ends with the block.
    // The store after the block is a step of its own.
    const auto step = stats::EqpStep();
    ASSERT_TRUE(stats::StoreStatistic(record(16), val, 99));
    ASSERT_TRUE(stats::StoreDate(record(16), {4, 42}));
  }
  ASSERT_TRUE(stats::StoreStatistic(record(2), val, 0));
  EXPECT_TRUE(stats::EqpUnsaved());
  const std::string name16 = EquipmentFile::DefaultName(16), name2 = EquipmentFile::DefaultName(2);
  const std::string val16 = std::to_string(before[record(16) + val.offset]);
  const std::string val2 = std::to_string(before[record(2) + val.offset]);
  const std::string date16 = std::to_string(EquipmentFile::DefaultStat(16, 46)) + "/" +
                             std::to_string(EquipmentFile::DefaultStat(16, 47));
  // Listed by type, not by time: the store to record 2 came last, yet "Type 3" is the first line.
  EXPECT_EQ(LinesOf(stats::EqpChanges()),
            (Lines{"Type 3 " + name2 + ": Val " + val2 + " -> 0",
                   "Type 17 " + name16 + ": Val " + val16 + " -> 99",
                   "Type 17 " + name16 + ": Date " + date16 + " -> 4/42"}));

  ASSERT_EQ(stats::SaveAllEqp(nullptr), 1);
  EXPECT_FALSE(stats::EqpUnsaved());
  // Undo goes from newest to oldest: first the single store to record 2, then the grouped step on
  // record 16.
  EXPECT_EQ(equipment::TypeOf(stats::UndoEqp().ranges), 2);
  EXPECT_EQ(equipment::TypeOf(stats::UndoEqp().ranges), 16);  // both stores at once
  EXPECT_TRUE(std::ranges::equal(stats::eqpImage.Bytes(), before));
  EXPECT_TRUE(stats::EqpUnsaved());
  // With both steps undone, the three values differ from what the save wrote, now in the other
  // direction.
  EXPECT_EQ(stats::EqpChanges().size(), 3u);

  // Undo all: back to what the save wrote, in one step.
  stats::RedoEqp();
  // After one redo, record 16 is as saved and record 2 still has its old value. Undo all therefore
  // has to set record 2 forward to the saved 0, not back to the file as first loaded.
  ASSERT_TRUE(stats::UndoAllEqp());
  EXPECT_FALSE(stats::EqpUnsaved());
  EXPECT_FALSE(stats::UndoAllEqp());
  EXPECT_TRUE(stats::UndoEqp().whole);
  // Undoing Undo all returns to that mixed state: 99 in record 16, the old value in record 2.
  EXPECT_EQ(stats::eqpImage.Byte(record(16) + val.offset), 99);
  EXPECT_EQ(stats::eqpImage.Byte(record(2) + val.offset), before[record(2) + val.offset]);

  stats::ReleaseEqp();
  EXPECT_FALSE(stats::EqpUnsaved());
}

}  // namespace
