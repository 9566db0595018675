// Characters of UTF-8 text, as the program counts them in what names a file:
// one per code point of a well-formed sequence, and one per byte of anything
// else (a Linux name need not be UTF-8, and each of its bytes is then one).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// The length in bytes of the character at the start of text (1 when it
// starts no well-formed sequence); text must not be empty.
constexpr std::size_t Utf8CharBytes(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 1;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 1;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 1;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 1;
  return length;
}

// Whether text starts with a well-formed character (ASCII included); text
// must not be empty.
constexpr bool Utf8StartsWell(std::string_view text) {
  return static_cast<unsigned char>(text[0]) < 0x80 || Utf8CharBytes(text) > 1;
}

// The code point of the well-formed character at the start of text (see
// Utf8StartsWell).
constexpr char32_t Utf8CodePoint(std::string_view text) {
  const std::size_t length = Utf8CharBytes(text);
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length == 1) return lead;
  char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return c;
}

constexpr std::size_t Utf8Chars(std::string_view text) {
  std::size_t chars = 0;
  while (!text.empty()) {
    text.remove_prefix(Utf8CharBytes(text));
    ++chars;
  }
  return chars;
}

// The first max_chars characters of text, never part of one.
constexpr std::string_view Utf8Prefix(std::string_view text, std::size_t max_chars) {
  std::size_t bytes = 0;
  for (std::size_t chars = 0; chars < max_chars && bytes < text.size(); ++chars)
    bytes += Utf8CharBytes(text.substr(bytes));
  return text.substr(0, bytes);
}

// Appends the UTF-8 form of a code point (at most U+10FFFF).
inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace common
