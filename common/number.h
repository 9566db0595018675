// The number typed into an edit field: the leading decimal number of the
// first few characters of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace common {

// Reads at most the first max_chars characters of text: white space is
// skipped, one optional sign taken, then decimal digits up to the first other
// character. Text without digits gives 0.
constexpr std::int32_t ReadNumber(std::string_view text, std::size_t max_chars) {
  if (text.size() > max_chars) text = text.substr(0, max_chars);
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // only reachable with max_chars above 10
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace common
