// A fast 64-bit digest of a file's bytes, the same on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace backups {

// A digest of a file's bytes: 64 bits, so that what is known of a file
// costs no second image in memory, and what a backup's name records. It
// tells a file another program rewrote or a disk damaged from ours, not a
// file made to collide.
class Digest {
 public:
  // Bytes in order, in pieces of any size.
  void Add(std::span<const std::uint8_t> bytes);
  std::uint64_t Value() const;

 private:
  std::uint64_t lanes_[4] = {0x9e3779b97f4a7c15u, 0xc2b2ae3d27d4eb4fu, 0x165667b19e3779f9u,
                             0x27d4eb2f165667c5u};
  std::uint8_t pending_[32] = {};  // bytes of an unfinished block
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;
};
std::uint64_t DigestOf(std::span<const std::uint8_t> bytes);

}  // namespace backups
