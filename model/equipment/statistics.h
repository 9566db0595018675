// The equipment file read whole (it is written back through the backup
// store, model/backups), and the statistics of each type's record: what the
// statistics editor and muro-cli show, check and store.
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

#include "common/image.h"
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

// Statistics are single bytes, so any value from 0 to 255 is stored.
inline constexpr int kMinStatistic = 0, kMaxStatistic = 255;
constexpr bool IsValidStatistic(std::int64_t value) {
  return value >= kMinStatistic && value <= kMaxStatistic;
}

// The date the type becomes available, and its target type (shown only).
inline constexpr std::uint32_t kMonthOffset = 46;
inline constexpr std::uint32_t kYearOffset = 47;
inline constexpr std::uint32_t kTargetOffset = 28;
inline constexpr int kFirstMonth = 1, kLastMonth = 12;
inline constexpr int kFirstYear = 30, kLastYear = 45;

struct Date {
  std::int64_t month = 0;
  std::int64_t year = 0;
};
// How each side of a typed date is read as a number: the statistics editor
// takes a field's leading number, muro-cli only a whole one. Nothing for
// text that is no number.
using NumberReader = std::optional<std::int64_t> (*)(std::string_view text);
// A date written as month/year: the text before and after its first '/',
// each read by `number`; nothing without a '/' or when a side is no number.
std::optional<Date> ParseDate(std::string_view text, NumberReader number);
// Why a date cannot be stored; the month is checked first.
enum class DateFault { Month, Year };
std::optional<DateFault> CheckDate(const Date& date);

// True when pos is the start of one of the 424 records and the whole record
// lies inside the image.
bool IsRecord(std::span<const std::uint8_t> image, std::uint32_t pos);
// The catalogue index of the first record, in the file's order, that a byte
// of `ranges` (ascending, as an undo or redo gives them) lies in; nothing
// when none does.
std::optional<int> TypeOf(std::span<const common::ByteRange> ranges);
// "Soft", "Hard", "Air" or "Naval"; another code as its number.
std::string TargetText(std::uint8_t code);

// The date of the record at pos as it is shown and written, "6/41".
std::string DateText(std::span<const std::uint8_t> image, std::uint32_t pos);

// The stores of an edited record, each into a record that IsRecord finds:
// false, with nothing written, for another position or a value that the
// checks above refuse.
bool StoreDate(common::Image& image, std::uint32_t pos, const Date& date);
bool StoreStatistic(common::Image& image, std::uint32_t pos, const Statistic& statistic,
                    std::int64_t value);

}  // namespace equipment
