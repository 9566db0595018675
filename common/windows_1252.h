// Windows-1252, the game's code page: every byte value has a character of
// its own, so text converted to Unicode and back keeps its bytes. The five
// bytes the code page leaves undefined keep their own code points, as the
// system's converters give them.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The character a byte stands for.
char32_t FromWindows1252(unsigned char byte);
// The byte of a character, or '?' for one the code page cannot hold.
char ToWindows1252(char32_t c);

// UTF-16, as Qt and the Windows wide calls hold text. A character outside
// the basic plane (a surrogate pair) becomes one '?'.
std::u16string Windows1252ToUtf16(std::string_view bytes);
std::string Utf16ToWindows1252(std::u16string_view text);

// UTF-8, for programs that print to a terminal. Bytes that are not UTF-8
// become '?' one each.
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace common
