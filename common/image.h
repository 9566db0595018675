// A whole file held in memory, and the one way its bytes are read and
// written. Every write, whatever its size, ends in Image::Write, so that a
// history of changes (undo, a list of changes) is kept in one place and no
// dialog or command has to know about it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace common {

class Image {
 public:
  Image() = default;
  explicit Image(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // The length; an image never holds more than 32-bit positions reach.
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  // The whole content, for readers that take a span, the save and a diff.
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // The byte at pos; 0 outside the image.
  std::uint8_t Byte(std::uint64_t pos) const;
  // The 16-bit number at pos, low byte first; 0 unless both bytes are inside.
  std::uint16_t Word(std::uint64_t pos) const;

  // Writes inside the image only: a write that would reach outside changes
  // nothing and returns false.
  bool SetByte(std::uint64_t pos, std::uint8_t value);
  bool SetWord(std::uint64_t pos, std::uint16_t value);
  bool Write(std::uint64_t pos, std::span<const std::uint8_t> bytes);

  // The whole content at once (a load or a restore), and its release.
  void Assign(std::vector<std::uint8_t> bytes);
  void Release();

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace common
