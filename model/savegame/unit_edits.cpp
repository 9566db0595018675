/*
 * Reads and edits the fields of a unit record and a side's prestige word. Reads take the plain
 * bytes, while writes go through common::Image, and SetFlags and Replace hold a common::ImageStep
 * until they return. The caller supplies the record's image position. Inside the unit namespace
 * kStrength, kX and their like mean record offsets, so a Value is written with savegame:: in
 * front.
 */
#include "model/savegame/unit_edits.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/bytes.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"

namespace savegame::unit {
namespace {

// The record byte of each value (the units byte for experience); the names
// here are the record's offsets, not the values.
constexpr std::array<std::uint32_t, kValues> kValueBytes{
    kExperienceUnits, kStrength, kFuel, kAmmo, kEntrenchment, kMoves, kX, kY, 0};

std::uint8_t Bit(bool on) { return on ? 1 : 0; }

// The name Replace gives the record for `type`; nothing when it has no space,
// the new name does not fit or the field lies outside the image.
std::optional<std::string> RenamedFor(std::span<const std::uint8_t> image, std::uint32_t record,
                                      std::string_view type) {
  // The whole 20-byte field must lie inside the image before subspan may cut it out; the 64-bit
  // sum keeps a large record from wrapping round to a small position.
  if (!common::Fits(image.size(), std::uint64_t{record} + kName, kNameSize)) return std::nullopt;
  const auto name = image.subspan(record + kName, kNameSize);
  // A field without a zero byte ends after its 20th byte, and a space behind the terminator does
  // not count.
  const auto end = std::ranges::find(name, std::uint8_t{0});
  const auto space = std::find(name.begin(), end, std::uint8_t{' '});
  // For "Alpha Tank" the space is at 5 and prefix is 6, so a type of 13 characters still fits (6 +
  // 13 + 1 = 20) and one of 14 is refused.
  const std::size_t prefix = static_cast<std::size_t>(space - name.begin()) + 1;
  if (space == end || prefix + type.size() + 1 > name.size()) return std::nullopt;
  std::string renamed(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(prefix));
  renamed += type;
  return renamed;
}

}  // namespace

std::string Name(std::span<const std::uint8_t> image, std::uint32_t record) {
  std::string name;
  for (std::uint32_t i = 0; i < kNameSize; ++i) {
    const std::uint8_t byte = GetByte(image, record, kName + i);
    if (byte == 0) break;
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

int Country(std::span<const std::uint8_t> image, std::uint32_t record) {
  return static_cast<std::int8_t>(GetByte(image, record, kCountry));
}

int Kills(std::span<const std::uint8_t> image, std::uint32_t record) {
  return static_cast<std::int8_t>(GetByte(image, record, kKills));
}

// The copies are not consulted: a pair that disagrees reads as kVisible or kHasMoved says.
Flags GetFlags(std::span<const std::uint8_t> image, std::uint32_t record) {
  return {GetByte(image, record, kMounted) != 0, GetByte(image, record, kVisible) != 0,
          GetByte(image, record, kHasMoved) != 0};
}

void SetFlags(common::Image& image, std::uint32_t record, Flags flags) {
  const common::ImageStep step(image);
  SetByte(image, record, kMounted, Bit(flags.mounted));
  SetByte(image, record, kVisibleCopy, Bit(flags.visible));
  SetByte(image, record, kVisible, Bit(flags.visible));
  SetByte(image, record, kHasMovedCopy, Bit(flags.moved));
  SetByte(image, record, kHasMoved, Bit(flags.moved));
}

bool CanMount(std::uint16_t transport) { return transport != 0; }

std::optional<std::string> Replace(common::Image& image, std::uint32_t record,
                                   std::uint16_t number, std::optional<std::string_view> type) {
  std::optional<std::string> renamed = Name(image.Bytes(), record);
  if (type) renamed = RenamedFor(image.Bytes(), record, *type);
  // Leaving before the first write keeps a refused rename from changing the equipment number
  // alone.
  if (!renamed) return std::nullopt;
  const common::ImageStep step(image);
  if (type) {
    // The prefix stays; the type's name and its terminator follow it.
    std::vector<std::uint8_t> bytes(type->begin(), type->end());
    bytes.push_back(0);
    // The difference is the prefix length: "Alpha Gun" less "Gun" leaves 6, so writing starts just
    // after the space.
    image.Write(std::uint64_t{record} + kName + (renamed->size() - type->size()), bytes);
  }
  SetNumber(image, record, kEquipment, number);
  return renamed;
}

void SetTransport(common::Image& image, std::uint32_t record, std::uint16_t number) {
  SetNumber(image, record, kTransport, number);
}

std::uint32_t GetValue(std::span<const std::uint8_t> image, std::uint32_t record, Value value) {
  if (value == savegame::kExperience) return GetExperience(image, record);
  // kPrestige maps to 0 in the table, so asking for it here would return the first byte of the
  // name.
  return GetByte(image, record, kValueBytes[value]);
}

void SetValue(common::Image& image, std::uint32_t record, Value value, std::uint32_t number) {
  if (value == savegame::kExperience)
    SetExperience(image, record, number);
  else if (value != savegame::kPrestige)
    SetByte(image, record, kValueBytes[value], static_cast<std::uint8_t>(number & 0xFF));
}

bool PresetApplies(Value value, bool aircraft) {
  return !(aircraft && value == savegame::kEntrenchment);
}

void SetUnmoved(common::Image& image, std::uint32_t record) { SetByte(image, record, kHasMoved, 0); }

}  // namespace savegame::unit

namespace savegame {

std::uint16_t GetPrestige(std::span<const std::uint8_t> image, std::uint32_t offset, int side) {
  // A word that cannot be placed has the position UINT32_MAX, beyond the end of the image.
  return common::Get16(image, PrestigePos(image, offset, side));
}

bool SetPrestige(common::Image& image, std::uint32_t offset, int side, std::uint16_t value) {
  return image.SetWord(PrestigePos(image.Bytes(), offset, side), value);
}

}  // namespace savegame
