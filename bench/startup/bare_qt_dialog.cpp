// The main window's controls as a bare Qt dialog, without the toolkit: the
// reference the program's start is measured against.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/editor/main_window.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  (void)editor::MainCaption("", 0);  // links the main window's template in
  const toolkit::Template* tmpl = toolkit::FindTemplate("EDITOR");
  if (tmpl == nullptr) return 1;
  QDialog dialog;
  dialog.setWindowTitle("Axis");
  dialog.setFont(QFont("Carlito", tmpl->points));
  // Dialog units at the font's usual base units (6 by 13 pixels).
  auto pixels = [](const toolkit::Rect& r) {
    return QRect(r.x * 6 / 4, r.y * 13 / 8, r.w * 6 / 4, r.h * 13 / 8);
  };
  dialog.setFixedSize(pixels(tmpl->rect).size());
  for (const toolkit::Control& control : tmpl->controls) {
    const QString text = QString::fromLatin1(control.text.data(), static_cast<int>(control.text.size()));
    QWidget* widget = nullptr;
    switch (control.kind) {
      case toolkit::Kind::PushButton:
      case toolkit::Kind::DefPushButton: widget = new QPushButton(text, &dialog); break;
      case toolkit::Kind::Edit: widget = new QLineEdit(text, &dialog); break;
      case toolkit::Kind::Static: widget = new QLabel(text, &dialog); break;
      case toolkit::Kind::ListBox: widget = new QListWidget(&dialog); break;
      case toolkit::Kind::GroupBox: widget = new QGroupBox(text, &dialog); break;
      case toolkit::Kind::CheckBox: widget = new QCheckBox(text, &dialog); break;
      case toolkit::Kind::RadioButton: widget = new QRadioButton(text, &dialog); break;
    }
    widget->setGeometry(pixels(control.rect));
  }
  dialog.show();
  return application.exec();
}
