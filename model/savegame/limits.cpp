/*
 * Derives one game's coordinate limits from a byte of its image and checks listed units against
 * limits the caller supplies, without writing to the image.
 */
#include "model/savegame/limits.h"

#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"

namespace savegame {
namespace {

// A relaxed maximum of 255 rather than 256: a byte cannot hold 256.
constexpr std::uint32_t kRelaxedCoordinateMax = 255;
constexpr std::int8_t kRelaxBelow = 38;

}  // namespace

std::uint32_t CoordinateMax(std::span<const std::uint8_t> image) {
  // The cast makes bytes 128 to 255 negative, so 200 reads as -56 and relaxes the maximum just as
  // 37 does.
  if (image.size() > kCoordinateLimitPos &&
      static_cast<std::int8_t>(image[kCoordinateLimitPos]) < kRelaxBelow)
    return kRelaxedCoordinateMax;
  return kInitialLimits[kX].max;
}

Limits LimitsFor(std::span<const std::uint8_t> image) {
  Limits limits = kInitialLimits;
  limits[kX].max = limits[kY].max = CoordinateMax(image);
  return limits;
}

std::optional<OutOfLimits> CheckPositions(std::span<const std::uint8_t> image,
                                          std::span<const std::uint32_t> positions,
                                          const Limits& limits) {
  for (std::size_t i = positions.size(); i-- > 0;) {
    const std::uint32_t pos = positions[i];
    if (!unit::InImage(image, pos) ||
        unit::GetByte(image, pos, unit::kStrength) == 0)
      continue;
    // unit::kX is the record offset 27; plain kX is the Value 6 that indexes limits.
    if (unit::GetByte(image, pos, unit::kX) > limits[kX].max) return OutOfLimits{i, kX};
    if (unit::GetByte(image, pos, unit::kY) > limits[kY].max) return OutOfLimits{i, kY};
  }
  return std::nullopt;
}

}  // namespace savegame
