#include "toolkit/qt/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "toolkit/qt/text_codec.h"

namespace toolkit::qt {

// "MS Sans Serif" is not on Linux. Carlito has its base units at 8 points
// (6 by 13) and text widths close enough that the templates' texts fit;
// without it the style hint gives the system's sans-serif.
QFont DialogFont(std::string_view face, int points) {
  QFont font(face == "MS Sans Serif" ? QStringLiteral("Carlito") : ToUnicode(face), points);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

BaseUnits MeasureBaseUnits(std::string_view face, int points) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QFontMetrics metrics(DialogFont(face, points));
  return {(metrics.horizontalAdvance(letters) + 26) / 52, metrics.height()};
}

Rect DialogToPixels(const Rect& units, BaseUnits base) {
  auto across = [&](int du) { return (du * base.x + 2) / 4; };
  auto down = [&](int du) { return (du * base.y + 4) / 8; };
  return {across(units.x), down(units.y), across(units.w), down(units.h)};
}

}  // namespace toolkit::qt
