/*
 * Maps text between Windows-1252 bytes and Unicode one character at a time. The two
 * single-character functions hold the mapping, and the string functions loop over them and add
 * what UTF-16 or UTF-8 needs: surrogate pairs, or characters of several bytes. Going to Unicode
 * loses nothing; on the way back a character without a byte becomes '?'.
 */
#include "common/windows_1252.h"

#include <algorithm>
#include <array>

#include "common/utf8.h"

namespace common {
namespace {

// 0x80 to 0x9F; the rest of the bytes are their own Latin-1 code points.
constexpr std::array<char16_t, 32> kHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

char32_t FromWindows1252(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : static_cast<char32_t>(byte);
}

char ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The index found gives the byte: 0x0178 stands at 31, so it becomes 0x9F. The entries are
  // compared at full width, so a code point above 0xFFFF matches none of them.
  const auto it = std::ranges::find(kHigh, c);
  return it != kHigh.end() ? static_cast<char>(0x80 + (it - kHigh.begin())) : '?';
}

std::u16string Windows1252ToUtf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (unsigned char b : bytes) text.push_back(static_cast<char16_t>(FromWindows1252(b)));
  return text;
}

std::string Utf16ToWindows1252(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // One '?' for a character outside the basic plane, not one per half.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      bytes.push_back('?');
      ++i;
      continue;
    }
    // A surrogate without its partner comes here too and, having no table entry, gives '?'.
    bytes.push_back(ToWindows1252(text[i]));
  }
  return bytes;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  // Only a first guess: the euro sign, one byte here, takes three in UTF-8.
  text.reserve(bytes.size());
  for (unsigned char b : bytes) AppendUtf8(text, FromWindows1252(b));
  return text;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    if (!Utf8StartsWell(text)) {  // one '?' for each byte that is no character
      bytes.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    bytes.push_back(ToWindows1252(Utf8CodePoint(text)));
    text.remove_prefix(Utf8CharBytes(text));
  }
  return bytes;
}

}  // namespace common
