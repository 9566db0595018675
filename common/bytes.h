// Little-endian numbers in byte buffers, read and written through two small
// bounds-checked helpers so that no caller casts pointers into a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace common {

// True when the n bytes from pos lie inside a buffer of `size` bytes; written
// so that the check itself cannot wrap.
constexpr bool Fits(std::size_t size, std::uint64_t pos, std::uint64_t n) {
  return pos <= size && n <= size - pos;
}

// The 16-bit little-endian number at pos, or 0 when it lies outside.
inline std::uint16_t Get16(std::span<const std::uint8_t> bytes, std::uint64_t pos) {
  if (!Fits(bytes.size(), pos, 2)) return 0;
  return static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
}

// Writes value at pos, low byte first; does nothing when it lies outside.
inline void Put16(std::span<std::uint8_t> bytes, std::uint64_t pos, std::uint16_t value) {
  if (!Fits(bytes.size(), pos, 2)) return;
  bytes[pos] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[pos + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace common
