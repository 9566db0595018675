// The equipment file's frame and the catalogue read from it: the name and
// class code of each of the 424 equipment types, as a value its reader owns.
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

// The name of the record at `pos` of an equipment file's bytes: up to its
// zero byte within the field, at most 19 characters; a field cut short by
// the end keeps what is there.
NameText NameAt(std::span<const std::uint8_t> bytes, std::uint32_t pos);
// The class code of the record at `pos`; 0 when the file ends before it.
std::uint8_t ClassAt(std::span<const std::uint8_t> bytes, std::uint32_t pos);

// The catalogue index of an equipment or transport number (index + 1);
// nothing for 0 and for a number beyond the catalogue.
std::optional<std::size_t> CatalogueIndex(std::uint16_t number);

// Names and classes by catalogue index; empty names of class 0 until read.
struct Catalogue {
  std::array<NameText, kTypes> names;
  std::array<std::uint8_t, kTypes> classes{};

  // The name of an equipment or transport number; empty when it names no entry.
  std::string_view NameOf(std::uint16_t number) const;
  // The class of such a number; nothing when it names no entry.
  std::optional<std::uint8_t> ClassOf(std::uint16_t number) const;
  // The lowest catalogue index whose name equals `name` exactly.
  std::optional<int> Find(std::string_view name) const;
};

// The catalogue of an equipment file's bytes; a record cut short by the end
// keeps what is there, and the entries past the end stay empty.
Catalogue ReadCatalogue(std::span<const std::uint8_t> bytes);
// The catalogue of the file at path; nothing when it cannot be opened for
// reading (or is no file an equipment file could be).
std::optional<Catalogue> ReadCatalogueFile(std::string_view path);

}  // namespace equipment
