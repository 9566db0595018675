/*
 * Drives real Qt widgets with the events a user would cause, and plays scripted steps against
 * modal windows. A modal dialog blocks the code that opened it, so a test adds its steps first and
 * a timer works through them inside the dialog's event loop. Tick looks only at the front step:
 * once its window or condition is there, the action is queued to run from the event loop. If the
 * wait grows too long, it records a failure and closes modal windows so that the test can end.
 * QtTest installs the back end and, at the end, checks for unused steps and open windows.
 */
#include "tests/support/qt_test_support.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

// Fontconfig keeps what it allocated for Qt's font database to the end of
// the process; leak checking stays on for everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace qt_test {
namespace {

// Takes the characters as unsigned char because std::tolower is undefined for negative values
// other than EOF. Names of different length are never equal.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// Accepts null, since Tick also describes the top window when there is none.
std::string Describe(const QWidget* window) {
  if (window == nullptr) return "none";
  return std::string(window->metaObject()->className()) + " \"" +
         window->objectName().toStdString() + "\"";
}

// Gives the item, and its list through `list`. On null the failure is already recorded, so callers
// just return. It scrolls to the line because one outside the visible part has no point in the
// viewport to click.
QListWidgetItem* Line(QWidget& dialog, int id, int line, QListWidget** list) {
  *list = Control<QListWidget>(dialog, id);
  if (*list == nullptr) return nullptr;
  QListWidgetItem* item = (*list)->item(line);
  if (item == nullptr) {
    ADD_FAILURE() << "list " << id << " has no line " << line;
    return nullptr;
  }
  (*list)->scrollToItem(item);
  return item;
}

}  // namespace

// QApplication keeps referring to argc and argv after its constructor, so they are static. An
// existing application is reused.
QApplication& App() {
  static int argc = 1;
  static char name[] = "muro_qt_test";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) {
    // Must come before the constructor, which picks the platform plugin. A value set by the caller
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives as long as the test program
    // Otherwise closing the last window of one test could ask the application to quit while later
    // tests still need it.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  return *qApp;
}

QWidget* ActiveModal() { return QApplication::activeModalWidget(); }

// Null for a window that is not a toolkit dialog, such as a plain QMessageBox; On and OnTop use
// this to tell them apart.
toolkit::Dialog* Handle(QWidget& dialog) { return dynamic_cast<toolkit::Dialog*>(&dialog); }

// Control 101 is the direct child named "id101". Widgets nested deeper, such as the inner parts of
// a control, are not searched.
QWidget* FindControl(QWidget& dialog, int id) {
  auto* widget = dialog.findChild<QWidget*>(QStringLiteral("id%1").arg(id), Qt::FindDirectChildrenOnly);
  if (widget == nullptr) ADD_FAILURE() << Describe(&dialog) << " has no control " << id;
  return widget;
}

void Click(QWidget& dialog, int id) {
  QWidget* widget = FindControl(dialog, id);
  if (widget == nullptr) return;
  QPoint at = widget->rect().center();
  // A check box or radio button reacts only on its box and its text.
  const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
  if (radio || qobject_cast<QCheckBox*>(widget) != nullptr) {
    QStyleOptionButton option;
    // Gives the style the widget's size, state and direction, from which it places the indicator.
    // The rectangle is in the widget's own coordinates, as mouseClick expects.
    option.initFrom(widget);
    at = widget->style()
             ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                              &option, widget)
             .center();
  }
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
// list widget around it.
void ClickLine(QWidget& dialog, int id, int line) {
  QListWidget* list = nullptr;
  if (QListWidgetItem* item = Line(dialog, id, line, &list))
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
}

void DoubleClickLine(QWidget& dialog, int id, int line) {
  QListWidget* list = nullptr;
  QListWidgetItem* item = Line(dialog, id, line, &list);
  if (item == nullptr) return;
  // What a real double click sends; QTest's own gives the second half only.
  const QPoint at = list->visualItemRect(item).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Selecting all makes the first character replace the old content. An empty text sends no key, so
// the old content stays.
void Type(QWidget& dialog, int id, const QString& text) {
  auto* edit = Control<QLineEdit>(dialog, id);
  if (edit == nullptr) return;
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // Printable ASCII has keys that QTest can press; "é" (U+00E9), for one, takes the path below.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
      QTest::keyClick(edit, static_cast<char>(c.unicode()));
      continue;
    }
    // No key of its own: the character alone, as an input method gives it,
    // a surrogate pair whole.
    const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
    // A pair takes two units and the loop adds one itself. For a letter followed by a pair, size
    // 3, i goes from 1 to 2 here and then to 3, which ends the loop.
    i += units - 1;
  }
}

void DropUrls(QWidget& dialog, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint middle = dialog.rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &enter);
  // Qt gives no drop to a widget that refused the drag, so none is sent. `data` can live on the
  // stack because sendEvent returns only after the event is handled.
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &drop);
}

void Press(QWidget& dialog, int id, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = id == toolkit::kNoId ? &dialog : FindControl(dialog, id);
  if (target != nullptr) QTest::keyClick(target, key, modifiers);
}

// ---- Script -----------------------------------------------------------------

Script::~Script() { Stop(); }

// The timer object is kept, so a later Add can start it again. This is also what ends the rescuing
// state.
void Script::Stop() {
  steps_.clear();
  rescuing_ = false;
  acting_ = false;
  if (timer_) timer_->stop();
}

Script& Script::Add(Step step) {
  // The wait is timed for the front step only. A step added behind others gets its full time when
  // Tick removes the one before it.
  if (steps_.empty()) waiting_since_ = std::chrono::steady_clock::now();
  steps_.push_back(std::move(step));
  if (!timer_) {
    App();
    // Created on first use, after App(), because a QTimer needs the application's event handling.
    // It is also the context of the connection, so destroying it cuts the link to this script.
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(5);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Tick(); });
  }
  timer_->start();
  return *this;
}

// Builds a step whose test stores the window it finds through its reference parameter; Tick passes
// that same window to the action, so it is not looked up twice.
Script::Step Script::OnWindow(std::string what, std::function<QWidget*()> find,
                              std::function<void(QWidget&)> act) {
  return {std::move(what),
          [find = std::move(find)](QWidget*& window) { return (window = find()) != nullptr; },
          [act = std::move(act)](QWidget* window) { act(*window); }};
}

// The name is copied because the view may be gone when the step is tried. Only the topmost modal
// window counts: a named dialog underneath another does not match, and the step waits.
Script& Script::On(std::string_view template_name, std::function<void(QDialog&)> action) {
  std::string name(template_name);
  return Add(OnWindow("dialog \"" + name + "\"",
              [name] {
                QWidget* top = ActiveModal();
                toolkit::Dialog* dialog = top ? Handle(*top) : nullptr;
                return dialog != nullptr && SameName(dialog->Tmpl().name, name) ? top : nullptr;
              },
              [action = std::move(action)](QWidget& window) {
                action(static_cast<QDialog&>(window));
              }));
}

// Matches a toolkit dialog of any name. A message box or file chooser on top leaves the step
// waiting.
Script& Script::OnTop(std::function<void(QDialog&)> action) {
  return Add(OnWindow("a dialog",
              [] {
                QWidget* top = ActiveModal();
                return top != nullptr && Handle(*top) != nullptr ? top : nullptr;
              },
              [action = std::move(action)](QWidget& window) {
                action(static_cast<QDialog&>(window));
              }));
}

Script& Script::OnMessageBox(std::function<void(QMessageBox&)> action) {
  return Add(OnWindow("a message box", [] { return qobject_cast<QMessageBox*>(ActiveModal()); },
                      [action = std::move(action)](QWidget& window) {
                        action(static_cast<QMessageBox&>(window));
                      }));
}

// `check` runs before the click, while the box is still up. An id other than OK, Yes or No is
// taken as Cancel.
Script& Script::AnswerMessageBox(int button, std::function<void(QMessageBox&)> check) {
  return OnMessageBox([button, check = std::move(check)](QMessageBox& box) {
    if (check) check(box);
    QAbstractButton* pressed = box.button(button == toolkit::kIdOk    ? QMessageBox::Ok
                                          : button == toolkit::kIdYes ? QMessageBox::Yes
                                          : button == toolkit::kIdNo  ? QMessageBox::No
                                                                      : QMessageBox::Cancel);
    // A missing button is a failure, but the box still blocks the code that opened it, so OK is
    // tried instead. Without that either, Tick closes the box once its patience ends.
    if (pressed == nullptr) {
      ADD_FAILURE() << "the message box has no button " << button;
      pressed = box.button(QMessageBox::Ok);
    }
    if (pressed != nullptr) QTest::mouseClick(pressed, Qt::LeftButton);
  });
}

Script& Script::OnChooser(std::function<void(QFileDialog&)> action) {
  return Add(OnWindow("the file chooser", [] { return qobject_cast<QFileDialog*>(ActiveModal()); },
                      [action = std::move(action)](QWidget& window) {
                        action(static_cast<QFileDialog&>(window));
                      }));
}

// `path` holds the bytes of a file name, and decodeName turns them into text by Qt's rules for
// file names.
Script& Script::ChooseFile(std::string path, std::function<void(QFileDialog&)> check) {
  return OnChooser([path = std::move(path), check = std::move(check)](QFileDialog& chooser) {
    if (check) check(chooser);
    // As the user would: the path typed into the name field, then "Open".
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = chooser.findChild<QDialogButtonBox*>();
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    // Both widgets are looked up inside Qt's own chooser. If either is missing, the chooser is
    // rejected so that the caller is not left blocked.
    if (field == nullptr || open == nullptr) {
      ADD_FAILURE() << "the file chooser has no name field or no Open button";
      chooser.reject();
      return;
    }
    field->setText(name);
    if (!open->isEnabled()) ADD_FAILURE() << "the file chooser does not take " << path;
    QTest::mouseClick(open, Qt::LeftButton);
  });
}

Script& Script::CancelChooser(std::function<void(QFileDialog&)> check) {
  return OnChooser([check = std::move(check)](QFileDialog& chooser) {
    if (check) check(chooser);
    chooser.reject();
  });
}

// A step without a window: `window` stays null, and the empty action only lets the queue move on.
Script& Script::Until(std::string what, std::function<bool()> condition) {
  return Add({std::move(what),
              [condition = std::move(condition)](QWidget*&) { return condition(); },
              [](QWidget*) {}});
}

// Runs on each timeout and does at most one thing: close a window when rescuing, wait for a queued
// action, watch an empty queue, or try the front step.
void Script::Tick() {
  if (rescuing_) {
    // A step never came: close whatever is modal so the test can end.
    if (QWidget* top = ActiveModal()) {
      // Closes one window per tick, the topmost first, so nested dialogs unwind from the inside
      // out.
      if (auto* dialog = qobject_cast<QDialog*>(top))
        dialog->done(QDialog::Rejected);
      else
        top->close();
    }
    return;
  }
  if (acting_) return;
  const auto now = std::chrono::steady_clock::now();
  if (steps_.empty()) {
    // Nothing left to do: a modal window that stays up would never close.
    QWidget* top = ActiveModal();
    // While no modal window is up the clock keeps moving forward, so patience is counted only
    // against a window that stays.
    if (top == nullptr) {
      waiting_since_ = now;
    } else if (now - waiting_since_ > kPatience) {
      ADD_FAILURE() << "no step is left for " << Describe(top);
      rescuing_ = true;
    }
    return;
  }
  Step& step = steps_.front();
  QWidget* window = nullptr;
  if (step.ready(window)) {
    // Moved out before pop_front, which destroys the step that `step` refers to.
    auto act = std::move(step.act);
    steps_.pop_front();
    waiting_since_ = now;
    // Acted on from the event loop, not from this timer: an action that
    // opens another modal window must not hold up the steps for it.
    acting_ = true;
    // Becomes null if the window is destroyed before the queued call runs. `windowless` tells that
    // case, where the action is skipped, from an Until step, which never had a window and still
    // runs.
    QPointer<QWidget> target(window);
    QMetaObject::invokeMethod(
        timer_.get(),
        [this, target, windowless = window == nullptr, act = std::move(act)] {
          // Cleared before the action, not after it: an action that opens a modal dialog returns
          // only when that dialog closes, and the next steps must be able to act in it.
          acting_ = false;
          if (windowless || target) act(target.data());
        },
        Qt::QueuedConnection);
    return;
  }
  if (now - waiting_since_ > kPatience) {
    ADD_FAILURE() << "gave up waiting for " << step.what
                  << "; the modal window on top is " << Describe(ActiveModal());
    // The remaining steps are dropped, as they were meant to follow the one that never came. While
    // rescuing_ is set, steps added later are not played either.
    steps_.clear();
    rescuing_ = true;
  }
}

// ---- Fixture ----------------------------------------------------------------

void QtTest::SetUp() {
  // The application must exist before widgets can be made, so this precedes the back end.
  App();
  backend = std::make_unique<toolkit::qt::QtBackend>();
  toolkit::SetBackend(backend.get());
}

void QtTest::TearDown() {
  // Read before Stop, which empties the queue and would hide unused steps.
  EXPECT_EQ(user.steps_left(), 0u) << "script steps were never used";
  user.Stop();
  // An open window fails this test and is hidden so that it does not disturb the next.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) {
      ADD_FAILURE() << "a window is still open: " << Describe(window);
      window->hide();
    }
  // Detached before it is destroyed, so the toolkit is not left with a pointer to a dead back end.
  toolkit::SetBackend(nullptr);
  backend.reset();
  // Objects given to deleteLater normally wait for an event loop, and none runs between tests.
  // Sending their events here deletes them before the next test starts.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qt_test
