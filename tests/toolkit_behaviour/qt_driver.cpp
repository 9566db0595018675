// The behaviour suite's user on the Qt back end: real widgets on the
// offscreen platform, driven by QTest's mouse and key events.
#include <QFile>
#include <QScreen>
#include <QTest>

#include "tests/support/qt_test_support.h"
#include "tests/toolkit_behaviour/driver.h"

namespace behaviour {
namespace {

// Key_Return is the main Enter key; Key_Enter would be the keypad's. Shift+Tab reaches widgets as
// Key_Backtab, and the caller adds the Shift modifier.
Qt::Key KeyOf(Key key) {
  switch (key) {
    case Key::Enter: return Qt::Key_Return;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Tab: return Qt::Key_Tab;
    case Key::ShiftTab: return Qt::Key_Backtab;
    case Key::Up: return Qt::Key_Up;
    case Key::Down: return Qt::Key_Down;
  }
  return Qt::Key_Return;
}

std::string FileNameText(const QString& text) { return QFile::encodeName(text).toStdString(); }

// What the fixture qt_test::QtTest does around a test, around the driver's life.
class QtDriver : public Driver {
 public:
  // The application comes first because Qt widgets can only be made once it exists; that is also
  // why the back end is created here and not in a member initializer.
  QtDriver() {
    qt_test::App();
    backend_ = std::make_unique<toolkit::qt::QtBackend>();
    toolkit::SetBackend(backend_.get());
  }
  // The order matters: unplayed steps are counted before the script stops, and the back end is
  // uninstalled before it is destroyed. Windows left open are reported and hidden so that they do
  // not stay up into the next test.
  ~QtDriver() override {
    EXPECT_EQ(user.steps_left(), 0u) << "acts were never played";
    user.Stop();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) {
        ADD_FAILURE() << "a window is still open: " << window->objectName().toStdString();
        window->hide();
      }
    toolkit::SetBackend(nullptr);
    backend_.reset();
    // Objects given to deleteLater wait for an event loop, and none need run after this, so their
    // deletion is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  int Run(std::string_view name, toolkit::DialogProc proc, std::vector<Act> acts,
          std::intptr_t param) override {
    // Everything is queued before the dialog opens, since DialogBoxParam returns only when it has
    // closed.
    for (Act& act : acts) Add(std::move(act));
    return toolkit::DialogBoxParam(name, nullptr, proc, param);
  }

  const std::vector<Box>& boxes() const override { return boxes_; }

  Placement Where(toolkit::Dialog& dialog) const override {
    // A cast sideways from the toolkit's interface to the widget that also implements it; it
    // throws std::bad_cast if the object is no QWidget.
    const QWidget& window = dynamic_cast<QWidget&>(dialog);
    const auto rect = [](const QRect& r) { return toolkit::Rect{r.x(), r.y(), r.width(), r.height()}; };
    return {rect(window.frameGeometry()), rect(window.geometry()),
            rect(window.screen()->availableGeometry())};
  }

 private:
  void Add(Act act) {
    using qt_test::Handle;
    if (act.kind == Act::Kind::Answer) {
      user.AnswerMessageBox(act.id, [this](QMessageBox& box) {
        QWidget* owner = box.parentWidget();
        toolkit::Dialog* dialog = owner ? Handle(*owner) : nullptr;
        // A box without a parent, or whose parent has no toolkit handle, is recorded with an empty
        // owner. It counts as modal only if it is flagged so and is also the active modal window.
        boxes_.push_back({FileNameText(box.text()), FileNameText(box.windowTitle()),
                          dialog ? std::string(dialog->Tmpl().name) : std::string(),
                          box.isModal() && qt_test::ActiveModal() == &box});
      });
      return;
    }
    // The act moves into the closure because the step is played after Add has returned. The focus
    // is likewise looked up when the step runs, not when it is queued.
    user.OnTop([act = std::move(act)](QDialog& d) {
      toolkit::Dialog& dialog = *Handle(d);
      switch (act.kind) {
        case Act::Kind::Click: qt_test::Click(d, act.id); return;
        case Act::Kind::Type: qt_test::Type(d, act.id, QString::fromStdString(act.text)); return;
        case Act::Kind::Press:
          qt_test::Press(d, dialog.Focus(), KeyOf(act.key),
                         act.key == Key::ShiftTab ? Qt::ShiftModifier : Qt::NoModifier);
          return;
        case Act::Kind::PressCtrl:
          // The letter must be upper case: 'C' - 'A' is 2, and Key_A + 2 is Key_C.
          qt_test::Press(d, dialog.Focus(), static_cast<Qt::Key>(Qt::Key_A + (act.text[0] - 'A')),
                         act.shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
          return;
        case Act::Kind::Select: qt_test::ClickLine(d, act.id, act.line); return;
        case Act::Kind::DoubleClick: qt_test::DoubleClickLine(d, act.id, act.line); return;
        case Act::Kind::Close: d.close(); return;
        case Act::Kind::Focus:
          // An id that is not found leaves the focus where it was, without failing the test.
          if (QWidget* control = qt_test::FindControl(d, act.id))
            control->setFocus(Qt::MouseFocusReason);
          return;
        case Act::Kind::Inspect: act.inspect(dialog); return;
        case Act::Kind::Answer: return;
        case Act::Kind::Drop: {
          QList<QUrl> urls;
          for (const std::string& file : act.files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
          qt_test::DropUrls(d, urls);
          return;
        }
      }
    });
  }

  qt_test::Script user;
  std::unique_ptr<toolkit::qt::QtBackend> backend_;
  std::vector<Box> boxes_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() { return std::make_unique<QtDriver>(); }

}  // namespace behaviour
