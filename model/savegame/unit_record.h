// The 49-byte unit record, addressed by the image position of its first byte.
// Only the bytes named here are read or written; all others pass through.
#pragma once

#include <cstdint>
#include <span>

#include "common/image.h"

namespace savegame::unit {

inline constexpr std::uint32_t kName = 0;  // 20 bytes, zero-terminated; zero first byte: empty slot
inline constexpr std::uint32_t kNameSize = 20;
inline constexpr std::uint32_t kCountry = 20;     // signed
inline constexpr std::uint32_t kEquipment = 21;   // 16-bit, catalogue index + 1
inline constexpr std::uint32_t kTransport = 23;   // 16-bit, 0 = none
inline constexpr std::uint32_t kX = 27;
inline constexpr std::uint32_t kY = 29;
inline constexpr std::uint32_t kStrength = 31;    // 0: deleted
inline constexpr std::uint32_t kVisibleCopy = 32;
inline constexpr std::uint32_t kVisible = 33;
inline constexpr std::uint32_t kMounted = 34;
inline constexpr std::uint32_t kFuel = 35;
inline constexpr std::uint32_t kAmmo = 36;
inline constexpr std::uint32_t kEntrenchment = 37;
inline constexpr std::uint32_t kExperienceUnits = 39;
inline constexpr std::uint32_t kExperienceHundreds = 40;
inline constexpr std::uint32_t kMoves = 41;
inline constexpr std::uint32_t kHasMoved = 42;
inline constexpr std::uint32_t kHasMovedCopy = 44;
inline constexpr std::uint32_t kKills = 46;       // signed
inline constexpr std::uint32_t kSize = 49;

// True when the whole record lies inside the image: only such a record is
// shown or edited.
bool InImage(std::span<const std::uint8_t> image, std::uint32_t record);

// One byte of the record at `record`; 0 / nothing when outside the image.
// Readers take the image's bytes; writers the image, so every write goes
// through its one way in.
std::uint8_t GetByte(std::span<const std::uint8_t> image, std::uint32_t record, std::uint32_t offset);
void SetByte(common::Image& image, std::uint32_t record, std::uint32_t offset,
             std::uint8_t value);
// Experience: hundreds byte * 100 + units byte.
unsigned GetExperience(std::span<const std::uint8_t> image, std::uint32_t record);
void SetExperience(common::Image& image, std::uint32_t record, unsigned value);
// A 16-bit number (equipment or transport), low byte first.
std::uint16_t GetNumber(std::span<const std::uint8_t> image, std::uint32_t record,
                        std::uint32_t offset);
void SetNumber(common::Image& image, std::uint32_t record, std::uint32_t offset,
               std::uint16_t value);

}  // namespace savegame::unit
