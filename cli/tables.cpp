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
#include "common/printable.h"
#include "common/windows_1252.h"
#include "model/equipment/statistics.h"
#include "model/savegame/game.h"
#include "model/savegame/limits.h"
#include "model/savegame/unit_edits.h"
#include "model/savegame/unit_record.h"

namespace cli {
namespace {

namespace unit = savegame::unit;

std::string Quoted(std::string_view text) { return common::QuotedField(text); }

// ---- what the dialogs show ------------------------------------------------

std::string ClassText(std::uint8_t code) {
  const std::string_view name = equipment::ClassName(code);
  return name.empty() ? std::to_string(code) : std::string(name);
}

// The columns an equipment table may have.
constexpr auto kEquipmentImportColumns = [] {
  std::array<std::string_view, kEquipmentColumns.size() + 1> columns{};
  std::ranges::copy(kEquipmentColumns, columns.begin());
  columns.back() = "date";
  return columns;
}();

// The name of an equipment or transport number; empty without names or for
// a number that names no type.
std::string NameOf(const Names* names, std::uint16_t number) {
  return names == nullptr ? std::string() : std::string(names->NameOf(number));
}

std::string_view SideName(int side) { return side == 1 ? kSide1Name : kSide0Name; }

// The values the main window's fields show, in field order.
struct ValueColumn {
  std::string_view column;
  savegame::Value value;
};
constexpr std::array<ValueColumn, 8> kValueColumns{{
    {"experience", savegame::kExperience},
    {"strength", savegame::kStrength},
    {"fuel", savegame::kFuel},
    {"ammo", savegame::kAmmo},
    {"entrenchment", savegame::kEntrenchment},
    {"moves", savegame::kMoves},
    {"x", savegame::kX},
    {"y", savegame::kY},
}};

// The information dialog's check boxes, as columns.
struct FlagColumn {
  std::string_view column;
  bool unit::Flags::*flag;
};
constexpr std::array<FlagColumn, 3> kFlagColumns{{
    {"mounted", &unit::Flags::mounted},
    {"visible", &unit::Flags::visible},
    {"moved", &unit::Flags::moved},
}};

std::string FlagText(bool on) { return on ? "1" : "0"; }

// ---- reading a table ------------------------------------------------------

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A whole decimal number, white space around it and a fraction of zeros
// ("8.0", as pandas writes a column with an empty cell) allowed; nothing for
// other text. Numbers too large for 64 bits come back as the largest.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (const std::size_t point = text.find('.');
      point != std::string_view::npos && point + 1 < text.size() &&
      text.find_first_not_of('0', point + 1) == std::string_view::npos)
    text = text.substr(0, point);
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

// A decimal number with a fraction, such as "8.5".
bool IsFraction(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  return point != std::string_view::npos && AllDigits(text.substr(0, point)) &&
         AllDigits(text.substr(point + 1));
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
    // The index comes from the header and is used on the row as it is, so a row must hold a field
    // for that column. The pointer given back points into the table and lives only as long as it
    // does.
    const auto index = csv::FindColumn(table_, column);
    return index ? &row_.fields[*index] : nullptr;
  }

  // A problem, named by the column's header as the table writes it.
  void Fail(std::string_view column, const std::string& text) {
    const auto index = csv::FindColumn(table_, column);
    const std::string_view name = index ? csv::HeaderText(table_.header[*index]) : column;
    problems_.push_back({row_.line, std::string(name) + ": " + text});
  }

  // The column's number; nothing when the column is absent or the field is
  // no number (a problem then).
  std::optional<std::int64_t> Number(std::string_view column) {
    const std::string* field = Field(column);
    if (field == nullptr) return std::nullopt;
    const auto value = ParseNumber(*field);
    if (!value)
      Fail(column, Quoted(*field) + (IsFraction(*field) ? " is not a whole number" : " is not a number"));
    return value;
  }

  // The number when it lies in min..max; a problem otherwise.
  std::optional<std::int64_t> InRange(std::string_view column, std::int64_t value, std::int64_t min,
                                      std::int64_t max) {
    if (value >= min && value <= max) return value;
    // Shows the field's own text, not the value, so a number that ParseNumber clamped still
    // appears as it was typed. The column must be the one the value was read from; otherwise Field
    // could give null here.
    Fail(column, Trimmed(*Field(column)) + " is out of range " + RangeText(min, max));
    return std::nullopt;
  }

  // The number when the limit admits it; a problem otherwise.
  bool Within(std::string_view column, std::int64_t value, const savegame::Limit& limit) {
    if (limit.Admits(value)) return true;
    Fail(column, Trimmed(*Field(column)) + " is out of range " + RangeText(limit.min, limit.max));
    return false;
  }

  // A read-only column: when present, it must say what the file says. A
  // text cell is compared without its formula guard; an empty name is one
  // not given (a table exported without the equipment file has them).
  enum class Cell { Text, Name };
  void Compare(std::string_view column, const std::string& file_text, Cell cell = Cell::Text) {
    const std::string* field = Field(column);
    if (field == nullptr || (cell == Cell::Name && field->empty())) return;
    if (csv::Unguarded(*field) != file_text)
      Fail(column, Quoted(*field) + " is not the file's " + Quoted(file_text));
  }
  void CompareNumber(std::string_view column, std::int64_t file_value) {
    const std::string* field = Field(column);
    if (field != nullptr && ParseNumber(*field) != file_value)
      Fail(column, Quoted(*field) + " is not the file's " + Quoted(std::to_string(file_value)));
  }

 private:
  // These are references to the importer's table, row and list, so a Row must not outlive the loop
  // pass it was made for.
  const csv::Table& table_;
  const csv::Table::Row& row_;
  std::vector<Problem>& problems_;
};

// The table and the problems of its reading and its header: columns that
// are not among `known`, or a key column missing.
csv::Table ReadTable(std::string_view bytes, std::span<const std::string_view> known,
                     std::span<const std::string_view> keys, std::vector<Problem>& problems) {
  csv::ReadResult read = csv::Read(bytes, known);
  for (const csv::Error& error : read.errors) problems.push_back({error.line, error.text});
  const csv::Table& table = read.table;
  if (table.header.empty()) {
    if (read.ok()) problems.push_back({1, "no header row"});
    return std::move(read.table);
  }
  const auto is_known = [&](const std::string& name) {
    return std::ranges::any_of(known, [&](std::string_view k) { return csv::SameColumn(name, k); });
  };
  for (const std::string& name : table.header)
    if (!is_known(name))
      problems.push_back({table.header_line, "unknown column " + Quoted(name)});
  if (std::ranges::none_of(table.header, is_known))
    problems.push_back({table.header_line, "no column is known (read as " +
                                               std::string(csv::EncodingName(table.encoding)) +
                                               " with " + csv::SeparatorName(table.separator) +
                                               " between fields)"});
  for (std::string_view key : keys)
    if (!csv::FindColumn(table, key))
      problems.push_back({table.header_line, "no column " + Quoted(key)});
  return std::move(read.table);
}

// Only problems on the header's line stop an import early, because without sound columns the rows
// mean nothing. Read errors on other lines let the row checks run as well, so their messages come
// out together, though nothing is applied in the end. The importers count on this when they use a
// key column without a null test.
bool HeaderFine(const std::vector<Problem>& problems, const csv::Table& table) {
  return !table.header.empty() &&
         std::ranges::none_of(problems, [&](const Problem& p) { return p.line == table.header_line; });
}

// The result with the problems in the order of their lines, those of the
// file itself last.
ImportResult Finish(std::vector<Problem> problems, int changed) {
  // The sort is stable, so problems of one line stay in the order in which the checks found them.
  std::ranges::stable_sort(problems, [](const Problem& a, const Problem& b) {
    const auto key = [](int line) { return line == 0 ? std::numeric_limits<int>::max() : line; };
    return key(a.line) < key(b.line);
  });
  ImportResult result;
  result.problems = std::move(problems);
  result.changed = result.problems.empty() ? changed : 0;
  return result;
}

// Compares the stored bytes, not the fields of the row, so a row that only repeats the file's
// values does not count as changed. The record must lie whole inside both images, as subspan does
// not check it.
bool RecordChanged(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                   std::uint32_t pos, std::uint32_t size) {
  return !std::ranges::equal(before.subspan(pos, size), after.subspan(pos, size));
}

}  // namespace

std::string ExportEquipment(std::span<const std::uint8_t> image, csv::Dialect dialect) {
  std::string out(dialect.byte_order_mark ? "\xEF\xBB\xBF" : "");
  const std::vector<std::string> header(kEquipmentColumns.begin(), kEquipmentColumns.end());
  csv::AppendRow(out, header, dialect.separator);
  std::vector<std::string> fields;
  for (int i = 0; i < equipment::kTypes; ++i) {
    const std::uint32_t pos = equipment::RecordPos(i);
    if (!equipment::IsRecord(image, pos)) break;
    fields.clear();
    fields.push_back(std::to_string(i + 1));
    fields.push_back(csv::Guarded(common::Windows1252ToUtf8(equipment::NameAt(image, pos).view())));
    fields.push_back(ClassText(equipment::ClassAt(image, pos)));
    fields.push_back(std::to_string(image[pos + equipment::kMonthOffset]));
    fields.push_back(std::to_string(image[pos + equipment::kYearOffset]));
    for (const equipment::Statistic& stat : equipment::kStatistics)
      fields.push_back(std::to_string(image[pos + stat.offset]));
    fields.push_back(equipment::TargetText(image[pos + equipment::kTargetOffset]));
    csv::AppendRow(out, fields, dialect.separator);
  }
  return out;
}

std::string ExportUnits(std::span<const std::uint8_t> image, std::uint32_t offset,
                        const Names* names, csv::Dialect dialect) {
  std::string out(dialect.byte_order_mark ? "\xEF\xBB\xBF" : "");
  const std::vector<std::string> header(kUnitColumns.begin(), kUnitColumns.end());
  csv::AppendRow(out, header, dialect.separator);
  std::vector<std::string> fields;
  for (const int side : {1, 0}) {
    for (const savegame::Unit& u : savegame::Units(image, offset, side)) {
      const std::uint32_t pos = u.pos;
      const std::uint16_t equipment = unit::GetNumber(image, pos, unit::kEquipment);
      const std::uint16_t transport = unit::GetNumber(image, pos, unit::kTransport);
      fields.clear();
      fields.emplace_back(SideName(side));
      fields.push_back(std::to_string(u.slot));
      fields.push_back(csv::Guarded(common::Windows1252ToUtf8(u.name)));
      fields.push_back(std::to_string(equipment));
      fields.push_back(csv::Guarded(common::Windows1252ToUtf8(NameOf(names, equipment))));
      fields.push_back(std::to_string(transport));
      fields.push_back(csv::Guarded(common::Windows1252ToUtf8(NameOf(names, transport))));
      for (const ValueColumn& value : kValueColumns)
        fields.push_back(std::to_string(unit::GetValue(image, pos, value.value)));
      const unit::Flags flags = unit::GetFlags(image, pos);
      for (const FlagColumn& flag : kFlagColumns) fields.push_back(FlagText(flags.*flag.flag));
      fields.push_back(std::to_string(unit::Kills(image, pos)));
      csv::AppendRow(out, fields, dialect.separator);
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

// The month and year cells, either of which may be left out for the file's
// own: nothing to store when they say what the file says; else a date that
// the editor would store.
std::optional<equipment::Date> MonthYearCells(Row& row, std::span<const std::uint8_t> image,
                                              std::uint32_t pos) {
  const equipment::Date old{image[pos + equipment::kMonthOffset],
                            image[pos + equipment::kYearOffset]};
  equipment::Date date = old;
  bool numbers = true;
  for (const auto& [column, part] : {std::pair{"month", &date.month}, {"year", &date.year}}) {
    if (row.Field(column) == nullptr) continue;
    const auto value = row.Number(column);
    numbers = numbers && value.has_value();
    if (value) *part = *value;
  }
  if (!numbers || (date.month == old.month && date.year == old.year)) return std::nullopt;
  const auto fault = equipment::CheckDate(date);
  if (fault == equipment::DateFault::Month)
    row.Fail("month", std::to_string(date.month) + " is out of range " +
                          RangeText(equipment::kFirstMonth, equipment::kLastMonth));
  else if (fault == equipment::DateFault::Year)
    row.Fail("year", std::to_string(date.year) + " is out of range " +
                         RangeText(equipment::kFirstYear, equipment::kLastYear));
  return fault ? std::nullopt : std::optional(date);
}

}  // namespace

ImportResult ImportEquipment(common::Image& image, std::string_view csv_bytes) {
  std::vector<Problem> problems;
  constexpr std::array<std::string_view, 1> kKeys{"number"};
  const csv::Table table = ReadTable(csv_bytes, kEquipmentImportColumns, kKeys, problems);
  if (csv::FindColumn(table, "date") &&
      (csv::FindColumn(table, "month") || csv::FindColumn(table, "year")))
    problems.push_back({table.header_line, "date: not together with month and year"});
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

    row.Compare("name", common::Windows1252ToUtf8(equipment::NameAt(before, pos).view()),
                Row::Cell::Name);
    row.Compare("class", ClassText(equipment::ClassAt(before, pos)));
    row.Compare("tt", equipment::TargetText(before[pos + equipment::kTargetOffset]));

    if (const std::string* date = row.Field("date"))
      edit.date = DateCell(row, *date, before, pos);
    else if (row.Field("month") != nullptr || row.Field("year") != nullptr)
      edit.date = MonthYearCells(row, before, pos);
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

namespace {

using UnitKey = std::pair<int, int>;  // (side, slot)

std::string KeyText(const UnitKey& key) {
  return std::string(SideName(key.first)) + " " + std::to_string(key.second);
}

// A saved game's import: the units as the file held them, the rows read so
// far and the image the edits go to, through the model's rules.
class UnitImport {
 public:
  UnitImport(common::Image& image, std::uint32_t offset, const Names* names,
             std::vector<Problem>& problems)
      : image_(image),
        before_(image.Bytes().begin(), image.Bytes().end()),
        limits_(savegame::LimitsFor(before_)),  // X and Y relaxed by byte 196 as at Load
        names_(names),
        problems_(problems) {
    for (const int side : {1, 0})
      for (savegame::Unit& u : savegame::Units(before_, offset, side))
        units_.emplace(UnitKey(side, u.slot), std::move(u));
  }

  void Apply(Row& row);
  // Save's check of every unit's position, after the edits.
  void CheckPositions();
  bool Changed() const { return !std::ranges::equal(before_, image_.Bytes()); }
  int ChangedUnits() const;
  // What the file held, back in the image, when the import is refused.
  void Undo() { image_.Assign(before_); }

 private:
  const savegame::Unit* Find(Row& row);
  void CompareReadOnly(Row& row, const savegame::Unit& u);
  void ApplyValues(Row& row, std::uint32_t pos);
  void ApplyReplace(Row& row, std::uint32_t pos);
  std::uint16_t ApplyTransport(Row& row, std::uint32_t pos);
  void ApplyFlags(Row& row, std::uint32_t pos, std::uint16_t new_transport);

  common::Image& image_;
  const std::vector<std::uint8_t> before_;
  const savegame::Limits limits_;
  const Names* names_;
  std::vector<Problem>& problems_;
  std::map<UnitKey, savegame::Unit> units_;
  std::map<UnitKey, int> seen_;  // -> line
};

// The unit a row names, once: nothing (a problem) for a wrong side or slot,
// one named twice or an empty slot.
const savegame::Unit* UnitImport::Find(Row& row) {
  const std::string& side_text = *row.Field("side");
  const int side = side_text == kSide1Name ? 1 : side_text == kSide0Name ? 0 : -1;
  if (side < 0) {
    row.Fail("side", Quoted(side_text) + " is neither " + std::string(kSide1Name) + " nor " +
                         std::string(kSide0Name));
    return nullptr;
  }
  const auto slot = row.Number("slot");
  if (!slot || !row.InRange("slot", *slot, 0, savegame::kSlotsPerSide - 1)) return nullptr;
  const UnitKey key(side, static_cast<int>(*slot));
  const auto [where, fresh] = seen_.emplace(key, row.line());
  if (!fresh) {
    row.Fail("slot", KeyText(key) + " is also on line " + std::to_string(where->second));
    return nullptr;
  }
  const auto found = units_.find(key);
  if (found == units_.end()) {
    row.Fail("slot", KeyText(key) + " is empty in the file");
    return nullptr;
  }
  return &found->second;
}

void UnitImport::CompareReadOnly(Row& row, const savegame::Unit& u) {
  row.Compare("name", common::Windows1252ToUtf8(u.name), Row::Cell::Name);
  if (names_ != nullptr) {  // without names the file says nothing to compare with
    const auto name = [&](std::uint32_t at) {
      return common::Windows1252ToUtf8(NameOf(names_, unit::GetNumber(before_, u.pos, at)));
    };
    row.Compare("equipment_name", name(unit::kEquipment), Row::Cell::Name);
    row.Compare("transport_name", name(unit::kTransport), Row::Cell::Name);
  }
  row.CompareNumber("kills", unit::Kills(before_, u.pos));
}

// A value the file already holds is no edit; a new one must lie within the
// main window's limits.
void UnitImport::ApplyValues(Row& row, std::uint32_t pos) {
  for (const ValueColumn& field : kValueColumns) {
    const auto value = row.Number(field.column);
    if (value && *value != unit::GetValue(before_, pos, field.value) &&
        row.Within(field.column, *value, limits_[field.value]))
      unit::SetValue(image_, pos, field.value, static_cast<std::uint32_t>(*value));
  }
}

// Replace: the number and, with the catalogue, the name's type part.
void UnitImport::ApplyReplace(Row& row, std::uint32_t pos) {
  const auto value = row.Number("equipment");
  if (!value || *value == unit::GetNumber(before_, pos, unit::kEquipment) ||
      !row.InRange("equipment", *value, 1, equipment::kTypes))
    return;
  const auto number = static_cast<std::uint16_t>(*value);
  if (names_ == nullptr) {
    unit::Replace(image_, pos, number, std::nullopt);
    return;
  }
  const std::string type = NameOf(names_, number);
  if (type.empty())
    row.Fail("equipment", std::to_string(number) + " names no equipment type");
  else if (!unit::Replace(image_, pos, number, type))
    row.Fail("equipment",
             "the unit's name with " + Quoted(common::Windows1252ToUtf8(type)) + " does not fit");
}

// Change: the transport number alone; 0 is none. The transport after it.
std::uint16_t UnitImport::ApplyTransport(Row& row, std::uint32_t pos) {
  const std::uint16_t old = unit::GetNumber(before_, pos, unit::kTransport);
  const auto value = row.Number("transport");
  if (!value || *value == old || !row.InRange("transport", *value, 0, equipment::kTypes))
    return old;
  const auto number = static_cast<std::uint16_t>(*value);
  if (names_ != nullptr && number != 0 && NameOf(names_, number).empty()) {
    row.Fail("transport", std::to_string(number) + " names no equipment type");
    return old;
  }
  unit::SetTransport(image_, pos, number);
  return number;
}

// The information dialog's OK, when a flag changes. "Mounted" may change
// when the unit has a transport before the row's Change or after it.
void UnitImport::ApplyFlags(Row& row, std::uint32_t pos, std::uint16_t new_transport) {
  unit::Flags flags = unit::GetFlags(before_, pos);
  const unit::Flags old = flags;
  bool fine = true;
  for (const FlagColumn& column : kFlagColumns) {
    const auto value = row.Number(column.column);
    if (!value) {
      fine = fine && row.Field(column.column) == nullptr;
      continue;
    }
    if (!row.InRange(column.column, *value, 0, 1)) {
      fine = false;
      continue;
    }
    flags.*column.flag = *value == 1;
  }
  if (flags.mounted != old.mounted &&
      !unit::CanMount(unit::GetNumber(before_, pos, unit::kTransport)) &&
      !unit::CanMount(new_transport)) {
    row.Fail("mounted", "cannot change for a unit without a transport");
    fine = false;
  }
  if (fine && flags != old) unit::SetFlags(image_, pos, flags);
}

void UnitImport::Apply(Row& row) {
  const savegame::Unit* u = Find(row);
  if (u == nullptr) return;
  CompareReadOnly(row, *u);
  ApplyValues(row, u->pos);
  ApplyReplace(row, u->pos);
  ApplyFlags(row, u->pos, ApplyTransport(row, u->pos));
}

void UnitImport::CheckPositions() {
  if (!Changed()) return;
  const std::span<const std::uint8_t> after = image_.Bytes();
  for (const auto& [key, u] : units_) {
    const std::array<std::uint32_t, 1> position{u.pos};
    const auto out = savegame::CheckPositions(after, position, limits_);
    if (!out) continue;
    const bool is_x = out->value == savegame::kX;
    const std::string text = std::string(is_x ? "x" : "y") + ": " +
                             std::to_string(unit::GetValue(after, u.pos, out->value)) +
                             " is out of range " +
                             RangeText(limits_[out->value].min, limits_[out->value].max);
    const auto line = seen_.find(key);
    if (line != seen_.end())
      problems_.push_back({line->second, text});
    else
      problems_.push_back({0, KeyText(key) + ": " + text});
  }
}

int UnitImport::ChangedUnits() const {
  return static_cast<int>(std::ranges::count_if(seen_, [&](const auto& entry) {
    return RecordChanged(before_, image_.Bytes(), units_.at(entry.first).pos, unit::kSize);
  }));
}

}  // namespace

ImportResult ImportUnits(common::Image& image, std::uint32_t offset, std::string_view csv_bytes,
                         const Names* names) {
  std::vector<Problem> problems;
  constexpr std::array<std::string_view, 2> kKeys{"side", "slot"};
  const csv::Table table = ReadTable(csv_bytes, kUnitColumns, kKeys, problems);
  if (!HeaderFine(problems, table)) return Finish(std::move(problems), 0);
  UnitImport import(image, offset, names, problems);
  for (const csv::Table::Row& fields : table.rows) {
    Row row(table, fields, problems);
    import.Apply(row);
  }
  import.CheckPositions();
  if (!problems.empty()) {
    import.Undo();
    return Finish(std::move(problems), 0);
  }
  return Finish({}, import.ChangedUnits());
}

}  // namespace cli
