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
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}

void Image::Assign(std::vector<std::uint8_t> bytes) { bytes_ = std::move(bytes); }

void Image::Release() { std::vector<std::uint8_t>().swap(bytes_); }

}  // namespace common
