// A test-only Qt plugin that plays the user in the real program. Loaded into
// an unchanged `muro` by Qt itself (QT_PLUGIN_PATH pointing at the folder
// above "generic/", QT_QPA_GENERIC_PLUGINS=murodriver), it opens the file
// chooser twice from the main window, the first time moving it to another
// folder, and leaves by Exit (or only reports, see Reporter). A window that
// never comes ends the program with exit code 3 and a line on stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"

namespace {

namespace window_ids = editor::main_window_ids;
using Clock = std::chrono::steady_clock;

QWidget* MainWindowButton(int id) {
  QWidget* top = QApplication::activeModalWidget();
  if (top == nullptr || top->objectName() != QStringLiteral("EDITOR")) return nullptr;
  return top->findChild<QPushButton*>(QStringLiteral("id%1").arg(id), Qt::FindDirectChildrenOnly);
}

QFileDialog* Chooser() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// With MURODRIVER_REPORT naming a file, the driver only looks: it writes each
// message box's text there and answers it, then the main window's caption and
// unit list, and leaves by Exit.
class Reporter : public QObject {
 public:
  explicit Reporter(QString path) : report_(std::move(path)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          since_ = Clock::now();
          connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
          timer_.start(20);
        },
        Qt::QueuedConnection);
  }

 private:
  void Tick() {
    QWidget* top = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(top)) {
      Write("message: " + box->text());
      box->accept();
    } else if (QWidget* exit = MainWindowButton(window_ids::kExitButton)) {
      timer_.stop();
      Write("caption: " + top->windowTitle());
      if (auto* list = top->findChild<QListWidget*>(QStringLiteral("id%1").arg(window_ids::kUnitList)))
        for (int i = 0; i < list->count(); ++i) Write("unit: " + list->item(i)->text());
      QMetaObject::invokeMethod(
          this, [exit] { QTest::mouseClick(exit, Qt::LeftButton); }, Qt::QueuedConnection);
      return;
    } else if (Clock::now() - since_ > std::chrono::seconds(20)) {
      std::fprintf(stderr, "murodriver: the main window never came\n");
      std::_Exit(3);
    }
  }
  void Write(const QString& line) {
    QFile file(report_);
    if (file.open(QIODevice::Append)) file.write((line + QLatin1Char('\n')).toUtf8());
  }

  QString report_;
  QTimer timer_;
  Clock::time_point since_;
};

class Driver : public QObject {
 public:
  Driver() {
    auto on_main_window = [](int id) -> Step {
      return {[id] { return MainWindowButton(id); },
              [id] {
                if (QWidget* button = MainWindowButton(id)) QTest::mouseClick(button, Qt::LeftButton);
              }};
    };
    auto cancel_chooser = [](bool wander) -> Step {
      return {[] { return Chooser(); },
              [wander] {
                QFileDialog* chooser = Chooser();
                if (chooser == nullptr) return;
                if (wander) chooser->setDirectory(QDir::rootPath());  // leaves history behind
                chooser->reject();
              }};
    };
    steps_ = {on_main_window(window_ids::kLoadButton), cancel_chooser(true),
              on_main_window(window_ids::kLoadButton), cancel_chooser(false),
              on_main_window(window_ids::kExitButton)};
    // The timer starts from the event loop: none runs while plugins load.
    QMetaObject::invokeMethod(this, [this] { Start(); }, Qt::QueuedConnection);
  }

 private:
  struct Step {
    std::function<QWidget*()> window;  // the window it acts on, once it is up
    std::function<void()> act;
  };

  void Start() {
    since_ = Clock::now();
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(20);
  }

  void Tick() {
    if (next_ == steps_.size()) return timer_.stop();
    if (steps_[next_].window() != nullptr) {
      // Acted on from the loop, not from the timer: an action that opens a
      // modal window returns only when that window closes.
      QMetaObject::invokeMethod(this, steps_[next_].act, Qt::QueuedConnection);
      ++next_;
      since_ = Clock::now();
    } else if (Clock::now() - since_ > std::chrono::seconds(20)) {
      std::fprintf(stderr, "murodriver: the window for step %zu never came\n", next_ + 1);
      std::_Exit(3);
    }
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
  Clock::time_point since_;
};

class DriverPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    if (key != QStringLiteral("murodriver")) return nullptr;
    const QString report = qEnvironmentVariable("MURODRIVER_REPORT");
    if (!report.isEmpty()) return new Reporter(report);
    return new Driver;
  }
};

}  // namespace

#include "driver_plugin.moc"
