// The toolkit keeps text as bytes of one of two kinds; Qt widgets hold
// Unicode. The game's text is Windows-1252: every byte value has its own
// character, so its bytes survive a round trip. Text that names a file is in
// the file system's encoding, as Qt names files (UTF-8 on Linux).
#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "toolkit/toolkit.h"

namespace toolkit::qt {

// The game's text.
QString ToUnicode(std::string_view bytes);
// A character Windows-1252 cannot hold becomes '?'.
std::string FromUnicode(const QString& text);

// Either kind.
QString ToUnicode(std::string_view bytes, TextKind kind);
std::string FromUnicode(const QString& text, TextKind kind);

}  // namespace toolkit::qt
