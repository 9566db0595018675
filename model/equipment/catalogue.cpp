#include "model/equipment/catalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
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

// The part of the file the catalogue uses: at most up to the last record.
std::optional<std::vector<std::uint8_t>> ReadRecords(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  const std::filesystem::path file = common::PathFromText(path);
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(kFileSize);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

std::string_view ClassName(int code) {
  if (code < 0 || code >= kClasses) return {};
  return kClassNames[static_cast<std::size_t>(code)];
}

int LoadEQP(std::string_view path) {
  const auto bytes = ReadRecords(path);
  if (!bytes) return 0;
  const std::size_t size = bytes->size();
  for (int i = 0; i < kTypes; ++i) {
    const std::size_t pos = RecordPos(i);
    const auto index = static_cast<std::size_t>(i);
    // A record cut short by the end of the file keeps what is there.
    const std::size_t field = pos < size ? std::min<std::size_t>(kNameSize, size - pos) : 0;
    const auto first = bytes->begin() + static_cast<std::ptrdiff_t>(std::min(pos, size));
    const auto last = std::find(first, first + static_cast<std::ptrdiff_t>(field), 0);
    // The slot keeps at most 19 characters, so a name without its zero byte is cut.
    eqpStr[index] = std::string(first, last);
    eqpClass[index] = pos + kClassOffset < size ? (*bytes)[pos + kClassOffset] : 0;
  }
  return 1;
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
