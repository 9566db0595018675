/*
 * Maps a record position and a byte offset to an image position and reads or writes there. Single
 * bytes are bounds-checked here on reading, while 16-bit reads go to common::Get16 and writes to
 * common::Image.
 */
#include "model/savegame/unit_record.h"

#include "common/bytes.h"

namespace savegame::unit {
namespace {

// Image position of a record byte, in wider arithmetic so that the sum
// cannot wrap back into the image.
std::uint64_t At(std::uint32_t record, std::uint32_t offset) {
  return std::uint64_t{record} + offset;
}

}  // namespace

bool InImage(std::span<const std::uint8_t> image, std::uint32_t record) {
  return common::Fits(image.size(), record, kSize);
}

std::uint8_t GetByte(std::span<const std::uint8_t> image, std::uint32_t record,
                     std::uint32_t offset) {
  const std::uint64_t pos = At(record, offset);
  // Only the byte itself must fit: in an image of 100 bytes a record at 80 yields offset 19 but 0
  // from offset 20 on.
  return common::Fits(image.size(), pos, 1) ? image[pos] : 0;
}

void SetByte(common::Image& image, std::uint32_t record, std::uint32_t offset,
             std::uint8_t value) {
  image.SetByte(At(record, offset), value);
}

unsigned GetExperience(std::span<const std::uint8_t> image, std::uint32_t record) {
  return GetByte(image, record, kExperienceHundreds) * 100u +
         GetByte(image, record, kExperienceUnits);
}

void SetExperience(common::Image& image, std::uint32_t record, unsigned value) {
  const common::ImageStep step(image);
  // 599 is stored as 99 units and 5 hundreds. A record holding 4 hundreds and 150 units reads as
  // 550 and is written back as 5 and 50.
  SetByte(image, record, kExperienceUnits, static_cast<std::uint8_t>(value % 100));
  SetByte(image, record, kExperienceHundreds, static_cast<std::uint8_t>(value / 100));
}

std::uint16_t GetNumber(std::span<const std::uint8_t> image, std::uint32_t record,
                        std::uint32_t offset) {
  return common::Get16(image, At(record, offset));
}

void SetNumber(common::Image& image, std::uint32_t record, std::uint32_t offset,
               std::uint16_t value) {
  image.SetWord(At(record, offset), value);
}

}  // namespace savegame::unit
