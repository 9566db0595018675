#include "toolkit/qt/text_codec.h"

#include <array>
#include <unordered_map>

#include <QFile>
#include <QStringDecoder>

namespace toolkit::qt {
namespace {

struct CodePage {
  std::array<char16_t, 256> to_unicode{};
  std::unordered_map<char16_t, char> from_unicode;
};

// Built once from Qt's own converter. Should it be missing or not map every
// byte to a character of its own, Latin-1 keeps the bytes intact at least.
CodePage MakeCodePage() {
  CodePage page;
  QStringDecoder decoder("windows-1252");
  bool usable = decoder.isValid();
  if (usable) {
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    const QString text = decoder.decode(all);
    usable = !decoder.hasError() && text.size() == 256;
    for (int b = 0; usable && b < 256; ++b) {
      page.to_unicode[static_cast<std::size_t>(b)] = text[b].unicode();
      usable = page.from_unicode.emplace(text[b].unicode(), static_cast<char>(b)).second;
    }
  }
  if (!usable) {
    page.from_unicode.clear();
    for (int b = 0; b < 256; ++b) {
      page.to_unicode[static_cast<std::size_t>(b)] = static_cast<char16_t>(b);
      page.from_unicode.emplace(static_cast<char16_t>(b), static_cast<char>(b));
    }
  }
  return page;
}

const CodePage& Page() {
  static const CodePage page = MakeCodePage();
  return page;
}

}  // namespace

QString ToUnicode(std::string_view bytes) {
  const CodePage& page = Page();
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char b : bytes) text.append(QChar(page.to_unicode[b]));
  return text;
}

std::string FromUnicode(const QString& text) {
  const CodePage& page = Page();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    auto it = page.from_unicode.find(c.unicode());
    if (it != page.from_unicode.end()) {
      bytes.push_back(it->second);
      continue;
    }
    // One '?' for a character outside the basic plane, not one per half.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    bytes.push_back('?');
  }
  return bytes;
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
