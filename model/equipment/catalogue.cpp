/*
 * Turns the bytes of an equipment file into a Catalogue and answers lookups in it.
 * ReadCatalogueFile loads the file and hands its bytes to ReadCatalogue, which takes a name and a
 * class from each fixed-size record through NameAt and ClassAt. Those two check bounds themselves,
 * so a short or empty image gives blank entries instead of a failure. Lookups by number go through
 * CatalogueIndex, because numbers start at 1 and the arrays at 0.
 */
#include "model/equipment/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/file.h"

namespace equipment {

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

// Both pos and the field's length are clamped to the image: with 860 bytes, the record at 852 has
// 8 name bytes left, and a pos past the end searches an empty range.
NameText NameAt(std::span<const std::uint8_t> bytes, std::uint32_t pos) {
  const std::size_t size = bytes.size();
  const std::size_t field = pos < size ? std::min<std::size_t>(kNameSize, size - pos) : 0;
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(pos, size));
  const auto last = std::find(first, first + static_cast<std::ptrdiff_t>(field), 0);
  // The slot keeps at most 19 characters, so a name without its zero byte is cut.
  return NameText(std::string(first, last));
}

std::uint8_t ClassAt(std::span<const std::uint8_t> bytes, std::uint32_t pos) {
  // Added in 64 bits, so that a pos near the 32-bit limit cannot wrap round to a byte at the
  // start.
  const std::uint64_t at = std::uint64_t{pos} + kClassOffset;
  return at < bytes.size() ? bytes[at] : 0;
}

std::optional<std::size_t> CatalogueIndex(std::uint16_t number) {
  if (number == 0 || number > kTypes) return std::nullopt;
  return number - 1u;
}

std::string_view Catalogue::NameOf(std::uint16_t number) const {
  const auto index = CatalogueIndex(number);
  return index ? names[*index].view() : std::string_view();
}

std::optional<std::uint8_t> Catalogue::ClassOf(std::uint16_t number) const {
  const auto index = CatalogueIndex(number);
  if (!index) return std::nullopt;
  return classes[*index];
}

// The result is an index, one less than the number that NameOf and ClassOf take.
std::optional<int> Catalogue::Find(std::string_view name) const {
  const auto found = std::ranges::find_if(names, [&](const NameText& n) { return n == name; });
  if (found == names.end()) return std::nullopt;
  return static_cast<int>(found - names.begin());
}

Catalogue ReadCatalogue(std::span<const std::uint8_t> bytes) {
  Catalogue catalogue;
  for (int i = 0; i < kTypes; ++i) {
    const auto index = static_cast<std::size_t>(i);
    catalogue.names[index] = NameAt(bytes, RecordPos(i));
    catalogue.classes[index] = ClassAt(bytes, RecordPos(i));
  }
  return catalogue;
}

std::optional<Catalogue> ReadCatalogueFile(std::string_view path) {
  // c_str() would end at the zero byte and open another, shorter path.
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  std::FILE* file = common::OpenFile(std::string(path).c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // Only a file an equipment file could be is read: folders and devices are not.
  const common::ReadResult read = common::ReadWhole(file, kMaxFileSize);
  std::fclose(file);
  if (read.failure) return std::nullopt;
  return ReadCatalogue(read.bytes);
}

}  // namespace equipment
