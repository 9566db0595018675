// The toolkit keeps text as bytes of one of two kinds; the system's wide
// calls take UTF-16. The game's text is Windows-1252, every byte value with a
// character of its own, so its bytes survive a round trip. Text that names a
// file is UTF-8 inside the program, so that a path with any letters opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace toolkit::win32 {

// A character the kind cannot hold becomes '?' (Windows-1252) or the
// replacement character's bytes (UTF-8 from unpaired surrogates).
std::wstring ToWide(std::string_view bytes, TextKind kind);
std::string FromWide(std::wstring_view text, TextKind kind);
// A file's name or path as UTF-8, exactly; nothing when it has a lone
// surrogate, which no UTF-8 holds.
std::optional<std::string> ExactFileName(std::wstring_view text);

}  // namespace toolkit::win32
