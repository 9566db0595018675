// Helpers for tests that drive real Qt dialogs (offscreen) through the Qt
// back end.
//
// A modal dialog keeps the test inside its own event loop until it ends, so
// the user's actions are queued before it opens, in a qt_test::Script. Each
// step waits until its window is the active modal window, then acts on it:
//   On("probe", fn)          a toolkit dialog opened from that template (case
//                            ignored); fn gets its QDialog and may click,
//                            type, press keys, read controls, ...
//   OnTop(fn)                the same on any toolkit dialog
//   AnswerMessageBox(id)     presses kIdOk or kIdCancel on the message box
//   OnMessageBox(fn)         anything else with it (fn must close it)
//   ChooseFile(path)         picks an existing file in the file chooser
//   CancelChooser()          cancels the file chooser
//   OnChooser(fn)            anything else with it (fn must close it)
//   Until(what, condition)   waits for a condition, acting on nothing
// Steps run in order while any modal loop spins (a timer polls every few
// milliseconds, from the first step added until the script stops). A step
// whose window does not come within a few seconds, or a modal window that
// stays up that long with no step left for it, fails the test; every modal
// window is then closed so the test ends instead of hanging.
//
// The fixture QtTest installs a fresh Qt back end for each test and fails the
// test when script steps were never used or a window is still open at its end:
//
//   TEST_F(QtTest, OkClosesTheDialog) {
//     user.On("probe", [](QDialog& d) {
//       qt_test::Type(d, 101, "12");
//       qt_test::Click(d, 1);
//     });
//     EXPECT_EQ(toolkit::DialogBoxParam("probe", nullptr, PROC), 1);
//   }
//
// The test program needs no main of its own: the QApplication is made on
// first use (on the offscreen platform unless QT_QPA_PLATFORM names another).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "toolkit/qt/dialog_units.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/toolkit.h"

namespace qt_test {

// The test program's QApplication.
QApplication& App();

// The modal window on top (toolkit dialog, message box, file chooser), or nullptr.
QWidget* ActiveModal();

// The handle a toolkit dialog's procedure works through, or nullptr when the
// window is not a toolkit dialog.
toolkit::Dialog* Handle(QWidget& dialog);

// The control of a toolkit dialog with that id (object name "id<N>"), as a
// W; nullptr, and the test fails, when there is none.
QWidget* FindControl(QWidget& dialog, int id);
template <class W = QWidget>
W* Control(QWidget& dialog, int id) {
  QWidget* widget = FindControl(dialog, id);
  W* typed = qobject_cast<W*>(widget);
  if (widget != nullptr && typed == nullptr)
    ADD_FAILURE() << "control " << id << " is a " << widget->metaObject()->className();
  return typed;
}

// The user's actions on real widgets, as mouse and key events.
void Click(QWidget& dialog, int id);                      // button, check box, radio button
void ClickLine(QWidget& dialog, int id, int line);        // a list box line
void DoubleClickLine(QWidget& dialog, int id, int line);
void Type(QWidget& dialog, int id, const QString& text);  // replaces an edit's text by typing
// A drag of the URLs from outside entering the dialog's middle, and their
// drop there when the dialog accepts the drag.
void DropUrls(QWidget& dialog, const QList<QUrl>& urls);
// A key to a control (kNoId: the dialog), with the modifiers held.
void Press(QWidget& dialog, int id, Qt::Key key,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);

class Script {
 public:
  Script() = default;
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  ~Script();

  Script& On(std::string_view template_name, std::function<void(QDialog&)> action);
  // The same on whichever toolkit dialog is on top.
  Script& OnTop(std::function<void(QDialog&)> action);
  // `check` runs first, on the window as it shows.
  Script& AnswerMessageBox(int button = toolkit::kIdOk,
                           std::function<void(QMessageBox&)> check = {});
  Script& OnMessageBox(std::function<void(QMessageBox&)> action);
  Script& ChooseFile(std::string path, std::function<void(QFileDialog&)> check = {});
  Script& CancelChooser(std::function<void(QFileDialog&)> check = {});
  Script& OnChooser(std::function<void(QFileDialog&)> action);
  Script& Until(std::string what, std::function<bool()> condition);

  std::size_t steps_left() const { return steps_.size(); }
  // Drops the steps left and stops acting.
  void Stop();

  static constexpr std::chrono::milliseconds kPatience{5000};

 private:
  struct Step {
    std::string what;
    // Whether the step can run now; sets the window to act on, if any.
    std::function<bool(QWidget*& window)> ready;
    std::function<void(QWidget* window)> act;
  };
  // A step acting on the window `find` gives once there is one.
  static Step OnWindow(std::string what, std::function<QWidget*()> find,
                       std::function<void(QWidget&)> act);
  Script& Add(Step step);
  void Tick();

  std::deque<Step> steps_;
  std::unique_ptr<QTimer> timer_;
  std::chrono::steady_clock::time_point waiting_since_;
  bool acting_ = false;    // a step's action is queued and has not started
  bool rescuing_ = false;  // a step never came: closing every modal window
};

class QtTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Script user;
  std::unique_ptr<toolkit::qt::QtBackend> backend;
};

}  // namespace qt_test
