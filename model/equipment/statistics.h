// The equipment file read whole (it is written back through the backup
// store, model/backups), and the statistics of each type's record: what the
// statistics editor shows and checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/equipment/catalogue.h"

namespace equipment {

// How the file is opened: common::OpenFile unless a test puts in its own,
// for instance one that refuses writing where permissions cannot (the tests
// may run as root).
using FileOpener = std::FILE* (*)(const char* path, const char* mode);

enum class FileFailure { CannotOpen, TooLarge };
struct FileRead {
  std::vector<std::uint8_t> image;  // empty on failure
  bool read_only = false;           // it opened for reading only
  std::optional<FileFailure> failure;
};
// Reads the whole file, for editing when it can be written, else for browsing.
FileRead ReadEquipmentFile(const char* path, FileOpener open);

// A statistic of one byte, 0 to 255, with its name and record offset.
struct Statistic {
  std::string_view name;  // the field's label without " :", lower case
  std::uint32_t offset;
};
// In the order the statistics editor checks and stores them.
inline constexpr std::array<Statistic, 14> kStatistics{{
    {"val", 41}, {"mvt", 36}, {"spt", 33}, {"fuel", 37}, {"amm", 38}, {"int", 31}, {"rng", 32},
    {"sa", 21},  {"ha", 22},  {"aa", 23},  {"na", 24},   {"gd", 25},  {"ad", 26},  {"cd", 27},
}};

// The date the type becomes available, and its target type (shown only).
inline constexpr std::uint32_t kMonthOffset = 46;
inline constexpr std::uint32_t kYearOffset = 47;
inline constexpr std::uint32_t kTargetOffset = 28;
inline constexpr int kFirstMonth = 1, kLastMonth = 12;
inline constexpr int kFirstYear = 30, kLastYear = 45;
constexpr bool IsValidDate(int month, int year) {
  return month >= kFirstMonth && month <= kLastMonth && year >= kFirstYear && year <= kLastYear;
}

// True when pos is the start of one of the 424 records and the whole record
// lies inside the image.
bool IsRecord(std::span<const std::uint8_t> image, std::uint32_t pos);
// "Soft", "Hard", "Air" or "Naval"; another code as its number.
std::string TargetText(std::uint8_t code);

}  // namespace equipment
