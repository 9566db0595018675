#include "cli/tables.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "cli/csv.h"
#include "common/bytes.h"
#include "common/windows_1252.h"
#include "model/equipment/statistics.h"
#include "model/savegame/game.h"
#include "model/savegame/limits.h"
#include "model/savegame/unit_record.h"

namespace cli {
namespace {

namespace unit = savegame::unit;

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// ---- what the dialogs show ------------------------------------------------

std::string ClassText(std::uint8_t code) {
  const std::string_view name = equipment::ClassName(code);
  return name.empty() ? std::to_string(code) : std::string(name);
}

// The name of an equipment or transport number; empty without names or for
// a number that names no type.
std::string NameOf(const Names* names, std::uint16_t number) {
  return names == nullptr ? std::string() : std::string(names->NameOf(number));
}

std::string_view SideName(int side) { return side == 1 ? kSide1Name : kSide0Name; }

// The bytes the main window's fields show, after experience, in field order.
struct ByteValue {
  std::string_view column;
  std::uint32_t offset;
  savegame::Value value;
};
constexpr std::array<ByteValue, 7> kByteValues{{
    {"strength", unit::kStrength, savegame::kStrength},
    {"fuel", unit::kFuel, savegame::kFuel},
    {"ammo", unit::kAmmo, savegame::kAmmo},
    {"entrenchment", unit::kEntrenchment, savegame::kEntrenchment},
    {"moves", unit::kMoves, savegame::kMoves},
    {"x", unit::kX, savegame::kX},
    {"y", unit::kY, savegame::kY},
}};

// The information dialog's check boxes: shown checked when the byte is not 0.
bool Flag(std::span<const std::uint8_t> image, std::uint32_t pos, std::uint32_t offset) {
  return unit::GetByte(image, pos, offset) != 0;
}
std::string FlagText(bool on) { return on ? "1" : "0"; }

// ---- reading a table ------------------------------------------------------

// A whole decimal number, white space around it allowed; nothing for other
// text. Numbers too large for 64 bits come back as the largest.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range)
    return text.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                               : std::numeric_limits<std::int64_t>::max();
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string RangeText(std::int64_t min, std::int64_t max) {
  return std::to_string(min) + "-" + std::to_string(max);
}

// One row of the table, with the problems it gives.
class Row {
 public:
  Row(const csv::Table& table, const csv::Table::Row& row, std::vector<Problem>& problems)
      : table_(table), row_(row), problems_(problems) {}

  int line() const { return row_.line; }

  // The field of that column; nothing when the table lacks the column.
  const std::string* Field(std::string_view column) const {
    const auto index = csv::FindColumn(table_, column);
    return index ? &row_.fields[*index] : nullptr;
  }

  void Fail(std::string_view column, const std::string& text) {
    problems_.push_back({row_.line, std::string(column) + ": " + text});
  }

  // The column's number; nothing when the column is absent or the field is
  // no number (a problem then).
  std::optional<std::int64_t> Number(std::string_view column) {
    const std::string* field = Field(column);
    if (field == nullptr) return std::nullopt;
    const auto value = ParseNumber(*field);
    if (!value) Fail(column, Quoted(*field) + " is not a number");
    return value;
  }

  // The number when it lies in min..max; a problem otherwise.
  std::optional<std::int64_t> InRange(std::string_view column, std::int64_t value, std::int64_t min,
                                      std::int64_t max) {
    if (value >= min && value <= max) return value;
    Fail(column, Trimmed(*Field(column)) + " is out of range " + RangeText(min, max));
    return std::nullopt;
  }

  // A read-only column: when present, it must say what the file says.
  void Compare(std::string_view column, const std::string& file_text) {
    const std::string* field = Field(column);
    if (field != nullptr && *field != file_text)
      Fail(column, Quoted(*field) + " is not the file's " + Quoted(file_text));
  }

 private:
  const csv::Table& table_;
  const csv::Table::Row& row_;
  std::vector<Problem>& problems_;
};

// The table and the problems of its reading and its header: columns that
// are not among `known`, or a key column missing.
csv::Table ReadTable(std::string_view bytes, std::span<const std::string_view> known,
                     std::span<const std::string_view> keys, std::vector<Problem>& problems) {
  csv::ReadResult read = csv::Read(bytes);
  for (const csv::Error& error : read.errors) problems.push_back({error.line, error.text});
  const csv::Table& table = read.table;
  if (table.header.empty()) {
    if (read.ok()) problems.push_back({1, "no header row"});
    return std::move(read.table);
  }
  for (const std::string& name : table.header)
    if (std::ranges::find(known, name) == known.end())
      problems.push_back({table.header_line, "unknown column " + Quoted(name)});
  for (std::string_view key : keys)
    if (!csv::FindColumn(table, key))
      problems.push_back({table.header_line, "no column " + Quoted(key)});
  return std::move(read.table);
}

bool HeaderFine(const std::vector<Problem>& problems, const csv::Table& table) {
  return !table.header.empty() &&
         std::ranges::none_of(problems, [&](const Problem& p) { return p.line == table.header_line; });
}

// The result with the problems in the order of their lines, those of the
// file itself last.
ImportResult Finish(std::vector<Problem> problems, int changed) {
  std::ranges::stable_sort(problems, [](const Problem& a, const Problem& b) {
    const auto key = [](int line) { return line == 0 ? std::numeric_limits<int>::max() : line; };
    return key(a.line) < key(b.line);
  });
  ImportResult result;
  result.problems = std::move(problems);
  result.changed = result.problems.empty() ? changed : 0;
  return result;
}

bool RecordChanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                   std::uint32_t pos, std::uint32_t size) {
  return !std::ranges::equal(before.subspan(pos, size), after.subspan(pos, size));
}

// Replace's rename: the name keeps what runs up to and including its first
// space, then the type's name; bytes beyond the new end stay. False when the
// name has no space or the new one does not fit the field.
bool RenameForType(std::span<std::uint8_t> image, std::uint32_t pos, std::string_view type) {
  if (!common::Fits(image.size(), std::uint64_t{pos} + unit::kName, unit::kNameSize)) return false;
  const auto name = image.subspan(pos + unit::kName, unit::kNameSize);
  const auto end = std::ranges::find(name, std::uint8_t{0});
  const auto space = std::find(name.begin(), end, std::uint8_t{' '});
  const std::size_t prefix = static_cast<std::size_t>(space - name.begin()) + 1;
  if (space == end || prefix + type.size() + 1 > name.size()) return false;
  std::ranges::copy(type, name.begin() + static_cast<std::ptrdiff_t>(prefix));
  name[prefix + type.size()] = 0;
  return true;
}

}  // namespace

std::string ExportEquipment(std::span<const std::uint8_t> image) {
  std::string out;
  const std::vector<std::string> header(kEquipmentColumns.begin(), kEquipmentColumns.end());
  csv::AppendRow(out, header);
  std::vector<std::string> fields;
  for (int i = 0; i < equipment::kTypes; ++i) {
    const std::uint32_t pos = equipment::RecordPos(i);
    if (!equipment::IsRecord(image, pos)) break;
    fields.clear();
    fields.push_back(std::to_string(i + 1));
    fields.push_back(common::Windows1252ToUtf8(equipment::NameAt(image, pos).view()));
    fields.push_back(ClassText(equipment::ClassAt(image, pos)));
    fields.push_back(equipment::DateText(image, pos));
    for (const equipment::Statistic& stat : equipment::kStatistics)
      fields.push_back(std::to_string(image[pos + stat.offset]));
    fields.push_back(equipment::TargetText(image[pos + equipment::kTargetOffset]));
    csv::AppendRow(out, fields);
  }
  return out;
}

std::string ExportUnits(std::span<const std::uint8_t> image, std::uint32_t offset,
                        const Names* names) {
  std::string out;
  const std::vector<std::string> header(kUnitColumns.begin(), kUnitColumns.end());
  csv::AppendRow(out, header);
  std::vector<std::string> fields;
  for (const int side : {1, 0}) {
    for (const savegame::Unit& u : savegame::Units(image, offset, side)) {
      const std::uint32_t pos = u.pos;
      const std::uint16_t equipment = unit::GetNumber(image, pos, unit::kEquipment);
      const std::uint16_t transport = unit::GetNumber(image, pos, unit::kTransport);
      fields.clear();
      fields.emplace_back(SideName(side));
      fields.push_back(std::to_string(u.slot));
      fields.push_back(common::Windows1252ToUtf8(u.name));
      fields.push_back(std::to_string(equipment));
      fields.push_back(common::Windows1252ToUtf8(NameOf(names, equipment)));
      fields.push_back(std::to_string(transport));
      fields.push_back(common::Windows1252ToUtf8(NameOf(names, transport)));
      fields.push_back(std::to_string(unit::GetExperience(image, pos)));
      for (const ByteValue& value : kByteValues)
        fields.push_back(std::to_string(unit::GetByte(image, pos, value.offset)));
      fields.push_back(FlagText(Flag(image, pos, unit::kMounted)));
      fields.push_back(FlagText(Flag(image, pos, unit::kVisible)));
      fields.push_back(FlagText(Flag(image, pos, unit::kHasMoved)));
      fields.push_back(
          std::to_string(static_cast<std::int8_t>(unit::GetByte(image, pos, unit::kKills))));
      csv::AppendRow(out, fields);
    }
  }
  return out;
}

namespace {

// An equipment row's checked values, stored once every row is fine.
struct TypeEdit {
  std::uint32_t pos = 0;
  std::optional<equipment::Date> date;
  std::vector<std::pair<const equipment::Statistic*, std::int64_t>> statistics;
};

// A date cell: nothing to store when it says what the file says, as the
// statistics editor shows it; else a date that the editor would store.
std::optional<equipment::Date> DateCell(Row& row, const std::string& cell,
                                        std::span<const std::uint8_t> image, std::uint32_t pos) {
  const auto date = equipment::ParseDate(cell, ParseNumber);
  if (!date) {
    row.Fail("date", Quoted(cell) + " is not month/year");
    return std::nullopt;
  }
  if (Trimmed(cell) == equipment::DateText(image, pos)) return std::nullopt;
  const auto fault = equipment::CheckDate(*date);
  if (fault == equipment::DateFault::Month)
    row.Fail("date", "month " + std::to_string(date->month) + " is out of range " +
                         RangeText(equipment::kFirstMonth, equipment::kLastMonth));
  else if (fault == equipment::DateFault::Year)
    row.Fail("date", "year " + std::to_string(date->year) + " is out of range " +
                         RangeText(equipment::kFirstYear, equipment::kLastYear));
  return fault ? std::nullopt : date;
}

}  // namespace

ImportResult ImportEquipment(common::Image& image, std::string_view csv_bytes) {
  std::vector<Problem> problems;
  constexpr std::array<std::string_view, 1> kKeys{"number"};
  const csv::Table table = ReadTable(csv_bytes, kEquipmentColumns, kKeys, problems);
  if (!HeaderFine(problems, table)) return Finish(std::move(problems), 0);

  const std::span<const std::uint8_t> before = image.Bytes();
  std::map<std::int64_t, int> seen;  // number -> line
  std::vector<TypeEdit> edits;
  for (const csv::Table::Row& fields : table.rows) {
    Row row(table, fields, problems);
    const auto number = row.Number("number");
    if (!number || !row.InRange("number", *number, 1, equipment::kTypes)) continue;
    const auto [where, fresh] = seen.emplace(*number, row.line());
    if (!fresh) {
      row.Fail("number", std::to_string(*number) + " is also on line " + std::to_string(where->second));
      continue;
    }
    const std::uint32_t pos = equipment::RecordPos(static_cast<int>(*number - 1));
    if (!equipment::IsRecord(before, pos)) {
      row.Fail("number", std::to_string(*number) + " is not in the file");
      continue;
    }
    TypeEdit& edit = edits.emplace_back();
    edit.pos = pos;

    row.Compare("name", common::Windows1252ToUtf8(equipment::NameAt(before, pos).view()));
    row.Compare("class", ClassText(equipment::ClassAt(before, pos)));
    row.Compare("tt", equipment::TargetText(before[pos + equipment::kTargetOffset]));

    if (const std::string* date = row.Field("date")) edit.date = DateCell(row, *date, before, pos);
    for (const equipment::Statistic& stat : equipment::kStatistics) {
      const auto value = row.Number(stat.name);
      if (value && row.InRange(stat.name, *value, equipment::kMinStatistic, equipment::kMaxStatistic))
        edit.statistics.emplace_back(&stat, *value);
    }
  }
  if (!problems.empty()) return Finish(std::move(problems), 0);
  // Every row is fine: now the stores, each counted when its record changed.
  int changed = 0;
  for (const TypeEdit& edit : edits) {
    const auto record = before.subspan(edit.pos, equipment::kRecordSize);
    const std::vector<std::uint8_t> old(record.begin(), record.end());
    if (edit.date) equipment::StoreDate(image, edit.pos, *edit.date);
    for (const auto& [stat, value] : edit.statistics)
      equipment::StoreStatistic(image, edit.pos, *stat, value);
    if (!std::ranges::equal(old, image.Bytes().subspan(edit.pos, equipment::kRecordSize))) ++changed;
  }
  return Finish({}, changed);
}

ImportResult ImportUnits(common::Image& image, std::uint32_t offset,
                         std::string_view csv_bytes, const Names* names) {
  std::vector<Problem> problems;
  constexpr std::array<std::string_view, 2> kKeys{"side", "slot"};
  const csv::Table table = ReadTable(csv_bytes, kUnitColumns, kKeys, problems);
  if (!HeaderFine(problems, table)) return Finish(std::move(problems), 0);

  const std::span<const std::uint8_t> before = image.Bytes();
  std::vector<std::uint8_t> work(before.begin(), before.end());
  // The main window's limits, X and Y relaxed by byte 196 as at Load.
  const savegame::Limits limits = savegame::LimitsFor(before);
  std::map<std::pair<int, int>, savegame::Unit> units;  // (side, slot)
  for (const int side : {1, 0})
    for (savegame::Unit& u : savegame::Units(before, offset, side))
      units.emplace(std::pair(side, u.slot), std::move(u));

  std::map<std::pair<int, int>, int> seen;  // (side, slot) -> line
  for (const csv::Table::Row& fields : table.rows) {
    Row row(table, fields, problems);
    const std::string& side_text = *row.Field("side");
    const int side = side_text == kSide1Name ? 1 : side_text == kSide0Name ? 0 : -1;
    if (side < 0) {
      row.Fail("side", Quoted(side_text) + " is neither " + std::string(kSide1Name) + " nor " +
                           std::string(kSide0Name));
      continue;
    }
    const auto slot = row.Number("slot");
    if (!slot || !row.InRange("slot", *slot, 0, savegame::kSlotsPerSide - 1)) continue;
    const std::pair key(side, static_cast<int>(*slot));
    const auto [where, fresh] = seen.emplace(key, row.line());
    if (!fresh) {
      row.Fail("slot", std::string(SideName(side)) + " " + std::to_string(*slot) +
                           " is also on line " + std::to_string(where->second));
      continue;
    }
    const auto found = units.find(key);
    if (found == units.end()) {
      row.Fail("slot", std::string(SideName(side)) + " " + std::to_string(*slot) +
                           " is empty in the file");
      continue;
    }
    const std::uint32_t pos = found->second.pos;
    const std::uint16_t old_equipment = unit::GetNumber(before, pos, unit::kEquipment);
    const std::uint16_t old_transport = unit::GetNumber(before, pos, unit::kTransport);

    row.Compare("name", common::Windows1252ToUtf8(found->second.name));
    if (names != nullptr) {  // without names the file says nothing to compare with
      row.Compare("equipment_name", common::Windows1252ToUtf8(NameOf(names, old_equipment)));
      row.Compare("transport_name", common::Windows1252ToUtf8(NameOf(names, old_transport)));
    }
    row.Compare("kills",
                std::to_string(static_cast<std::int8_t>(unit::GetByte(before, pos, unit::kKills))));

    // A value the file already holds is no edit; a new one must lie within
    // the main window's limits.
    if (const auto value = row.Number("experience");
        value && *value != unit::GetExperience(before, pos) &&
        row.InRange("experience", *value, limits[savegame::kExperience].min,
                    limits[savegame::kExperience].max))
      unit::SetExperience(work, pos, static_cast<unsigned>(*value));
    for (const ByteValue& field : kByteValues) {
      const auto value = row.Number(field.column);
      if (value && *value != unit::GetByte(before, pos, field.offset) &&
          row.InRange(field.column, *value, limits[field.value].min, limits[field.value].max))
        unit::SetByte(work, pos, field.offset, static_cast<std::uint8_t>(*value));
    }

    // Replace: the number and, with the catalogue, the name's type part.
    if (const auto value = row.Number("equipment");
        value && *value != old_equipment && row.InRange("equipment", *value, 1, equipment::kTypes)) {
      const auto number = static_cast<std::uint16_t>(*value);
      if (names != nullptr && NameOf(names, number).empty()) {
        row.Fail("equipment", std::to_string(number) + " names no equipment type");
      } else if (names != nullptr && !RenameForType(work, pos, NameOf(names, number))) {
        row.Fail("equipment", "the unit's name with " + Quoted(common::Windows1252ToUtf8(
                                                            NameOf(names, number))) +
                                  " does not fit");
      } else {
        unit::SetNumber(work, pos, unit::kEquipment, number);
      }
    }
    // Change: the transport number alone; 0 is none.
    std::uint16_t new_transport = old_transport;
    if (const auto value = row.Number("transport");
        value && *value != old_transport && row.InRange("transport", *value, 0, equipment::kTypes)) {
      const auto number = static_cast<std::uint16_t>(*value);
      if (names != nullptr && number != 0 && NameOf(names, number).empty()) {
        row.Fail("transport", std::to_string(number) + " names no equipment type");
      } else {
        unit::SetNumber(work, pos, unit::kTransport, number);
        new_transport = number;
      }
    }

    // The information dialog: OK writes all five flag bytes, copies too.
    struct FlagColumn {
      std::string_view column;
      std::uint32_t offset;
      bool state;
      bool given;
    };
    std::array<FlagColumn, 3> flags{{{"mounted", unit::kMounted, false, false},
                                     {"visible", unit::kVisible, false, false},
                                     {"moved", unit::kHasMoved, false, false}}};
    bool flags_changed = false;
    bool flags_fine = true;
    for (FlagColumn& flag : flags) {
      flag.state = Flag(before, pos, flag.offset);
      const auto value = row.Number(flag.column);
      if (!value) {
        flags_fine = flags_fine && row.Field(flag.column) == nullptr;
        continue;
      }
      if (!row.InRange(flag.column, *value, 0, 1)) {
        flags_fine = false;
        continue;
      }
      const bool on = *value == 1;
      if (on != flag.state) {
        flags_changed = true;
        flag.state = on;
        flag.given = true;
      }
    }
    // The dialog offers "Mounted" only to a unit with a transport.
    if (flags[0].given && old_transport == 0 && new_transport == 0) {
      row.Fail("mounted", "cannot change for a unit without a transport");
      flags_fine = false;
    }
    if (flags_changed && flags_fine) {
      const auto byte = [](bool on) { return static_cast<std::uint8_t>(on ? 1 : 0); };
      unit::SetByte(work, pos, unit::kMounted, byte(flags[0].state));
      unit::SetByte(work, pos, unit::kVisibleCopy, byte(flags[1].state));
      unit::SetByte(work, pos, unit::kVisible, byte(flags[1].state));
      unit::SetByte(work, pos, unit::kHasMovedCopy, byte(flags[2].state));
      unit::SetByte(work, pos, unit::kHasMoved, byte(flags[2].state));
    }
  }

  // Save's check of every unit's position, after the edit.
  if (!std::ranges::equal(before, work)) {
    for (const auto& [key, u] : units) {
      const std::array<std::uint32_t, 1> position{u.pos};
      const auto out = savegame::CheckPositions(work, position, limits);
      if (!out) continue;
      const bool is_x = out->value == savegame::kX;
      const std::string text =
          std::string(is_x ? "x" : "y") + ": " +
          std::to_string(unit::GetByte(work, u.pos, is_x ? unit::kX : unit::kY)) +
          " is out of range " + RangeText(limits[out->value].min, limits[out->value].max);
      const auto line = seen.find(key);
      if (line != seen.end())
        problems.push_back({line->second, text});
      else
        problems.push_back({0, std::string(SideName(key.first)) + " " + std::to_string(key.second) +
                                   ": " + text});
    }
  }
  if (!problems.empty()) return Finish(std::move(problems), 0);
  int changed = 0;
  for (const auto& [key, line] : seen)
    if (RecordChanged(before, work, units.at(key).pos, unit::kSize)) ++changed;
  image.Write(0, work);
  return Finish({}, changed);
}

}  // namespace cli
