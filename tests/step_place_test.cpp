// What an undo or redo reached, in the game's terms: each editing rule is one
// step, and the bytes it wrote back name the unit, the side's prestige or the
// equipment type to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/image.h"
#include "model/equipment/statistics.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_edits.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"

namespace {

using common::ByteRange;
using savegame::Place;

// Slots 0 and 159 of side 0 and slot 2 of side 1 are filled, and both sides get prestige. Slot 7
// of side 0 stays empty because a case below writes into it and still expects the slot to be
// named.
fixtures::SavedGame Game() {
  fixtures::SavedGame game;
  game.Prestige(1, 700).Prestige(0, 300);
  game.Unit(1, 2).Name("Arvok Rifles").Fuel(10).Experience(50);
  game.Unit(0, 0).Name("Belun Tank").HasMoved(1);
  game.Unit(0, 159).Name("Kavan Guard");
  return game;
}

TEST(StepPlace, EachEditIsOneStepAndItsUndoNamesTheUnitOrPrestige) {
  const fixtures::SavedGame game = Game();
  const std::uint32_t offset = game.layout().Offset();
  const std::uint32_t first_slot = game.SlotPos(1, 0);
  // The edits capture game, offset and first_slot by reference, so these locals must be declared
  // before the table and outlive it.
  const struct {
    const char* what;
    std::function<void(common::Image&)> edit;
    // Side, slot and byte position, in that order. A slot of -1 means the side's prestige, with
    // the position of the prestige value; nullopt means the step touched neither a unit nor
    // prestige.
    std::optional<Place> place;
  } cases[] = {
      {"a value of side 1",
       [&](common::Image& i) { savegame::unit::SetValue(i, game.SlotPos(1, 2), savegame::kFuel, 60); },
       Place{1, 2, game.SlotPos(1, 2)}},
      {"experience, two bytes",
       [&](common::Image& i) {
         savegame::unit::SetValue(i, game.SlotPos(1, 2), savegame::kExperience, 235);
       },
       Place{1, 2, game.SlotPos(1, 2)}},
      {"the five flag bytes of side 0",
       [&](common::Image& i) {
         savegame::unit::SetFlags(i, game.SlotPos(0, 0), {true, false, false});
       },
       Place{0, 0, game.SlotPos(0, 0)}},
      {"Replace with its rename, in the last pair",
       [&](common::Image& i) {
         // A failed ASSERT here returns from the lambda only, so the loop body still goes on to
         // its own checks.
         ASSERT_TRUE(savegame::unit::Replace(i, game.SlotPos(0, 159), 9, "Gorin Rifles"));
       },
       Place{0, 159, game.SlotPos(0, 159)}},
      {"side 1's prestige",
       [&](common::Image& i) { savegame::SetPrestige(i, offset, 1, 3000); },
       Place{1, -1, game.PrestigePos(1)}},
      {"side 0's prestige",
       [&](common::Image& i) { savegame::SetPrestige(i, offset, 0, 3000); },
       Place{0, -1, game.PrestigePos(0)}},
      {"bytes before the table, then an empty slot: the slot",
       [&](common::Image& i) {
         // Holds both writes together as one step; without it they would count as two and the
         // Steps() check would fail.
         const common::ImageStep step(i);
         // Inverting the byte guarantees a real change whatever value the fixture left there.
         i.SetByte(1000, static_cast<std::uint8_t>(~i.Byte(1000)));
         i.SetByte(game.SlotPos(0, 7) + 48, 0x55);
       },
       Place{0, 7, game.SlotPos(0, 7)}},
      {"a run from before the table into its first slot",
       [&](common::Image& i) {
         // Two of the four bytes fall before the table and two inside it, so the expected position
         // is the slot's start, not the start of the run.
         i.Write(first_slot - 2, std::vector<std::uint8_t>{1, 2, 3, 4});
       },
       Place{1, 0, first_slot}},
      {"bytes outside both",
       [&](common::Image& i) { i.SetByte(100, static_cast<std::uint8_t>(~i.Byte(100))); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh image for each case keeps the step count at this edit alone.
    common::Image image(game.Bytes());
    c.edit(image);
    ASSERT_EQ(image.history().Steps(), 1u);
    const common::StepResult undone = image.Undo();
    EXPECT_EQ(image.Bytes().size(), game.Bytes().size());
    EXPECT_TRUE(std::ranges::equal(image.Bytes(), game.Bytes()));
    EXPECT_EQ(savegame::PlaceOf(image.Bytes(), offset, undone.ranges), c.place);
    // Redo has to name the same place as undo, since both rewrite the same bytes.
    EXPECT_EQ(savegame::PlaceOf(image.Bytes(), offset, image.Redo().ranges), c.place);
  }
}

TEST(StepPlace, AGameWhoseTablesDoNotFitNamesNothing) {
  const std::vector<std::uint8_t> short_game(20000, 1);
  // The range covers the whole buffer, so an empty result comes from the game not fitting, not
  // from a step that missed the tables.
  const std::vector<ByteRange> ranges{{0, 20000}};
  EXPECT_EQ(savegame::PlaceOf(short_game, 0, ranges), std::nullopt);
}

TEST(StepPlace, TheFirstRecordAStepReachesNamesTheType) {
  using fixtures::EquipmentFile;
  const auto record = [](int index) { return static_cast<std::uint32_t>(EquipmentFile::RecordPos(index)); };
  const struct {
    const char* what;
    // Each range is a start and a length: {40, 13} covers bytes 40 to 52, and byte 52 is the first
    // after the header, so it already belongs to type 0.
    std::vector<ByteRange> ranges;
    std::optional<int> type;
  } cases[] = {
      {"the header", {{0, 52}}, std::nullopt},
      {"the first byte of the first record", {{record(0), 1}}, 0},
      {"the last byte of a record", {{record(1) - 1, 1}}, 0},
      {"a run from the header into a record", {{40, 13}}, 0},
      {"the header, then a later record", {{10, 2}, {record(7) + 41, 1}}, 7},
      {"the last record", {{record(423) + 49, 1}}, 423},
      {"beyond the last record", {{record(424), 8}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(equipment::TypeOf(c.ranges), c.type);
  }
  // Through a store and its undo.
  common::Image image(EquipmentFile().Bytes());
  // Writing to record 12 must make the undo's ranges alone yield 12; TypeOf takes no image bytes.
  ASSERT_TRUE(equipment::StoreDate(image, record(12), {4, 42}));
  EXPECT_EQ(equipment::TypeOf(image.Undo().ranges), 12);
}

}  // namespace
