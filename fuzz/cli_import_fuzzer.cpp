// Any bytes as a table for muro-cli's import, applied to the tests' saved
// game (with or without the equipment names) or equipment file: the first
// byte picks which, the rest is the CSV. The import gives problems and
// leaves the image as it was, or changes it within the bytes the dialogs
// write and counts the rows it changed; what it made exports and imports
// again without a change.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "cli/tables.h"
#include "common/image.h"
#include "fuzz/fuzz_support.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/game.h"
#include "tests/fixtures/modder_files.h"

namespace {

using fuzz::Bytes;
using fuzz::Require;

// The record bytes the editor's dialogs write: name, equipment, transport,
// the values and the flags with their copies.
std::set<std::uint32_t> UnitBytesWritten() {
  std::set<std::uint32_t> bytes;
  for (std::uint32_t i = 0; i < 20; ++i) bytes.insert(i);
  for (std::uint32_t i : {21, 22, 23, 24, 27, 29, 31, 32, 33, 34, 35, 36, 37, 39, 40, 41, 42, 44})
    bytes.insert(i);
  return bytes;
}

std::set<std::uint32_t> EquipmentBytesWritten() {
  return {21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 36, 37, 38, 41, 46, 47};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const Bytes game = fixtures::ModderGame().Bytes();
  static const Bytes equipment_file = fixtures::ModderEquipment().Bytes();
  static const cli::Names names = equipment::ReadCatalogue(equipment_file);
  static const std::uint32_t offset = savegame::FindOffset(game);
  const bool is_equipment = (data[0] & 1) != 0;
  const cli::Names* with_names = (data[0] & 2) != 0 ? &names : nullptr;
  const std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);

  const Bytes& original = is_equipment ? equipment_file : game;
  common::Image edited(original);
  const cli::ImportResult result = is_equipment
                                       ? cli::ImportEquipment(edited, csv)
                                       : cli::ImportUnits(edited, offset, csv, with_names);
  const Bytes image(edited.Bytes().begin(), edited.Bytes().end());
  if (!result.ok()) {
    Require(image == original, "an import with problems leaves the image as it was");
    Require(result.changed == 0, "an import with problems changes no row");
    for (const cli::Problem& problem : result.problems)
      Require(!problem.text.empty(), "a problem says what is wrong");
    return 0;
  }
  Require(image.size() == original.size(), "the image keeps its length");
  Require((result.changed == 0) == (image == original), "changed rows are counted");

  // Only the bytes the dialogs write may differ.
  std::vector<std::uint32_t> records;
  if (is_equipment) {
    for (int i = 0; i < 424; ++i) records.push_back(52 + static_cast<std::uint32_t>(i) * 50);
  } else {
    for (int side : {1, 0})
      for (const savegame::Unit& u : savegame::Units(original, offset, side)) records.push_back(u.pos);
  }
  const std::set<std::uint32_t> written = is_equipment ? EquipmentBytesWritten() : UnitBytesWritten();
  const std::uint32_t record_size = is_equipment ? 50 : 49;
  for (std::size_t pos = 0; pos < image.size(); ++pos) {
    if (image[pos] == original[pos]) continue;
    const auto record = std::ranges::find_if(records, [&](std::uint32_t start) {
      return pos >= start && pos < start + record_size;
    });
    Require(record != records.end() &&
                written.contains(static_cast<std::uint32_t>(pos - *record)),
            "only bytes the dialogs write change");
  }

  // What the import made is a file like any other: its own table changes nothing.
  const std::string table = is_equipment ? cli::ExportEquipment(image)
                                         : cli::ExportUnits(image, offset, with_names);
  common::Image again(image);
  const cli::ImportResult second = is_equipment
                                       ? cli::ImportEquipment(again, table)
                                       : cli::ImportUnits(again, offset, table, with_names);
  Require(second.ok() && second.changed == 0 && std::ranges::equal(again.Bytes(), image),
          "the table of the result imports without a change");
  return 0;
}
