#include "toolkit/win32/text_codec.h"

#include <array>

#include "toolkit/win32/windows_api.h"

namespace toolkit::win32 {
namespace {

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep
// their own code points, as the system's converter gives them.
constexpr std::array<wchar_t, 32> kHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

wchar_t FromByte(unsigned char b) {
  return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<wchar_t>(b);
}

char ToByte(wchar_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

bool IsHigh(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

std::wstring ToWide(std::string_view bytes, TextKind kind) {
  if (bytes.empty()) return {};
  if (kind == TextKind::Game) {
    std::wstring text;
    text.reserve(bytes.size());
    for (unsigned char b : bytes) text.push_back(FromByte(b));
    return text;
  }
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), n);
  return text;
}

std::string FromWide(std::wstring_view text, TextKind kind) {
  if (text.empty()) return {};
  if (kind == TextKind::Game) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      // One '?' for a character outside the basic plane, not one per half.
      if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
        bytes.push_back('?');
        ++i;
        continue;
      }
      bytes.push_back(ToByte(text[i]));
    }
    return bytes;
  }
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::optional<std::string> ExactFileName(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, bytes.data(), n, nullptr,
                      nullptr);
  return bytes;
}

}  // namespace toolkit::win32
