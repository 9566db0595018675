#include "toolkit/qt/dialog_window.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>

#include "toolkit/qt/text_codec.h"

namespace toolkit::qt {
namespace {

BaseUnits UnitsOf(const QFontMetrics& metrics) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return {(metrics.horizontalAdvance(letters) + 26) / 52, metrics.height()};
}

QRect ToQRect(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

Qt::WindowFlags FrameFlags(const Template& tmpl) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (tmpl.frame & frame::kCaption) flags |= Qt::WindowTitleHint;
  if (tmpl.frame & frame::kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

int SelectedRow(const QListWidget* list) {
  const QModelIndexList rows = list->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// A radio button whose click checks it and clears the rest of its group
// through the dialog, never unchecks it, and leaves programmatic checks alone.
class AutoRadioButton : public QRadioButton {
 public:
  AutoRadioButton(const QString& text, QWidget* parent, std::function<void()> check)
      : QRadioButton(text, parent), check_(std::move(check)) {
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override { check_(); }

 private:
  std::function<void()> check_;
};

}  // namespace

// "MS Sans Serif" is not on Linux. Carlito has its base units at 8 points
// (6 by 13) and text widths close enough that the templates' texts fit;
// without it the style hint gives the system's sans-serif.
QFont DialogFont(std::string_view face, int points) {
  QFont font(face == "MS Sans Serif" ? QStringLiteral("Carlito") : ToUnicode(face), points);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

BaseUnits MeasureBaseUnits(std::string_view face, int points) {
  return UnitsOf(QFontMetrics(DialogFont(face, points)));
}

Rect DialogToPixels(const Rect& units, BaseUnits base) {
  auto across = [&](int du) { return (du * base.x + 2) / 4; };
  auto down = [&](int du) { return (du * base.y + 4) / 8; };
  return {across(units.x), down(units.y), across(units.w), down(units.h)};
}

// ---- Building -------------------------------------------------------------

DialogWindow::DialogWindow(const Template& tmpl, DialogProc proc, std::intptr_t param,
                           QWidget* parent)
    : QDialog(parent, FrameFlags(tmpl)), DialogCore(tmpl, proc, param) {
  setObjectName(ToUnicode(tmpl.name));
  setWindowTitle(ToUnicode(tmpl.caption));
  const QFont font = DialogFont(tmpl.font, tmpl.points);
  setFont(font);
  const BaseUnits base = UnitsOf(QFontMetrics(font));

  items_.reserve(tmpl.controls.size());
  for (const Control& control : tmpl.controls) {
    Item item;
    item.control = &control;
    items_.push_back(std::move(item));
  }
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i].widget = Create(i, base);
  // Some templates list a group box after the controls it frames; it must
  // not cover them, neither on screen nor for the mouse.
  for (const Item& item : items_)
    if (item.control->kind == Kind::GroupBox) item.widget->lower();

  // Placed like the old dialog manager: relative to the owner's client
  // area, or to the screen, and kept on the screen.
  const Rect px = DialogToPixels(tmpl.rect, base);
  setFixedSize(px.w, px.h);
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  QPoint origin = parent ? parent->geometry().topLeft() : area.topLeft();
  origin += QPoint(px.x, px.y);
  if (screen) {
    origin.setX(std::max(area.left(), std::min(origin.x(), area.right() + 1 - px.w)));
    origin.setY(std::max(area.top(), std::min(origin.y(), area.bottom() + 1 - px.h)));
  }
  setGeometry(QRect(origin, QSize(px.w, px.h)));
}

QWidget* DialogWindow::Create(std::size_t index, BaseUnits base) {
  Item& item = items_[index];
  const Control& control = *item.control;
  const QString text = ToUnicode(control.text, TextKindOf(control));
  const int id = control.id;
  QWidget* widget = nullptr;
  switch (control.kind) {
    case Kind::PushButton:
    case Kind::DefPushButton: {
      auto* button = new QPushButton(text, this);
      // Enter is handled by the dialog alone, so no button may claim it.
      button->setAutoDefault(false);
      button->setDefault(control.kind == Kind::DefPushButton);
      connect(button, &QPushButton::clicked, this, [this, id] { Deliver(Message::Command(id)); });
      widget = button;
      break;
    }
    case Kind::CheckBox: {
      auto* box = new QCheckBox(text, this);
      connect(box, &QCheckBox::clicked, this, [this, id] { Deliver(Message::Command(id)); });
      widget = box;
      break;
    }
    case Kind::RadioButton: {
      auto* radio = new AutoRadioButton(text, this, [this, index] { CheckRadioRun(index); });
      connect(radio, &QRadioButton::clicked, this, [this, id] { Deliver(Message::Command(id)); });
      widget = radio;
      break;
    }
    case Kind::Edit: {
      auto* edit = new QLineEdit(text, this);
      edit->setFrame(control.style & style::kBorder);
      edit->setReadOnly(control.style & style::kReadOnly);
      widget = edit;
      break;
    }
    case Kind::Static: {
      auto* label = new QLabel(text, this);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      widget = label;
      break;
    }
    case Kind::ListBox: {
      auto* list = new QListWidget(this);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setVerticalScrollBarPolicy((control.style & style::kVScroll) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setFrameShape((control.style & style::kBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
      list->setUniformItemSizes(true);
      connect(list, &QListWidget::itemSelectionChanged, this,
              [this, index] { OnListSelection(items_[index]); });
      connect(list, &QListWidget::pressed, this,
              [this, index](const QModelIndex& row) { OnListPressed(items_[index], row.row()); });
      list->viewport()->installEventFilter(this);
      if (control.style & style::kNotify)
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, id] { Deliver(Message::Command(id, Notify::DblClick)); });
      widget = list;
      break;
    }
    case Kind::GroupBox:
      widget = new QGroupBox(text, this);
      break;
  }
  if (control.kind != Kind::ListBox) item.text = control.text;

  if (id != kNoId) widget->setObjectName(QStringLiteral("id%1").arg(id));
  widget->setAccessibleName(text);
  if (control.kind == Kind::Static || control.kind == Kind::GroupBox)
    widget->setFocusPolicy(Qt::NoFocus);
  else
    widget->setFocusPolicy((control.style & style::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  widget->setGeometry(ToQRect(DialogToPixels(control.rect, base)));
  widget->installEventFilter(this);
  return widget;
}

// ---- Running ----------------------------------------------------------------

int DialogWindow::Run() {
  Deliver(Message::Init(Param()));
  if (ended()) return ended_with();
  if (focusWidget() == nullptr) {  // the procedure chose none
    // Items are in template order.
    auto widget_of = [&](const Control& control) {
      return items_[static_cast<std::size_t>(&control - Tmpl().controls.data())].widget;
    };
    const Control* first = OpeningFocus(Tmpl(), [&](const Control& control) {
      return widget_of(control)->isEnabled() && widget_of(control)->focusPolicy() != Qt::NoFocus;
    });
    if (first != nullptr) widget_of(*first)->setFocus(Qt::OtherFocusReason);
  }
  return ResultOr(exec());
}

// From the event loop.
bool DialogWindow::SchedulePosted() {
  QMetaObject::invokeMethod(this, [this] { OnPostedDue(); }, Qt::QueuedConnection);
  return true;
}

void DialogWindow::CloseWindow(int result) {
  if (isVisible()) done(result);
}

void DialogWindow::reject() { Deliver(Message::Command(kIdCancel)); }

void DialogWindow::closeEvent(QCloseEvent* event) {
  if (!ended()) DeliverWhenFree(Message::Command(kIdCancel));
  if (ended())
    event->accept();
  else
    event->ignore();  // the procedure ignored it: the window stays
}

// ---- Keys -------------------------------------------------------------------

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
    for (Item& item : items_) {
      if (item.control->kind != Kind::ListBox) continue;
      auto* list = static_cast<QListWidget*>(item.widget);
      if (watched != list && watched != list->viewport()) continue;
      item.refused = -1;  // the user acts anew
      if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int row = list->indexAt(press->position().toPoint()).row();
        item.pressed_on_selection =
            press->button() == Qt::LeftButton && row >= 0 && row == item.selection;
      }
      break;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    for (const Item& item : items_)
      if (item.widget == watched) {
        if (HandleKey(*static_cast<QKeyEvent*>(event), &item)) return true;
        break;
      }
  }
  return QDialog::eventFilter(watched, event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(*event, nullptr)) QDialog::keyPressEvent(event);
}

// Held modifiers change nothing: Ctrl+Enter is Enter, as on Windows.
bool DialogWindow::HandleKey(const QKeyEvent& event, const Item* from) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PressEnter(from);
      return true;
    case Qt::Key_Escape:
      Deliver(Message::Command(kIdCancel));
      return true;
    default:
      return false;
  }
}

// Enter presses the push button that has the focus, else the default push
// button; with neither it does nothing.
void DialogWindow::PressEnter(const Item* from) {
  const Item* target = (from != nullptr && IsPushButton(*from->control)) ? from : nullptr;
  for (const Item& item : items_) {
    if (target != nullptr) break;
    if (item.control->kind == Kind::DefPushButton) target = &item;
  }
  if (target != nullptr) static_cast<QAbstractButton*>(target->widget)->click();  // not if disabled
}

// ---- Controls ---------------------------------------------------------------

DialogWindow::Item* DialogWindow::Find(int id) {
  return const_cast<Item*>(std::as_const(*this).Find(id));
}

const DialogWindow::Item* DialogWindow::Find(int id) const {
  if (id == kNoId) return nullptr;
  for (const Item& item : items_)
    if (item.control->id == id) return &item;
  return nullptr;
}

std::string DialogWindow::Text(int id) const {
  const Item* item = Find(id);
  if (item == nullptr) return {};
  if (item->control->kind != Kind::Edit) return item->text;
  // What was set comes back as it was, even bytes the encoding cannot show
  // (a file name that is not valid UTF-8); what the user typed is converted.
  const TextKind kind = TextKindOf(*item->control);
  const QString shown = static_cast<const QLineEdit*>(item->widget)->text();
  return shown == ToUnicode(item->text, kind) ? item->text : FromUnicode(shown, kind);
}

void DialogWindow::SetText(int id, std::string_view text) {
  Item* item = Find(id);
  if (item == nullptr) return;
  const QString unicode = ToUnicode(text, TextKindOf(*item->control));
  switch (item->control->kind) {
    case Kind::Edit:
      static_cast<QLineEdit*>(item->widget)->setText(unicode);
      item->text = text;
      return;
    case Kind::Static:
      static_cast<QLabel*>(item->widget)->setText(unicode);
      break;
    case Kind::GroupBox:
      static_cast<QGroupBox*>(item->widget)->setTitle(unicode);
      break;
    case Kind::ListBox:
      break;
    case Kind::PushButton:
    case Kind::DefPushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
      static_cast<QAbstractButton*>(item->widget)->setText(unicode);
      break;
  }
  item->text = text;
  item->widget->setAccessibleName(unicode);
}

void DialogWindow::SetCaption(std::string_view text) {
  KeepCaption(text);
  setWindowTitle(ToUnicode(text, TextKind::FileName));
}

bool DialogWindow::IsChecked(int id) const {
  const Item* item = Find(id);
  if (item == nullptr) return false;
  const auto* button = qobject_cast<const QAbstractButton*>(item->widget);
  return (button != nullptr && button->isCheckable()) ? button->isChecked() : item->checked;
}

void DialogWindow::Check(int id, bool on) {
  Item* item = Find(id);
  if (item == nullptr) return;
  auto* button = qobject_cast<QAbstractButton*>(item->widget);
  if (button != nullptr && button->isCheckable())
    button->setChecked(on);
  else
    item->checked = on;
}

// A click on a radio button: the run of radio buttons around it, in template
// order, is its exclusive group.
void DialogWindow::CheckRadioRun(std::size_t index) {
  auto is_radio = [&](std::size_t i) { return items_[i].control->kind == Kind::RadioButton; };
  std::size_t first = index;
  while (first > 0 && is_radio(first - 1)) --first;
  for (std::size_t i = first; i < items_.size() && is_radio(i); ++i)
    static_cast<QAbstractButton*>(items_[i].widget)->setChecked(i == index);
}

bool DialogWindow::IsEnabled(int id) const {
  const Item* item = Find(id);
  return item != nullptr && item->widget->isEnabled();
}

void DialogWindow::Enable(int id, bool on) {
  if (Item* item = Find(id)) item->widget->setEnabled(on);
}

int DialogWindow::Focus() const {
  for (const QWidget* widget = focusWidget(); widget != nullptr && widget != this;
       widget = widget->parentWidget())
    for (const Item& item : items_)
      if (item.widget == widget) return item.control->id;
  return kNoId;
}

void DialogWindow::SetFocus(int id) {
  if (Item* item = Find(id)) item->widget->setFocus(Qt::OtherFocusReason);
}

// ---- List boxes -------------------------------------------------------------

QListWidget* DialogWindow::List(int id, Item** found) {
  Item* item = Find(id);
  if (item == nullptr || item->control->kind != Kind::ListBox) return nullptr;
  if (found != nullptr) *found = item;
  return static_cast<QListWidget*>(item->widget);
}

const QListWidget* DialogWindow::List(int id) const {
  const Item* item = Find(id);
  if (item == nullptr || item->control->kind != Kind::ListBox) return nullptr;
  return static_cast<const QListWidget*>(item->widget);
}

// Every programmatic change goes through here, with the list's signals
// blocked, so that only the user's changes are reported.
void DialogWindow::ShowSelection(Item& item, int index) {
  auto* list = static_cast<QListWidget*>(item.widget);
  const QSignalBlocker blocker(list);
  if (index >= 0 && index < list->count()) {
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    index = -1;
    list->clearSelection();
    list->setCurrentRow(-1);
  }
  item.selection = index;
}

void DialogWindow::OnListSelection(Item& item) {
  const int now = SelectedRow(static_cast<QListWidget*>(item.widget));
  if (now == item.selection) return;
  // A user cannot empty a list's selection (Ctrl+click would in Qt). And a
  // key press selects its line twice in Qt: the second time, after the
  // procedure has refused the line, must not count as a change of its own.
  if (now < 0 || now == item.refused) {
    ShowSelection(item, item.selection);
    return;
  }
  item.selection = now;
  if (!(item.control->style & style::kNotify)) return;
  Deliver(Message::Command(item.control->id, Notify::SelChange));
  if (item.selection != now) item.refused = now;
}

// A click on the line already selected changes nothing in Qt, but the
// procedure hears of it all the same, as of any other click on a line.
void DialogWindow::OnListPressed(Item& item, int row) {
  if (!std::exchange(item.pressed_on_selection, false) || row != item.selection) return;
  if (item.control->style & style::kNotify)
    Deliver(Message::Command(item.control->id, Notify::SelChange));
}

void DialogWindow::ListReset(int id) {
  Item* item = nullptr;
  QListWidget* list = List(id, &item);
  if (list == nullptr) return;
  {
    const QSignalBlocker blocker(list);
    list->clear();
  }
  ShowSelection(*item, -1);
}

int DialogWindow::ListAdd(int id, std::string_view line) {
  QListWidget* list = List(id);
  if (list == nullptr) return -1;
  const QSignalBlocker blocker(list);
  auto* row = new QListWidgetItem(ToUnicode(line));
  row->setData(Qt::UserRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
  list->addItem(row);
  return list->count() - 1;
}

void DialogWindow::ListInsert(int id, int index, std::string_view line) {
  Item* item = nullptr;
  QListWidget* list = List(id, &item);
  if (list == nullptr) return;
  if (index < 0 || index > list->count()) index = list->count();
  const int selection = SelectedRow(list);
  {
    const QSignalBlocker blocker(list);
    auto* row = new QListWidgetItem(ToUnicode(line));
    row->setData(Qt::UserRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    list->insertItem(index, row);
  }
  ShowSelection(*item, selection >= index ? selection + 1 : selection);
}

void DialogWindow::ListDelete(int id, int index) {
  Item* item = nullptr;
  QListWidget* list = List(id, &item);
  if (list == nullptr || index < 0 || index >= list->count()) return;
  const int selection = SelectedRow(list);
  {
    const QSignalBlocker blocker(list);
    delete list->takeItem(index);
  }
  ShowSelection(*item, selection == index ? -1 : selection > index ? selection - 1 : selection);
}

int DialogWindow::ListCount(int id) const {
  const QListWidget* list = List(id);
  return list ? list->count() : 0;
}

int DialogWindow::ListSelection(int id) const {
  const QListWidget* list = List(id);
  return list ? SelectedRow(list) : -1;
}

void DialogWindow::ListSelect(int id, int index) {
  Item* item = nullptr;
  if (List(id, &item) != nullptr) ShowSelection(*item, index);
}

std::string DialogWindow::ListLine(int id, int index) const {
  const QListWidget* list = List(id);
  if (list == nullptr || index < 0 || index >= list->count()) return {};
  return list->item(index)->data(Qt::UserRole).toByteArray().toStdString();
}

}  // namespace toolkit::qt
