#include "toolkit/qt/dialog_window.h"

#include <functional>
#include <optional>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>
#include <QValidator>

#include "toolkit/qt/text_codec.h"

namespace toolkit::qt {
namespace {

QRect ToQRect(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
Rect FromQRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

Qt::WindowFlags FrameFlags(const Template& tmpl) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (tmpl.frame & frame::kCaption) flags |= Qt::WindowTitleHint;
  if (tmpl.frame & frame::kSystemMenu) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (tmpl.frame & frame::kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  }
  return flags;
}

// The first file of a drag, when it is a local one.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
  const QString path = urls.first().toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  return path;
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

// Qt reports a checkable button as a check box whatever it looks like: a
// radio button reports its own role, with its check and its click.
class RadioAccessible : public QAccessibleWidget {
 public:
  explicit RadioAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::RadioButton) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->isChecked();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction())
      Button()->click();
    else
      QAccessibleWidget::doAction(name);
  }

 private:
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* RadioFactory(const QString& key, QObject* object) {
  if (key != QLatin1String("QRadioButton") || !object->isWidgetType()) return nullptr;
  return new RadioAccessible(static_cast<QWidget*>(object));
}

// An edit's limit in characters: code points, so a letter outside the Basic
// Multilingual Plane counts once, as the toolkit counts it (maxLength counts
// UTF-16 units). Game text has one byte for each code point.
class CharLimit : public QValidator {
 public:
  CharLimit(std::size_t limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int& /*pos*/) const override {
    return static_cast<std::size_t>(input.toUcs4().size()) <= limit_ ? Acceptable : Invalid;
  }

 private:
  std::size_t limit_;
};

}  // namespace

// ---- Building -------------------------------------------------------------

DialogWindow::DialogWindow(const Template& tmpl, DialogProc proc, std::intptr_t param,
                           QWidget* parent)
    : QDialog(parent, FrameFlags(tmpl)), DialogCore(tmpl, proc, param) {
  setObjectName(ToUnicode(tmpl.name));
  setWindowTitle(ToUnicode(tmpl.caption));
  setFont(DialogFont(tmpl.font, tmpl.points));
  const BaseUnits base = MeasureBaseUnits(tmpl.font, tmpl.points);

  for (ControlState& state : controls()) state.window = Create(state, base);
  if (tmpl.frame & frame::kAcceptFiles) {
    // An edit would take a dropped file as text; the window takes it instead.
    setAcceptDrops(true);
    for (const ControlState& state : controls())
      if (state.control->kind == Kind::Edit) WidgetOf(state)->setAcceptDrops(false);
  }
  // Some templates list a group box after the controls it frames; it must
  // not cover them, neither on screen nor for the mouse.
  for (const ControlState& state : controls())
    if (state.control->kind == Kind::GroupBox) WidgetOf(state)->lower();

  // What is placed is the client area: the window system adds its frame later.
  const Rect px = DialogToPixels(tmpl.rect, base);
  setFixedSize(px.w, px.h);
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  std::optional<Rect> owner;
  if (parent) owner = FromQRect(parent->geometry());
  setGeometry(ToQRect(PlaceWindow(px, owner, FromQRect(screen->availableGeometry()))));
}

QWidget* DialogWindow::Create(ControlState& state, BaseUnits base) {
  const Control& control = *state.control;
  QWidget* widget = NewWidget(control, IndexOf(state));
  if (control.id != kNoId) widget->setObjectName(QStringLiteral("id%1").arg(control.id));
  // A field or list is named by its label; the others by their own text.
  const bool labelled = control.kind == Kind::Edit || control.kind == Kind::ListBox;
  widget->setAccessibleName(
      ToUnicode(AccessibleName(Tmpl(), control), labelled ? TextKind::Game : TextKindOf(control)));
  if (control.kind == Kind::Static || control.kind == Kind::GroupBox)
    widget->setFocusPolicy(Qt::NoFocus);
  else
    widget->setFocusPolicy((control.style & style::kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  widget->setGeometry(ToQRect(DialogToPixels(control.rect, base)));
  widget->installEventFilter(this);
  return widget;
}

QWidget* DialogWindow::NewWidget(const Control& control, std::size_t index) {
  const QString text = ToUnicode(control.text, TextKindOf(control));
  const int id = control.id;
  switch (control.kind) {
    case Kind::PushButton:
    case Kind::DefPushButton: {
      auto* button = new QPushButton(text, this);
      // Enter is handled by the dialog alone, so no button may claim it.
      button->setAutoDefault(false);
      button->setDefault(control.kind == Kind::DefPushButton);
      connect(button, &QPushButton::clicked, this, [this, id] { Deliver(Message::Command(id)); });
      return button;
    }
    case Kind::CheckBox: {
      auto* box = new QCheckBox(text, this);
      connect(box, &QCheckBox::clicked, this, [this, id] { Deliver(Message::Command(id)); });
      return box;
    }
    case Kind::RadioButton: {
      static const bool reported = (QAccessible::installFactory(RadioFactory), true);
      (void)reported;
      // A click checks it and clears the rest of its group.
      auto* radio = new AutoRadioButton(text, this, [this, index] {
        const auto [first, end] = RadioGroup(index);
        for (std::size_t i = first; i < end; ++i)
          static_cast<QAbstractButton*>(WidgetOf(controls()[i]))->setChecked(i == index);
      });
      connect(radio, &QRadioButton::clicked, this, [this, id] { Deliver(Message::Command(id)); });
      return radio;
    }
    case Kind::Edit: {
      auto* edit = new QLineEdit(text, this);
      edit->setFrame(control.style & style::kBorder);
      edit->setReadOnly(control.style & style::kReadOnly);
      return edit;
    }
    case Kind::Static: {
      auto* label = new QLabel(text, this);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      return label;
    }
    case Kind::ListBox: return NewList(control, index);
    case Kind::GroupBox: break;
  }
  return new QGroupBox(text, this);
}

QListWidget* DialogWindow::NewList(const Control& control, std::size_t index) {
  auto* list = new QListWidget(this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setVerticalScrollBarPolicy((control.style & style::kVScroll) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setFrameShape((control.style & style::kBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
  list->setUniformItemSizes(true);
  connect(list, &QListWidget::itemSelectionChanged, this,
          [this, index] { OnListSelection(controls()[index]); });
  connect(list, &QListWidget::pressed, this, [this, index](const QModelIndex& row) {
    OnListPressed(controls()[index], row.row());
  });
  list->viewport()->installEventFilter(this);
  if (control.style & style::kNotify) {
    const int id = control.id;
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this, id] { Deliver(Message::Command(id, Notify::DblClick)); });
  }
  return list;
}

// ---- Running ----------------------------------------------------------------

int DialogWindow::Run() {
  Deliver(Message::Init(Param()));
  if (ended()) return ended_with();
  if (focusWidget() == nullptr)  // the procedure chose none
    if (const ControlState* first = OpeningFocus()) WidgetOf(*first)->setFocus(Qt::OtherFocusReason);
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

void DialogWindow::reject() { Cancel(); }

void DialogWindow::closeEvent(QCloseEvent* event) {
  if (!ended()) CloseRequested();
  if (ended())
    event->accept();
  else
    event->ignore();  // the procedure ignored it: the window stays
}

void DialogWindow::dragEnterEvent(QDragEnterEvent* event) {
  if ((Tmpl().frame & frame::kAcceptFiles) && DroppedFile(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void DialogWindow::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedFile(event->mimeData());
  if (!(Tmpl().frame & frame::kAcceptFiles) || !path) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // From the loop, once the drag has ended: the procedure may open a window.
  QMetaObject::invokeMethod(
      this, [this, text = FromUnicode(*path, TextKind::FileName)] { Dropped(text); },
      Qt::QueuedConnection);
}

// ---- Keys -------------------------------------------------------------------

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
    for (ControlState& state : controls()) {
      if (state.control->kind != Kind::ListBox) continue;
      QListWidget* list = ListWidget(state);
      if (watched != list && watched != list->viewport()) continue;
      UserActs(state);
      if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const int row = list->indexAt(press->position().toPoint()).row();
        const bool on_selection =
            press->button() == Qt::LeftButton && row >= 0 && row == state.selection;
        pressed_on_selection_ = on_selection ? &state : nullptr;
      }
      break;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    for (const ControlState& state : controls())
      if (state.window == watched) {
        if (HandleKey(*static_cast<QKeyEvent*>(event), &state)) return true;
        break;
      }
  }
  return QDialog::eventFilter(watched, event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(*event, nullptr)) QDialog::keyPressEvent(event);
}

// Held modifiers change nothing: Ctrl+Enter is Enter, as on Windows.
bool DialogWindow::HandleKey(const QKeyEvent& event, const ControlState* from) {
  const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
  const bool ctrl_keys = held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier);
  if (ctrl_keys && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
    return UserAccelerator(static_cast<char>('A' + (event.key() - Qt::Key_A)),
                           held.testFlag(Qt::ShiftModifier));
  switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right:
      // Qt's own arrows among radio buttons move the focus without a click.
      return from != nullptr &&
             UserArrow(*from, event.key() == Qt::Key_Down || event.key() == Qt::Key_Right);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (const ControlState* target = EnterTarget(from))
        static_cast<QAbstractButton*>(WidgetOf(*target))->click();  // not if disabled
      return true;
    case Qt::Key_Escape:
      Cancel();
      return true;
    default:
      return false;
  }
}

bool DialogWindow::focusNextPrevChild(bool next) {
  UserTab(FocusedState(), !next);
  return true;
}

// An edit reached by a key shows its text selected, so that typing replaces
// it; Qt selects it only when its window is active.
void DialogWindow::FocusByKey(ControlState& state) {
  WidgetOf(state)->setFocus(Qt::TabFocusReason);
  if (state.control->kind == Kind::Edit) static_cast<QLineEdit*>(WidgetOf(state))->selectAll();
}

ControlState* DialogWindow::FocusedState() {
  for (const QWidget* widget = focusWidget(); widget != nullptr && widget != this;
       widget = widget->parentWidget())
    for (ControlState& state : controls())
      if (state.window == widget) return &state;
  return nullptr;
}

// ---- Controls ---------------------------------------------------------------

std::optional<std::string> DialogWindow::TypedText(const ControlState& edit) const {
  const TextKind kind = TextKindOf(*edit.control);
  const QString shown = static_cast<const QLineEdit*>(WidgetOf(edit))->text();
  if (shown == ToUnicode(edit.text, kind)) return std::nullopt;
  return FromUnicode(shown, kind);
}

void DialogWindow::ShowText(ControlState& state) {
  const QString unicode = ToUnicode(state.text, TextKindOf(*state.control));
  QWidget* widget = WidgetOf(state);
  switch (state.control->kind) {
    case Kind::Edit:
      static_cast<QLineEdit*>(widget)->setText(unicode);
      return;
    case Kind::Static:
      static_cast<QLabel*>(widget)->setText(unicode);
      break;
    case Kind::GroupBox:
      static_cast<QGroupBox*>(widget)->setTitle(unicode);
      break;
    case Kind::ListBox:
      return;
    case Kind::PushButton:
    case Kind::DefPushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
      static_cast<QAbstractButton*>(widget)->setText(unicode);
      break;
  }
  widget->setAccessibleName(ToUnicode(SpokenText(state.text), TextKindOf(*state.control)));
}

void DialogWindow::ShowLimit(ControlState& state) {
  auto* edit = static_cast<QLineEdit*>(WidgetOf(state));
  const QValidator* before = edit->validator();  // a limit set before: edits get no other
  edit->setValidator(new CharLimit(state.limit, edit));
  delete before;
}

void DialogWindow::ShowCaption(std::string_view text) {
  setWindowTitle(ToUnicode(text, TextKind::FileName));
}

std::optional<bool> DialogWindow::ShownCheck(const ControlState& state) const {
  const auto* button = qobject_cast<const QAbstractButton*>(WidgetOf(state));
  if (button == nullptr || !button->isCheckable()) return std::nullopt;
  return button->isChecked();
}

bool DialogWindow::ShowCheck(ControlState& state, bool on) {
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(state));
  if (button == nullptr || !button->isCheckable()) return false;
  button->setChecked(on);
  return true;
}

bool DialogWindow::IsEnabled(int id) const {
  const ControlState* state = Find(id);
  return state != nullptr && WidgetOf(*state)->isEnabled();
}

void DialogWindow::Enable(int id, bool on) {
  if (ControlState* state = Find(id)) WidgetOf(*state)->setEnabled(on);
}

int DialogWindow::Focus() const {
  for (const QWidget* widget = focusWidget(); widget != nullptr && widget != this;
       widget = widget->parentWidget())
    for (const ControlState& state : controls())
      if (state.window == widget) return state.control->id;
  return kNoId;
}

void DialogWindow::SetFocus(int id) {
  if (ControlState* state = Find(id)) WidgetOf(*state)->setFocus(Qt::OtherFocusReason);
}

// ---- List boxes -------------------------------------------------------------

QListWidget* DialogWindow::ListWidget(const ControlState& list) {
  return static_cast<QListWidget*>(list.window);
}

// Every programmatic change goes through here, with the list's signals
// blocked, so that only the user's changes are reported.
void DialogWindow::ShowSelection(ControlState& list, int index) {
  QListWidget* widget = ListWidget(list);
  const QSignalBlocker blocker(widget);
  index = ValidLine(list, index);
  if (index >= 0) {
    widget->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    widget->clearSelection();
    widget->setCurrentRow(-1);
  }
  list.selection = index;
}

// A key press selects its line twice in Qt: the second time, after the
// procedure has refused the line, must not count as a change of its own
// (UserSelected sees to it). Ctrl+click would empty the selection in Qt.
void DialogWindow::OnListSelection(ControlState& list) {
  const int now = SelectedRow(ListWidget(list));
  if (now == list.selection) return;
  if (!UserSelected(list, now, false)) ShowSelection(list, list.selection);
}

// A click on the line already selected changes nothing in Qt, but the
// procedure hears of it all the same, as of any other click on a line.
void DialogWindow::OnListPressed(ControlState& list, int row) {
  if (std::exchange(pressed_on_selection_, nullptr) != &list || row != list.selection) return;
  UserSelected(list, row, true);
}

void DialogWindow::ListReset(int id) {
  ControlState* list = List(id);
  if (list == nullptr) return;
  {
    const QSignalBlocker blocker(ListWidget(*list));
    ListWidget(*list)->clear();
  }
  ClearLines(*list);
  ShowSelection(*list, -1);
}

void DialogWindow::ListInsert(int id, int index, std::string_view line) {
  ControlState* list = List(id);
  if (list == nullptr) return;
  const int at = InsertIndex(*list, index);
  {
    const QSignalBlocker blocker(ListWidget(*list));
    ListWidget(*list)->insertItem(at, ToUnicode(line, TextKindOf(*list->control)));
  }
  InsertLine(*list, at, line);
  ShowSelection(*list, list->selection);
}

void DialogWindow::ListDelete(int id, int index) {
  ControlState* list = List(id);
  if (list == nullptr || ValidLine(*list, index) < 0) return;
  {
    const QSignalBlocker blocker(ListWidget(*list));
    delete ListWidget(*list)->takeItem(index);
  }
  DeleteLine(*list, index);
  ShowSelection(*list, list->selection);
}

int DialogWindow::ListSelection(int id) const {
  const ControlState* list = List(id);
  return list ? SelectedRow(ListWidget(*list)) : -1;
}

void DialogWindow::ListSelect(int id, int index) {
  if (ControlState* list = List(id)) ShowSelection(*list, index);
}

}  // namespace toolkit::qt
