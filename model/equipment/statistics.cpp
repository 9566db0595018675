/*
 * Reads an equipment file into memory, noting whether it could be opened for writing, and
 * interprets positions and target codes of its records.
 */
#include "model/equipment/statistics.h"

#include "common/bytes.h"
#include "common/file.h"

namespace equipment {

FileRead ReadEquipmentFile(const char* path, FileOpener open) {
  bool read_only = false;
  // This mode neither creates nor truncates the file, so asking for write access leaves its
  // contents alone.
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
  if (pos < kFirstRecord) return false;
  // Unsigned, so it needs the test above to keep it from wrapping. Position 102 gives 50, the
  // start of record 1; position 110 leaves a remainder of 8 and is refused.
  const std::uint32_t from_first = pos - kFirstRecord;
  return from_first % kRecordSize == 0 && from_first / kRecordSize < kTypes &&
         common::Fits(image.size(), pos, kRecordSize);
}

std::string TargetText(std::uint8_t code) {
  switch (code) {
    case 0: return "Soft";
    case 1: return "Hard";
    case 2: return "Air";
    case 3: return "Naval";
    default: return std::to_string(code);
  }
}

}  // namespace equipment
