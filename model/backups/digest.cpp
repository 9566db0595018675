/*
 * Digests bytes in 32-byte blocks, each spread as four 8-byte words over four lanes. Add keeps an
 * unfinished block for the next call, so the result does not depend on how the input was cut up;
 * Value folds lanes, length and leftover bytes into one number.
 */
#include "model/backups/digest.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace backups {
namespace {

// All five are odd, so multiplying by one modulo 2^64 loses no information. Changing any would no
// longer match digests already recorded.
constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87u;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fu;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9u;
constexpr std::uint64_t kPrime4 = 0x85ebca77c2b2ae63u;
constexpr std::uint64_t kPrime5 = 0x27d4eb2f165667c5u;

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t Word(const std::uint8_t* bytes) {
  // Low byte first on every system: backup names record the digest.
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, sizeof word);  // one load, where the loop below is eight
  } else {
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
  }
  return word;
}

}  // namespace

void Digest::Add(std::span<const std::uint8_t> bytes) {
  length_ += bytes.size();
  const auto block = [this](const std::uint8_t* at) {
    for (std::size_t i = 0; i < 4; ++i) lanes_[i] = Mix(lanes_[i], Word(at + 8 * i));
  };
  if (pending_size_ > 0) {
    // With 20 bytes pending and 20 more given, 12 complete the block and 8 are left over.
    const std::size_t take = std::min(bytes.size(), sizeof pending_ - pending_size_);
    std::ranges::copy(bytes.first(take), pending_ + pending_size_);
    pending_size_ += take;
    bytes = bytes.subspan(take);
    // Without this return the copy at the end would reset pending_size_ to 0 and lose the bytes
    // gathered so far.
    if (pending_size_ < sizeof pending_) return;
    block(pending_);
    pending_size_ = 0;
  }
  for (; bytes.size() >= sizeof pending_; bytes = bytes.subspan(sizeof pending_)) block(bytes.data());
  std::ranges::copy(bytes, pending_);  // an empty span may have no data at all
  pending_size_ = bytes.size();
}

// Changes no member, so more bytes can be added afterwards.
std::uint64_t Digest::Value() const {
  std::uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                    std::rotl(lanes_[3], 18);
  for (const std::uint64_t lane : lanes_) h = (h ^ Mix(0, lane)) * kPrime1 + kPrime4;
  h += length_;
  for (std::size_t i = 0; i < pending_size_; ++i) h = std::rotl(h ^ (pending_[i] * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  return h ^ (h >> 32);
}

std::uint64_t DigestOf(std::span<const std::uint8_t> bytes) {
  Digest digest;
  digest.Add(bytes);
  return digest.Value();
}

}  // namespace backups
