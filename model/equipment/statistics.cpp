/*
 * Loads an equipment file and checks, formats and stores the values of its records. An edit runs
 * from typed text through ParseDate to StoreDate, which applies CheckDate, or straight to
 * StoreStatistic. Both stores test the position with IsRecord and the value's range before they
 * touch the image, and they narrow to a byte only after that.
 */
#include "model/equipment/statistics.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/file.h"

namespace equipment {

FileRead ReadEquipmentFile(const char* path, FileOpener open) {
  bool read_only = false;
  // Mode "r+b" neither creates nor empties a file, so trying it first is harmless when the file is
  // only to be browsed.
  std::FILE* file = open(path, "r+b");
  if (file == nullptr) {
    file = open(path, "rb");
    if (file == nullptr) return {{}, false, FileFailure::CannotOpen};
    read_only = true;
  }
  common::ReadResult read = common::ReadWhole(file, kMaxFileSize);
  std::fclose(file);
  if (read.failure)
    return {{}, false,
            *read.failure == common::ReadFailure::TooLarge ? FileFailure::TooLarge
                                                           : FileFailure::CannotOpen};
  return {std::move(read.bytes), read_only, std::nullopt};
}

bool IsRecord(std::span<const std::uint8_t> image, std::uint32_t pos) {
  // Comes before the subtraction, which is unsigned and would wrap for a position in the file's
  // first 52 bytes.
  if (pos < kFirstRecord) return false;
  const std::uint32_t from_first = pos - kFirstRecord;
  return from_first % kRecordSize == 0 && from_first / kRecordSize < kTypes &&
         common::Fits(image.size(), pos, kRecordSize);
}

std::optional<int> TypeOf(std::span<const common::ByteRange> ranges) {
  for (const common::ByteRange& range : ranges) {
    // A range that starts before the records counts from the first of them: pos 50 with size 5
    // gives index 0, while size 2 ends at 52 and is passed over, as an empty range is.
    const std::uint64_t from = std::max<std::uint64_t>(range.pos, kFirstRecord);
    if (from < std::uint64_t{range.pos} + range.size && from < kFileSize)
      return static_cast<int>((from - kFirstRecord) / kRecordSize);
  }
  return std::nullopt;
}

std::optional<Date> ParseDate(std::string_view text, NumberReader number) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto month = number(text.substr(0, slash));
  // A second '/' stays in the year's text, and the reader decides what "4/1" means. Ranges are
  // left to CheckDate.
  const auto year = number(text.substr(slash + 1));
  if (!month || !year) return std::nullopt;
  return Date{*month, *year};
}

std::optional<DateFault> CheckDate(const Date& date) {
  if (date.month < kFirstMonth || date.month > kLastMonth) return DateFault::Month;
  if (date.year < kFirstYear || date.year > kLastYear) return DateFault::Year;
  return std::nullopt;
}

// Does no record check: a byte past the end reads as 0, so a missing date shows as "0/0".
std::string DateText(std::span<const std::uint8_t> image, std::uint32_t pos) {
  const auto byte = [&](std::uint32_t offset) {
    const std::uint64_t at = std::uint64_t{pos} + offset;
    return at < image.size() ? image[at] : 0;
  };
  return std::to_string(byte(kMonthOffset)) + "/" + std::to_string(byte(kYearOffset));
}

bool StoreDate(common::Image& image, std::uint32_t pos, const Date& date) {
  if (!IsRecord(image.Bytes(), pos) || CheckDate(date)) return false;
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(date.month),
                                 static_cast<std::uint8_t>(date.year)};
  static_assert(kYearOffset == kMonthOffset + 1);
  return image.Write(pos + kMonthOffset, bytes);
}

bool StoreStatistic(common::Image& image, std::uint32_t pos, const Statistic& statistic,
                    std::int64_t value) {
  // The check sees the full 64-bit value; after the cast, 256 would pass as 0.
  if (!IsRecord(image.Bytes(), pos) || !IsValidStatistic(value)) return false;
  return image.SetByte(pos + statistic.offset, static_cast<std::uint8_t>(value));
}

std::string TargetText(std::uint8_t code) {
  switch (code) {
    case 0: return "Soft";
    case 1: return "Hard";
    case 2: return "Air";
    case 3: return "Naval";
    // Showing the number keeps two different codes apart in a list of changes.
    default: return std::to_string(code);
  }
}

}  // namespace equipment
