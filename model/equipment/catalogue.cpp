/*
 * Fills two global arrays that share one index, names and class codes, from the fixed-size records
 * of an equipment file, and answers lookups from them. LoadEQP reads the file into memory and
 * hands the bytes to ReadCatalogue, which overwrites every entry, so the lookups see what was read
 * last and find empty names before that. Equipment numbers are one higher than the index, and
 * CatalogueIndex converts them.
 */
#include "model/equipment/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/file.h"

namespace equipment {

std::array<NameText, kTypes> eqpStr;
std::array<std::uint8_t, kTypes> eqpClass{};
std::int16_t EQP = 1;

namespace {

constexpr std::array<std::string_view, kClasses> kClassNames{
    "Infantry",    "Tank",          "Recon",   "Anti-tank",    "Artillery",    "Anti-aircraft",
    "Air-defense", "Fortification", "Fighter", "Tact. Bomber", "Level bomber", "Submarine",
    "Destroyer",   "Capital ship",  "Carrier", "Land transp",  "Air transp",
};

}  // namespace

std::string_view ClassName(int code) {
  if (code < 0 || code >= kClasses) return {};
  return kClassNames[static_cast<std::size_t>(code)];
}

int LoadEQP(std::string_view path) {
  // A zero byte inside the path would end the C string early and open a different, shorter path.
  if (path.find('\0') != std::string_view::npos) return 0;
  std::FILE* file = common::OpenFile(std::string(path).c_str(), "rb");
  if (file == nullptr) return 0;
  // Only a file an equipment file could be is read: folders and devices are not.
  const common::ReadResult read = common::ReadWhole(file, kMaxFileSize);
  std::fclose(file);
  if (read.failure) return 0;
  ReadCatalogue(read.bytes);
  return 1;
}

void ReadCatalogue(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  for (int i = 0; i < kTypes; ++i) {
    const std::size_t pos = RecordPos(i);
    const auto index = static_cast<std::size_t>(i);
    // Index 423 starts at 52 + 423 * 50 = 21202, so in an image of 21210 bytes its name field
    // shrinks to 8 bytes. A record starting at or past the end gets 0 bytes and an empty name.
    const std::size_t field = pos < size ? std::min<std::size_t>(kNameSize, size - pos) : 0;
    // Clamped to the size, since an iterator beyond the end would be undefined even for an empty
    // range.
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(pos, size));
    const auto last = std::find(first, first + static_cast<std::ptrdiff_t>(field), 0);
    // The slot keeps at most 19 characters, so a name without its zero byte is cut.
    eqpStr[index] = std::string(first, last);
    eqpClass[index] = pos + kClassOffset < size ? bytes[pos + kClassOffset] : 0;
  }
}

std::optional<std::size_t> CatalogueIndex(std::uint16_t number) {
  if (number == 0 || number > kTypes) return std::nullopt;
  return number - 1u;
}

std::string_view TransportName(std::uint16_t number) {
  const auto index = CatalogueIndex(number);
  return index ? eqpStr[*index].view() : std::string_view();
}

std::optional<int> FindEqp(std::string_view name) {
  const auto found = std::ranges::find_if(eqpStr, [&](const NameText& n) { return n == name; });
  if (found == eqpStr.end()) return std::nullopt;
  return static_cast<int>(found - eqpStr.begin());
}

void ClearCatalogue() {
  for (NameText& name : eqpStr) name.clear();
  eqpClass.fill(0);
}

}  // namespace equipment
