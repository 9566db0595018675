// Compares two byte buffers and, when they differ, says where first (not the
// whole of both, which for a saved game is tens of kilobytes).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

inline ::testing::AssertionResult SameBytes(std::span<const std::uint8_t> actual,
                                            std::span<const std::uint8_t> expected) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure()
           << "length " << actual.size() << ", expected " << expected.size();
  const auto [a, e] = std::ranges::mismatch(actual, expected);
  if (a == actual.end()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "byte " << (a - actual.begin()) << " is " << int(*a) << ", expected " << int(*e);
}
