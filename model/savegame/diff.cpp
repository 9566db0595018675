/*
 * Compares two saved games value by value when their tables lie at the same positions, and
 * otherwise only counts the differing bytes. CompareGames settles that question first, because
 * everything after it reads both images at one shared set of positions. It then runs a
 * UnitComparison on each slot of both sides and compares the two prestige words, all of them
 * adding to one Builder. Each change names the bytes it explains, and the closing Finish groups
 * the differing bytes that no change has claimed.
 */
#include "model/savegame/diff.h"

#include <algorithm>

#include "common/bytes.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"

namespace savegame {
namespace {

using changes::Builder;
using changes::Change;
using changes::Kind;

// The name in a record's first 20 bytes, up to its zero byte.
std::string NameAt(std::span<const std::uint8_t> image, std::uint32_t record) {
  const auto field = image.subspan(record, unit::kNameSize);
  return {field.begin(), std::ranges::find(field, std::uint8_t{0})};
}

// Compares one slot of one side. It keeps references to the builder and the name function, so it
// must not outlive the CompareGames call that makes it. The record must lie inside both images, as
// Old and New index without a check.
class UnitComparison {
 public:
  UnitComparison(Builder& builder, std::string_view side, int slot, std::uint32_t record,
                 const NameOf& name_of)
      : b_(builder), record_(record), name_of_(name_of) {
    base_.where = side;
    base_.slot = slot;
    base_.record = record;
  }

  void Run() {
    // A slot counts as empty when the first byte of its name is zero.
    const bool was = b_.before()[record_] != 0, is = b_.after()[record_] != 0;
    if (!was && !is) return;  // an empty slot's bytes are other bytes
    const std::string old_name = NameAt(b_.before(), record_), new_name = NameAt(b_.after(), record_);
    base_.name = is ? new_name : old_name;
    // A unit that came or went is one change over the whole record. Comparing its fields with an
    // empty slot's leftover bytes would list differences that mean nothing.
    if (was != is) {
      Change change = base_;
      change.kind = is ? Kind::Added : Kind::Removed;
      if (b_.Differs(record_, unit::kSize)) b_.Add(change, {{record_, unit::kSize}});
      return;
    }
    if (old_name != new_name) {
      // Covers the longer name and its zero byte, but never more than the name field.
      const auto size = static_cast<std::uint32_t>(
          std::min<std::size_t>(unit::kNameSize, std::max(old_name.size(), new_name.size()) + 1));
      Add("name", old_name, new_name, {{record_, size}});
    }
    Signed("country", unit::kCountry);
    Number("equipment", unit::kEquipment, false);
    Number("transport", unit::kTransport, true);
    Byte("X-Coord", unit::kX);
    Byte("Y-Coord", unit::kY);
    Byte("Strength", unit::kStrength);
    Flag("visible", unit::kVisible, unit::kVisibleCopy);
    Byte("mounted", unit::kMounted);
    Byte("Fuel", unit::kFuel);
    Byte("Ammo", unit::kAmmo);
    Byte("Ent", unit::kEntrenchment);
    // Compared as one value built from the record, not byte by byte, so a change in either of its
    // two bytes gives a single line.
    const unsigned old_exp = unit::GetExperience(b_.before(), record_);
    const unsigned new_exp = unit::GetExperience(b_.after(), record_);
    if (old_exp != new_exp)
      Add("Experience", std::to_string(old_exp), std::to_string(new_exp),
          {{record_ + unit::kExperienceUnits, 2}});
    Byte("Move", unit::kMoves);
    Flag("has moved", unit::kHasMoved, unit::kHasMovedCopy);
    Signed("kills", unit::kKills);
  }

 private:
  std::uint8_t Old(std::uint32_t offset) const { return b_.before()[record_ + offset]; }
  std::uint8_t New(std::uint32_t offset) const { return b_.after()[record_ + offset]; }

  void Add(std::string_view field, std::string old_value, std::string new_value,
           std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
    Change change = base_;
    change.field = field;
    change.old_value = std::move(old_value);
    change.new_value = std::move(new_value);
    b_.Add(std::move(change), ranges);
  }

  void Byte(std::string_view field, std::uint32_t offset) {
    if (Old(offset) != New(offset))
      Add(field, std::to_string(Old(offset)), std::to_string(New(offset)), {{record_ + offset, 1}});
  }

  void Signed(std::string_view field, std::uint32_t offset) {
    // The byte is read as signed, so 255 is shown as -1.
    const auto value = [](std::uint8_t byte) { return std::to_string(static_cast<std::int8_t>(byte)); };
    if (Old(offset) != New(offset))
      Add(field, value(Old(offset)), value(New(offset)), {{record_ + offset, 1}});
  }

  // A flag and its second copy: one change when the copy follows the flag.
  void Flag(std::string_view field, std::uint32_t offset, std::uint32_t copy) {
    const bool flag = Old(offset) != New(offset), copied = Old(copy) != New(copy);
    // Both bytes must make the same step to share a line: 0 to 1 in each gives one change
    // explaining two bytes. If the flag goes 0 to 1 while its copy goes 1 to 0, each gets its own
    // line, the lower position first. If only one of them changes, only that one is listed.
    if (flag && copied && Old(copy) == Old(offset) && New(copy) == New(offset)) {
      Add(field, std::to_string(Old(offset)), std::to_string(New(offset)),
          {{record_ + offset, 1}, {record_ + copy, 1}});
      return;
    }
    if (copy < offset) Byte(std::string(field) + " copy", copy);
    Byte(field, offset);
    if (copy > offset) Byte(std::string(field) + " copy", copy);
  }

  // An equipment or transport number, by its name when both are known and
  // tell the two apart.
  void Number(std::string_view field, std::uint32_t offset, bool none_is_zero) {
    const std::uint16_t old_number = unit::GetNumber(b_.before(), record_, offset);
    const std::uint16_t new_number = unit::GetNumber(b_.after(), record_, offset);
    if (old_number == new_number) return;
    const auto shown = [&](std::uint16_t number) {
      if (none_is_zero && number == 0) return std::string("none");
      // CompareGames has an empty function as its default, and calling that would throw.
      return name_of_ ? name_of_(number) : std::string();
    };
    std::string old_text = shown(old_number), new_text = shown(new_number);
    // Both sides fall back to digits together, so a name never stands beside a bare number. Types
    // 17 and 230 of the same name are shown as 17 and 230, and a transport going from none to an
    // unknown 300 as 0 and 300.
    if (old_text.empty() || new_text.empty() || old_text == new_text) {
      old_text = std::to_string(old_number);
      new_text = std::to_string(new_number);
    }
    Add(field, std::move(old_text), std::move(new_text), {{record_ + offset, 2}});
  }

  Builder& b_;
  std::uint32_t record_;
  const NameOf& name_of_;
  Change base_;
};

}  // namespace

std::vector<Change> CompareGames(std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after, const NameOf& name_of) {
  const std::uint32_t before_offset = FindOffset(before), after_offset = FindOffset(after);
  // PrestigePos is the table base (size - offset) less a constant, so equal positions mean equal
  // bases, and the files' sizes may differ: size 5000 with offset 1200 and size 5010 with offset
  // 1210 both have base 3800. It gives UINT32_MAX when the base is too small, a value that the
  // LayoutFits tests keep from being used.
  const std::uint32_t prestige = PrestigePos(before, before_offset, 1);
  if (!LayoutFits(before, before_offset) || !LayoutFits(after, after_offset) ||
      prestige != PrestigePos(after, after_offset, 1)) {
    const std::uint64_t count = changes::DifferingBytes(before, after);
    // Identical images give an empty list even when they hold no valid layout.
    if (count == 0) return {};
    Change change;
    change.kind = Kind::Layout;
    change.count = count;
    return {change};
  }
  Builder builder(before, after);
  // Adding kPrestigeSide1 restores the base, and kTableStart counts back from there to the first
  // slot. LayoutFits has already shown that this cannot go below zero.
  const std::uint32_t table = prestige + kPrestigeSide1 - kTableStart;
  for (int slot = 0; slot < kSlotsPerSide; ++slot) {
    const std::uint32_t pair = table + static_cast<std::uint32_t>(slot) * kPairSize;
    // Each pair holds side 1's slot first and side 0's kSlotSize bytes later, so this order
    // follows the file.
    UnitComparison(builder, kSide1Caption, slot, pair, name_of).Run();
    UnitComparison(builder, kSide0Caption, slot, pair + kSlotSize, name_of).Run();
  }
  // Side 1's word lies before side 0's. Positions found in the older image serve for both, since
  // the bases are equal.
  for (const int side : {1, 0}) {
    const std::uint32_t pos = PrestigePos(before, before_offset, side);
    const std::uint16_t old_value = common::Get16(before, pos), new_value = common::Get16(after, pos);
    if (old_value == new_value) continue;
    Change change;
    change.where = side == 1 ? kSide1Caption : kSide0Caption;
    change.field = "prestige";
    change.old_value = std::to_string(old_value);
    change.new_value = std::to_string(new_value);
    // Prestige belongs to no unit, so the word's own position stands in for a record, and slot
    // stays -1.
    change.record = pos;
    builder.Add(std::move(change), {{pos, 2}});
  }
  return builder.Finish();
}

}  // namespace savegame
