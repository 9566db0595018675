// The equipment file's frame and the catalogue read from it once per run:
// the name and class code of each of the 424 equipment types.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/fixed_text.h"

namespace equipment {

inline constexpr int kTypes = 424;
inline constexpr std::uint32_t kFirstRecord = 52;  // bytes before it are not interpreted
inline constexpr std::uint32_t kRecordSize = 50;
inline constexpr std::uint32_t kNameSize = 20;      // name and its zero byte
inline constexpr std::uint32_t kClassOffset = 20;
inline constexpr std::uint32_t kFileSize = kFirstRecord + kTypes * kRecordSize;
// Far more than any equipment file holds; a longer file is not read.
inline constexpr std::size_t kMaxFileSize = 16u << 20;

// Image position of the record of catalogue index `index`.
constexpr std::uint32_t RecordPos(int index) {
  return kFirstRecord + static_cast<std::uint32_t>(index) * kRecordSize;
}

// Class codes with a meaning of their own.
inline constexpr int kClasses = 17;  // codes 0 to 16
inline constexpr int kFighter = 8, kTactBomber = 9, kLevelBomber = 10;
constexpr bool IsAirClass(int code) { return code >= kFighter && code <= kLevelBomber; }
// The class radio buttons' texts, "Infantry" for 0 to "Air transp" for 16.
std::string_view ClassName(int code);

using NameText = common::FixedText<kNameSize>;
extern std::array<NameText, kTypes> eqpStr;
extern std::array<std::uint8_t, kTypes> eqpClass;
// Nonzero when the catalogue is available; set by the start-up.
extern std::int16_t EQP;

// Reads names and classes from the file at path: 1 when it could be opened
// for reading, 0 when not (the catalogue then stays as it was).
int LoadEQP(std::string_view path);
// Reads names and classes from the bytes of an equipment file; a record
// cut short by the end keeps what is there.
void ReadCatalogue(std::span<const std::uint8_t> bytes);
// The catalogue index of an equipment or transport number (index + 1);
// nothing for 0 and for a number beyond the catalogue.
std::optional<std::size_t> CatalogueIndex(std::uint16_t number);
// The catalogue name of such a number; empty when it names no entry.
std::string_view TransportName(std::uint16_t number);
// The lowest catalogue index whose name equals `name` exactly.
std::optional<int> FindEqp(std::string_view name);
// Empties the catalogue (424 empty names of class 0), as before any load.
void ClearCatalogue();

}  // namespace equipment
