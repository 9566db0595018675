// Every text of every dialog of the program fits its control in the font the
// Qt back end uses, measured on the real widgets with the style's metrics.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextLayout>

#include "app/location_dialogs.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/editor/info_dialog.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/transport_dialog.h"
#include "dialogs/options/options_dialog.h"
#include "dialogs/stats/stats_dialog.h"
#include "tests/support/qt_test_support.h"
#include "toolkit/qt/dialog_window.h"
#include "toolkit/qt/text_codec.h"

namespace {

using toolkit::Kind;

// The templates register themselves from the files of their procedures;
// naming the procedures links those files in.
[[maybe_unused]] constexpr std::array kProcedures{
    &app::NEWDLGPROC,          &app::UNABLEDLGPROC,  &editor::INFODLGPROC, &editor::MAINDLGPROC,
    &editor::TRANSDLGPROC,     &options::OPTDLGPROC, &stats::VIEWDLGPROC,
    &dialogs::CHANGESDLGPROC,
};
constexpr std::array<std::string_view, 9> kTemplates{
    "NEW", "UNABLE", "INFO", "EDITOR", "TRANSPORT", "OPTIONS", "STAT", "BACKUPS", "CHANGES"};

bool Ignore(toolkit::Dialog&, const toolkit::Message&) { return false; }

// The text a widget shows, whatever its kind.
QString ShownText(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) return group->title();
  return {};
}

// The pixels a control has for its text, and the pixels its text takes, on
// the widget the back end made for it.
struct Fit {
  int needed_w = 0, room_w = 0;
  int needed_h = 0, room_h = 0;
};

// A static's text as its label lays it out: lines broken at '\n' and wrapped
// at spaces within the width; a word wider than that sticks out.
struct Wrapped {
  int lines = 0;
  int widest = 0;
};

Wrapped Wrap(const QString& text, const QFont& font, int width) {
  QTextLayout layout(QString(text).replace(u'\n', QChar::LineSeparator), font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  Wrapped wrapped;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    ++wrapped.lines;
    wrapped.widest = std::max(wrapped.widest, static_cast<int>(std::ceil(line.naturalTextWidth())));
  }
  layout.endLayout();
  return wrapped;
}

Fit Measure(const toolkit::Control& control, QWidget& widget, const QString& text) {
  const QFontMetrics metrics = widget.fontMetrics();
  const QStyle& style = *widget.style();
  auto metric = [&](QStyle::PixelMetric m) { return style.pixelMetric(m, nullptr, &widget); };
  // One line of text is clipped where its glyphs pass the text's rectangle,
  // and a line takes the font's height, as in the base units.
  Fit fit{metrics.boundingRect(text).right() + 1, widget.width(), metrics.height(),
          widget.height()};
  switch (control.kind) {
    case Kind::CheckBox:
      fit.room_w -= metric(QStyle::PM_IndicatorWidth) + metric(QStyle::PM_CheckBoxLabelSpacing);
      break;
    case Kind::RadioButton:
      fit.room_w -= metric(QStyle::PM_ExclusiveIndicatorWidth) +
                    metric(QStyle::PM_RadioButtonLabelSpacing);
      break;
    case Kind::PushButton:
    case Kind::DefPushButton:
      fit.room_w -= 2 * metric(QStyle::PM_ButtonMargin);
      break;
    case Kind::Static: {
      const Wrapped wrapped = Wrap(text, widget.font(), widget.width());
      fit.needed_w = wrapped.widest;
      fit.needed_h = wrapped.lines * metrics.height() + (wrapped.lines - 1) * metrics.leading();
      break;
    }
    case Kind::GroupBox: {
      // The title stands on the frame where the style puts it.
      QStyleOptionGroupBox option;
      option.initFrom(&widget);
      option.text = text;
      option.textAlignment = static_cast<QGroupBox&>(widget).alignment();
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      option.lineWidth = 1;
      const QRect label =
          style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &widget);
      fit.needed_w = label.right() + 1;
      fit.needed_h = label.height();
      break;
    }
    case Kind::Edit:
    case Kind::ListBox:
      break;  // their text is put in at run time
  }
  return fit;
}

class TextFit : public qt_test::QtTest {};

TEST_F(TextFit, EveryTemplateTextFitsItsControlInTheDialogFont) {
  for (std::string_view name : kTemplates) {
    const toolkit::Template* tmpl = toolkit::FindTemplate(name);
    ASSERT_NE(tmpl, nullptr) << name << " is not registered";
    const toolkit::qt::BaseUnits base = toolkit::qt::MeasureBaseUnits(tmpl->font, tmpl->points);
    toolkit::qt::DialogWindow window(*tmpl, Ignore, 0, nullptr);
    EXPECT_EQ(window.font(), toolkit::qt::DialogFont(tmpl->font, tmpl->points));
    // Run at each of the desktops' scale factors (see the CMake list).
    if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
      EXPECT_DOUBLE_EQ(window.devicePixelRatio(), factor.toDouble());
    }

    for (const toolkit::Control& control : tmpl->controls) {
      const QString text = toolkit::qt::ToUnicode(control.text);
      SCOPED_TRACE(std::string(name) + " \"" + std::string(control.text) + "\"");
      if (control.kind == Kind::Edit || control.kind == Kind::ListBox) {
        EXPECT_TRUE(text.isEmpty()) << "a template text this test does not measure";
        continue;
      }
      // The widget at the control's rectangle that shows its text.
      const QRect rect = [&] {
        const toolkit::Rect px = toolkit::qt::DialogToPixels(control.rect, base);
        return QRect(px.x, px.y, px.w, px.h);
      }();
      QWidget* widget = nullptr;
      for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->geometry() == rect && ShownText(*child) == text) widget = child;
      ASSERT_NE(widget, nullptr) << "no widget at the control's rectangle";
      if (text.isEmpty()) continue;

      const Fit fit = Measure(control, *widget, text);
      EXPECT_LE(fit.needed_w, fit.room_w) << "too wide (pixels)";
      EXPECT_LE(fit.needed_h, fit.room_h) << "too high (pixels)";
    }
  }
}

}  // namespace
