/*
 * Compares two equipment files record by record and hands each differing field to a
 * changes::Builder, together with the bytes that the field explains. CompareEquipment walks the
 * types in file order and stops at the first record that one of the images does not hold whole.
 * Within a record it checks name, class, statistics and date in turn. Bytes that differ without
 * belonging to a reported field are left for Finish, which has to be the last call on the builder.
 */
#include "model/equipment/diff.h"

#include <algorithm>
#include <array>
#include <string>

#include "model/equipment/catalogue.h"
#include "model/equipment/statistics.h"

namespace equipment {
namespace {

using changes::Change;

// The statistics by their place in the record, with the labels the
// statistics editor gives them.
struct Field {
  std::string_view label;
  std::uint32_t offset;
};
constexpr std::array<Field, 15> kByOffset{{
    {"Sa", 21}, {"Ha", 22}, {"Aa", 23}, {"Na", 24}, {"Gd", 25}, {"Ad", 26}, {"Cd", 27},
    {"Tt", kTargetOffset}, {"Int", 31}, {"Rng", 32}, {"Spt", 33}, {"Mvt", 36}, {"Fuel", 37}, {"Amm", 38}, {"Val", 41},
}};
// Stops the build when an offset above is neither the target type's nor one in kStatistics; the
// labels are not compared.
static_assert(std::ranges::all_of(kByOffset, [](const Field& f) {
  return f.offset == kTargetOffset ||
         std::ranges::any_of(kStatistics, [&](const Statistic& s) { return s.offset == f.offset; });
}));

// The whole name field up to its zero byte: all 20 bytes of a name without one.
std::string FieldName(std::span<const std::uint8_t> image, std::uint32_t record) {
  const auto field = image.subspan(record, kNameSize);
  return {field.begin(), std::ranges::find(field, std::uint8_t{0})};
}

std::string ClassText(std::uint8_t code) {
  const std::string_view name = ClassName(code);
  return name.empty() ? std::to_string(code) : std::string(name);
}

}  // namespace

std::vector<Change> CompareEquipment(std::span<const std::uint8_t> before,
                                     std::span<const std::uint8_t> after) {
  changes::Builder builder(before, after);
  for (int index = 0; index < kTypes; ++index) {
    const std::uint32_t record = RecordPos(index);
    // Positions rise with the index, so once a record does not fit, no later one does either.
    if (!IsRecord(before, record) || !IsRecord(after, record)) break;
    if (!builder.Differs(record, kRecordSize)) continue;
    Change base;
    base.where = kTypeWhere;
    base.slot = index + 1;
    base.record = record;
    const std::string old_name = FieldName(before, record), new_name = FieldName(after, record);
    base.name = new_name.empty() ? old_name : new_name;
    const auto add = [&](std::string_view field, std::string old_value, std::string new_value,
                         std::uint32_t offset, std::uint32_t size) {
      Change change = base;
      change.field = field;
      change.old_value = std::move(old_value);
      change.new_value = std::move(new_value);
      builder.Add(std::move(change), {{record + offset, size}});
    };
    const auto old_byte = [&](std::uint32_t offset) { return before[record + offset]; };
    const auto new_byte = [&](std::uint32_t offset) { return after[record + offset]; };
    const auto differs = [&](std::uint32_t offset) { return old_byte(offset) != new_byte(offset); };

    // The change explains the longer name and its zero byte: "Tank" to "Tanker" covers max(4, 6) +
    // 1 = 7 bytes, and differences after them stay other bytes. The cap of 20 keeps a name without
    // a zero byte from claiming the class byte that follows the field.
    if (old_name != new_name)
      add("name", old_name, new_name, 0,
          static_cast<std::uint32_t>(std::min<std::size_t>(kNameSize, std::max(old_name.size(), new_name.size()) + 1)));
    if (differs(kClassOffset))
      add("class", ClassText(old_byte(kClassOffset)), ClassText(new_byte(kClassOffset)), kClassOffset, 1);
    for (const Field& f : kByOffset) {
      if (!differs(f.offset)) continue;
      const auto shown = [&](std::uint8_t byte) {
        return f.offset == kTargetOffset ? TargetText(byte) : std::to_string(byte);
      };
      add(f.label, shown(old_byte(f.offset)), shown(new_byte(f.offset)), f.offset, 1);
    }
    // Month and year make one change over two adjacent bytes, so 6/41 to 6/42 is reported at the
    // month's position although only the year differs.
    if (differs(kMonthOffset) || differs(kYearOffset)) {
      const auto date = [](std::uint8_t month, std::uint8_t year) {
        return std::to_string(month) + "/" + std::to_string(year);
      };
      add("Date", date(old_byte(kMonthOffset), old_byte(kYearOffset)),
          date(new_byte(kMonthOffset), new_byte(kYearOffset)), kMonthOffset, 2);
    }
  }
  return builder.Finish();
}

}  // namespace equipment
