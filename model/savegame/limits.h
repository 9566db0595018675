// The limits of the values a unit's record and a side's prestige may take,
// and the position check that every listed unit must pass before a save.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace savegame {

struct Limit {
  std::uint32_t max;
  std::uint32_t min;
  // Signed, so that a negative number is never admitted.
  bool Admits(std::int64_t value) const { return value >= min && value <= max; }
};

// The values in the order the main window's fields show them.
enum Value : std::size_t { kExperience, kStrength, kFuel, kAmmo, kEntrenchment, kMoves, kX, kY, kPrestige };
inline constexpr std::size_t kValues = 9;
// The value of the k-th field from the experience field on (and of preset k).
constexpr Value FieldValue(int k) { return static_cast<Value>(k); }
using Limits = std::array<Limit, kValues>;

inline constexpr Limits kInitialLimits{{
    {599, 0},    // experience
    {255, 0},    // strength
    {255, 0},    // fuel
    {255, 0},    // ammunition
    {255, 0},    // entrenchment
    {254, 0},    // moves
    {254, 1},    // X
    {254, 1},    // Y
    {65535, 0},  // prestige
}};

// The X and Y maximum of a game: 255 when its byte 196, read as signed, is
// below 38, else 254.
std::uint32_t CoordinateMax(std::span<const std::uint8_t> image);
// kInitialLimits with X and Y relaxed for the game.
Limits LimitsFor(std::span<const std::uint8_t> image);

struct OutOfLimits {
  std::size_t index;  // into the positions checked
  Value value;        // kX or kY
};
// Checks the units at `positions`, last first, against the X and Y maxima;
// deleted units (strength 0) and positions outside the image pass. The
// first one out of limits, if any.
std::optional<OutOfLimits> CheckPositions(std::span<const std::uint8_t> image,
                                          std::span<const std::uint32_t> positions,
                                          const Limits& limits);

}  // namespace savegame
