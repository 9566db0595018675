// The tables of muro-cli: a saved game's units and the equipment file's
// types as CSV, and a CSV applied back to an image with the limits and the
// writes of the editor's dialogs. Nothing here opens a file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "common/image.h"
#include "model/equipment/catalogue.h"

namespace cli {

// The equipment types' names (Windows-1252) for a saved game's name columns
// and number checks.
using Names = equipment::Catalogue;

// The columns, in the order they are written. An import also takes the
// date as one "date" column of month/year, as earlier versions wrote it.
inline constexpr std::array<std::string_view, 20> kEquipmentColumns{
    "number", "name", "class", "month", "year", "val", "mvt", "spt", "fuel", "amm",
    "int",    "rng",  "sa",    "ha",    "aa",   "na",  "gd",  "ad",  "cd",   "tt"};
inline constexpr std::array<std::string_view, 19> kUnitColumns{
    "side",       "slot",   "name",  "equipment",    "equipment_name", "transport", "transport_name",
    "experience", "strength", "fuel", "ammo",         "entrenchment",   "moves",     "x",
    "y",          "mounted",  "visible", "moved",     "kills"};

// The names of the sides in the table: side 1 is shown first at start.
inline constexpr std::string_view kSide1Name = "allies";
inline constexpr std::string_view kSide0Name = "axis";

// One row per record the image holds whole. Text cells are guarded
// against formulas (csv::Guarded).
std::string ExportEquipment(std::span<const std::uint8_t> image, csv::Dialect dialect = {});
// One row per occupied slot, side 1 first. Without names the name columns
// are empty.
std::string ExportUnits(std::span<const std::uint8_t> image, std::uint32_t offset,
                        const Names* names, csv::Dialect dialect = {});

struct Problem {
  int line = 0;      // of the CSV; 0 for one found in the file itself
  std::string text;  // "fuel: 300 is out of range 0-255"
};
struct ImportResult {
  std::vector<Problem> problems;  // in the order of their lines
  int changed = 0;                // rows whose record bytes changed
  bool ok() const { return problems.empty(); }
};

// Apply a CSV's bytes to an image. On any problem the image is left as it
// was; otherwise it holds every change.
ImportResult ImportEquipment(common::Image& image, std::string_view csv);
// A saved game's table: every edit goes through the model's rules into the
// image; a refused import puts back what it held.
ImportResult ImportUnits(common::Image& image, std::uint32_t offset, std::string_view csv,
                         const Names* names);

}  // namespace cli
