// The rules of editing a unit and a side's prestige, for the editor's dialogs
// and muro-cli alike: which bytes an edit writes and what it allows. The
// callers only turn a refusal into their own message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/image.h"
#include "model/savegame/limits.h"

namespace savegame::unit {

// The name up to its zero byte, never past the name field.
std::string Name(std::span<const std::uint8_t> image, std::uint32_t record);
// The two bytes read as signed numbers.
int Country(std::span<const std::uint8_t> image, std::uint32_t record);
int Kills(std::span<const std::uint8_t> image, std::uint32_t record);

// The flags the information dialog shows: a byte other than 0 is set.
struct Flags {
  bool mounted = false;
  bool visible = false;
  bool moved = false;
  bool operator==(const Flags&) const = default;
};
Flags GetFlags(std::span<const std::uint8_t> image, std::uint32_t record);
// Writes all five flag bytes, both copies of "visible" and of "has moved"
// included, as 0 or 1, so each pair ends up equal.
void SetFlags(common::Image& image, std::uint32_t record, Flags flags);
// "Mounted" changes only for a unit with a transport.
bool CanMount(std::uint16_t transport);

// Replace: the equipment number and, with the type's name, the rename: the
// name keeps what runs up to and including its first space, then the type's
// name and a zero byte; the bytes beyond it stay. The unit's name after it;
// nothing, with nothing written, when the name has no space or the new one
// does not fit the field.
std::optional<std::string> Replace(common::Image& image, std::uint32_t record,
                                   std::uint16_t number, std::optional<std::string_view> type);
// Change: the transport number alone; 0 is none.
void SetTransport(common::Image& image, std::uint32_t record, std::uint16_t number);

// The value a main-window field shows (not the prestige): experience from
// its two bytes, the others from their byte.
std::uint32_t GetValue(std::span<const std::uint8_t> image, std::uint32_t record, Value value);
// Stores a value the limits admitted; a byte takes its low 8 bits.
void SetValue(common::Image& image, std::uint32_t record, Value value, std::uint32_t number);

// The Max presets: a value's preset applies to every unit but an aircraft's
// entrenchment; "Set to unmoved" clears "has moved" alone, not its copy.
bool PresetApplies(Value value, bool aircraft);
void SetUnmoved(common::Image& image, std::uint32_t record);

}  // namespace savegame::unit

namespace savegame {

// Side `side`'s prestige word; 0 when the layout puts it outside the image.
std::uint16_t GetPrestige(std::span<const std::uint8_t> image, std::uint32_t offset, int side);
// False, with nothing written, when the word lies outside the image.
bool SetPrestige(common::Image& image, std::uint32_t offset, int side, std::uint16_t value);

}  // namespace savegame
