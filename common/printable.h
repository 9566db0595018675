// Text from a file or a file name made safe for a terminal line: a control
// character or a byte that is no UTF-8 never reaches the terminal as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/utf8.h"

namespace common {

// Error lines quote at most this many characters of a field.
inline constexpr std::size_t kQuotedChars = 60;

// The text with '\n' and '\t' as \n and \t and every other control
// character, and every byte that is no UTF-8, as \xNN. With a limit, at most
// that many characters of the text are kept, and "..." tells of the rest.
inline std::string Printable(std::string_view text, std::size_t max_chars = SIZE_MAX) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t chars = 0; !text.empty(); ++chars) {
    if (chars == max_chars) return shown + "...";
    const std::size_t length = Utf8CharBytes(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead == '\n') {
      shown += "\\n";
    } else if (lead == '\t') {
      shown += "\\t";
    } else if (lead < 0x20 || lead == 0x7f || (lead >= 0x80 && length == 1) ||
               (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)) {
      // C0, DEL, a stray byte; C1 controls (U+0080 to U+009F) as their two bytes.
      for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      }
    } else {
      shown.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return shown;
}

// A field quoted in an error line: 'text', cut to kQuotedChars.
inline std::string QuotedField(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(Printable(text, kQuotedChars)).push_back('\'');
  return quoted;
}

}  // namespace common
