#include "common/image.h"

#include <algorithm>
#include <utility>

#include "common/bytes.h"

namespace common {

std::uint8_t Image::Byte(std::uint64_t pos) const {
  return Fits(bytes_.size(), pos, 1) ? bytes_[pos] : 0;
}

std::uint16_t Image::Word(std::uint64_t pos) const { return Get16(bytes_, pos); }

bool Image::SetByte(std::uint64_t pos, std::uint8_t value) {
  return Write(pos, std::span<const std::uint8_t>(&value, 1));
}

bool Image::SetWord(std::uint64_t pos, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                 static_cast<std::uint8_t>(value >> 8)};
  return Write(pos, bytes);
}

bool Image::Write(std::uint64_t pos, std::span<const std::uint8_t> bytes) {
  if (!Fits(bytes_.size(), pos, bytes.size())) return false;
  const auto target = bytes_.begin() + static_cast<std::ptrdiff_t>(pos);
  if (std::equal(bytes.begin(), bytes.end(), target)) return true;  // nothing to record
  history_.Begin();
  history_.Record(bytes_, static_cast<std::uint32_t>(pos), bytes);
  std::copy(bytes.begin(), bytes.end(), target);
  history_.End(bytes_);
  return true;
}

void Image::Assign(std::vector<std::uint8_t> bytes) {
  bytes_ = std::move(bytes);
  history_.Clear();
}

void Image::Release() {
  std::vector<std::uint8_t>().swap(bytes_);
  history_.Clear();
}

bool Image::Restore(std::vector<std::uint8_t> bytes) {
  if (history_.StepOpen() || bytes.size() > UINT32_MAX) return false;
  history_.RecordWhole(bytes_, bytes);
  bytes_ = std::move(bytes);
  return true;
}

}  // namespace common
