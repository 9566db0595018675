/*
 * Converts between the toolkit's bytes and UTF-16, by the common Windows-1252 functions for game
 * text and by the system's UTF-8 calls for the rest, which run twice: once to measure, once to
 * fill.
 */
#include "toolkit/win32/text_codec.h"

#include "common/windows_1252.h"

#include "toolkit/win32/windows_api.h"

namespace toolkit::win32 {

std::wstring ToWide(std::string_view bytes, TextKind kind) {
  if (bytes.empty()) return {};
  if (kind == TextKind::Game) {
    const std::u16string text = common::Windows1252ToUtf16(bytes);
    return std::wstring(text.begin(), text.end());
  }
  const int size = static_cast<int>(bytes.size());
  // The length is passed, so the view needs no closing zero and n counts none: the two bytes of
  // "é" give n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), n);
  return text;
}

std::string FromWide(std::wstring_view text, TextKind kind) {
  if (text.empty()) return {};
  if (kind == TextKind::Game) {
    return common::Utf16ToWindows1252(std::u16string(text.begin(), text.end()));
  }
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::optional<std::string> ExactFileName(std::wstring_view text) {
  // Must come before the call, which returns 0 for a zero length too; an empty name would then
  // pass for an invalid one.
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  // With this flag a lone surrogate makes the measuring call return 0 instead of being replaced.
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, bytes.data(), n, nullptr,
                      nullptr);
  return bytes;
}

}  // namespace toolkit::win32
