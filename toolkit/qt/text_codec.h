// The toolkit keeps text as Windows-1252 bytes; Qt widgets hold Unicode.
// Every byte value has its own character, so bytes survive a round trip.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace toolkit::qt {

QString ToUnicode(std::string_view bytes);
// A character Windows-1252 cannot hold becomes '?'.
std::string FromUnicode(const QString& text);

}  // namespace toolkit::qt
