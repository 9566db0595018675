// Dialog units on Qt: the dialog font and the pixels its base units make of
// a template's rectangles. This header includes no Qt header, so that tests
// can use it as they use the back end.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

class QFont;

namespace toolkit::qt {

// A font's dialog base units, in pixels: the average width of its letters
// and its height.
struct BaseUnits {
  int x = 0;
  int y = 0;
  friend bool operator==(const BaseUnits&, const BaseUnits&) = default;
};

// The font a dialog of that face and size is drawn in.
QFont DialogFont(std::string_view face, int points);

// The base units of the font a dialog uses for that face and size (a face the
// system lacks falls back to its sans-serif face). Needs a QApplication.
BaseUnits MeasureBaseUnits(std::string_view face, int points);

// A rectangle in dialog units converted to pixels with the given base units;
// each coordinate is rounded on its own, as the old dialog manager did.
Rect DialogToPixels(const Rect& units, BaseUnits base);

}  // namespace toolkit::qt
