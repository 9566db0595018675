/*
 * Converts between the toolkit's 8-bit text and Qt's QString; the overloads taking a TextKind pass
 * game text to the Windows-1252 pair and file names to QFile.
 */
#include "toolkit/qt/text_codec.h"

#include <QFile>

#include "common/windows_1252.h"

namespace toolkit::qt {

QString ToUnicode(std::string_view bytes) {
  const std::u16string text = common::Windows1252ToUtf16(bytes);
  // The size is passed along, so a zero character inside the text does not end it.
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromUnicode(const QString& text) {
  return common::Utf16ToWindows1252(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size())));
}

QString ToUnicode(std::string_view bytes, TextKind kind) {
  if (kind == TextKind::Game) return ToUnicode(bytes);
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string FromUnicode(const QString& text, TextKind kind) {
  if (kind == TextKind::Game) return FromUnicode(text);
  return QFile::encodeName(text).toStdString();
}

}  // namespace toolkit::qt
