// A saved game as one whole-file image. Everything in it is found from the
// first "Allied" marker: the offset counts back from the image's end to the
// marker's table base, and the unit table and prestige words lie at fixed
// distances below that base.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/history.h"

namespace savegame {

// Distances counted back from the table base (size - offset).
inline constexpr std::uint32_t kTableStart = 27957;  // first slot of side 1
inline constexpr std::uint32_t kTableEnd = 12277;    // first byte after the table
inline constexpr std::uint32_t kPrestigeSide1 = 7700;
inline constexpr std::uint32_t kPrestigeSide0 = 7698;
inline constexpr std::uint32_t kSlotSize = 49;
inline constexpr std::uint32_t kPairSize = 98;  // the slots of both sides alternate
inline constexpr int kSlotsPerSide = 160;
inline constexpr std::uint32_t kCoordinateLimitPos = 196;  // from the start of the image
inline constexpr std::uint32_t kAfterProgram = 122;  // marker to table base, "Program" present
inline constexpr std::uint32_t kWithoutProgram = 106;

enum class ReadFailure {
  PathTooLong,  // longer than the caller's limit
  CannotOpen,   // not for reading and writing
  CannotRead,
  TooLarge,
  NoMemory,
  Incomplete,
  TooShort,  // the table or the prestige words would lie outside it
};
struct ReadResult {
  std::vector<std::uint8_t> image;  // empty on failure
  std::uint32_t offset = 0;
  std::optional<ReadFailure> failure;
};
// Reads the file at path whole, opened for editing: a file that cannot be
// written is refused, as is one whose layout does not fit or whose path has
// more than max_path characters (common/utf8.h).
ReadResult ReadGame(std::string_view path, std::size_t max_path = SIZE_MAX);

// The offset from the image's first "Allied" marker; 0 without one.
std::uint32_t FindOffset(std::span<const std::uint8_t> image);
// True when "Program" occurs anywhere in the image.
bool HasProgramLine(std::span<const std::uint8_t> image);
// True when the unit table, both prestige words and byte 196 lie inside the image.
bool LayoutFits(std::span<const std::uint8_t> image, std::uint32_t offset);

// Image position of side `side`'s prestige word (low byte first), or
// UINT32_MAX, which no image reaches, when the layout puts it nowhere.
std::uint32_t PrestigePos(std::span<const std::uint8_t> image, std::uint32_t offset, int side);

struct Unit {
  int slot;           // in its side's table, 0 to 159
  std::uint32_t pos;  // image position of its record
  std::string name;   // the game's 8-bit text
};
// Side `side`'s occupied slots in table order, at most `limit` of them;
// none when the layout does not fit.
std::vector<Unit> Units(std::span<const std::uint8_t> image, std::uint32_t offset, int side,
                        std::size_t limit = kSlotsPerSide);

// A unit's slot or a side's prestige, as a step of the history reaches it.
struct Place {
  int side = 1;
  int slot = -1;            // in the side's table; -1 for the prestige word
  std::uint32_t pos = 0;    // image position of the record or of the word
  friend bool operator==(const Place&, const Place&) = default;
};
// The first unit record or prestige word, in the file's order, that a byte
// of `ranges` (ascending, as an undo or redo gives them) lies in, whether the
// slot holds a unit or not; nothing when none does or the layout does not fit.
std::optional<Place> PlaceOf(std::span<const std::uint8_t> image, std::uint32_t offset,
                             std::span<const common::ByteRange> ranges);

}  // namespace savegame
