#include "toolkit/qt/qt_backend.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include "common/scope_exit.h"
#include "toolkit/qt/dialog_window.h"
#include "toolkit/qt/instance_lock.h"
#include "toolkit/qt/text_codec.h"

namespace toolkit::qt {
namespace {

QWidget* WindowOf(Dialog* owner) { return dynamic_cast<DialogWindow*>(owner); }

QMessageBox::Icon BoxIcon(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Stop: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// "Saved Games (*.sav)" with "*.sav" is one entry as it stands; a
// description without its patterns gets them appended, as Qt reads them from
// the parentheses at the end. Several patterns are separated by ';'.
QString NameFilter(const FileFilter& filter) {
  const QString description = ToUnicode(filter.description);
  QString patterns = ToUnicode(filter.pattern, TextKind::FileName);
  patterns.replace(u';', u' ');
  if (patterns.isEmpty() || description.endsWith(QStringLiteral("(%1)").arg(patterns)))
    return description;
  return description.isEmpty() ? patterns : QStringLiteral("%1 (%2)").arg(description, patterns);
}

void BringForward(QWidget* window) {
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

// One later start's connection: its request, read as it comes.
struct Peer {
  explicit Peer(int fd) : fd(fd) {}
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  int fd;
  std::string received;
  std::unique_ptr<QSocketNotifier> notifier;
  ~Peer() {
    notifier.reset();  // before its socket goes
    ::close(fd);
  }
};

// The socket later starts of `name` knock at, while this one runs.
struct Listener {
  Listener(std::string name, std::string path, int fd)
      : name(std::move(name)), path(std::move(path)), fd(fd) {}
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  std::string name, path;
  int fd;
  std::unique_ptr<QSocketNotifier> notifier;
  std::vector<std::unique_ptr<Peer>> peers;
  ~Listener() {
    peers.clear();
    notifier.reset();
    ::close(fd);
    ::unlink(path.c_str());
  }
};

struct QtBackend::State {
  std::vector<DialogWindow*> open;  // bottom to top
  std::vector<std::unique_ptr<Listener>> listeners;

  void Accept(Listener& listener) {
    for (int fd; (fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
      auto peer = std::make_unique<Peer>(fd);
      Peer* raw = peer.get();
      peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(peer->notifier.get(), &QSocketNotifier::activated, peer->notifier.get(),
                       [this, &listener, raw] { Read(listener, *raw); });
      listener.peers.push_back(std::move(peer));
    }
  }

  // Each whole request line asks for a raise; the connection goes at its end.
  void Read(Listener& listener, Peer& peer) {
    char buffer[64];
    const ssize_t got = ::recv(peer.fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      peer.received.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = peer.received.find('\n')) != std::string::npos;) {
        const std::string_view line = std::string_view(peer.received).substr(0, end + 1);
        if (line == kRaiseRequest) Raise(listener.name);
        if (auto file = OpenRequestFile(line.substr(0, end))) HandOver(listener.name, std::move(*file));
        peer.received.erase(0, end + 1);
      }
      if (peer.received.size() < kLongestRequest) return;  // no line is that long
    } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      return;
    }
    peer.notifier->setEnabled(false);
    // Later, out of the peer's own notifier's signal.
    QMetaObject::invokeMethod(
        listener.notifier.get(),
        [&listener, raw = &peer] {
          std::erase_if(listener.peers, [raw](const auto& p) { return p.get() == raw; });
        },
        Qt::QueuedConnection);
  }

  // A later start asked for the window carrying `name`: that window comes
  // forward, and the modal window above it, if any, stays on top of it.
  void Raise(const std::string& name) {
    for (DialogWindow* window : open) {
      if (window->Tmpl().window_name != name) continue;
      BringForward(window);
      if (QWidget* top = QApplication::activeModalWidget(); top != nullptr && top != window)
        BringForward(top);
      return;
    }
  }

  // A later start's file, to the window carrying `name` as a drop; nothing
  // while that window is not open yet.
  void HandOver(const std::string& name, std::string file) {
    for (DialogWindow* window : open)
      if (window->Tmpl().window_name == name) return window->HandOver(std::move(file));
  }
};

QtBackend::QtBackend() : state_(std::make_unique<State>()) {
  // Qt's file chooser keeps its history, last folder and view in QSettings
  // (organisation "QtProject"), read when one opens and written when it
  // closes. The program keeps nothing but muro.ini, so those settings go
  // where no file can ever be: none is found, and writing fails untried.
  for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
    QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null"));
}
QtBackend::~QtBackend() = default;

int QtBackend::RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
                        std::intptr_t param) {
  DialogWindow window(tmpl, proc, param, WindowOf(owner));
  state_->open.push_back(&window);
  const common::ScopeExit pop([this] { state_->open.pop_back(); });
  return window.Run();
}

int QtBackend::ShowMessage(Dialog* owner, std::string_view text, std::string_view caption,
                           Icon icon, Buttons buttons) {
  QMessageBox box(BoxIcon(icon), ToUnicode(caption, TextKind::FileName),
                  ToUnicode(text, TextKind::FileName), QMessageBox::NoButton, WindowOf(owner));
  box.setTextFormat(Qt::PlainText);
  if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ||
      buttons == Buttons::YesNoCancel) {
    // Yes is the default, as Windows has it, unless No is asked for; Escape
    // answers Cancel, or No.
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    box.setEscapeButton(buttons == Buttons::YesNoCancel ? box.addButton(QMessageBox::Cancel) : no);
    box.setDefaultButton(buttons == Buttons::YesNoDefaultNo ? no : yes);
    box.exec();
    if (box.clickedButton() == yes) return kIdYes;
    if (box.clickedButton() == no) return kIdNo;
    return buttons == Buttons::YesNo ? kIdNo : kIdCancel;
  }
  // Escape answers Cancel, or OK when that is the only button.
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  if (buttons == Buttons::OkCancel) box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(ok);
  box.exec();
  return box.clickedButton() == ok ? kIdOk : kIdCancel;
}

std::optional<OpenFileResult> QtBackend::ChooseFile(const OpenFileRequest& request) {
  // Qt's own dialog rather than the platform's, the same on every desktop;
  // over the dialog on top, so that window managers keep it in front.
  QFileDialog chooser(state_->open.empty() ? nullptr : state_->open.back());
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const FileFilter& filter : request.filters) filters.append(NameFilter(filter));
  if (!filters.isEmpty()) {
    chooser.setNameFilters(filters);
    chooser.selectNameFilter(filters.first());
  }
  // Always set, or it would open where the previous chooser was left.
  chooser.setDirectory(request.initial_dir.empty()
                           ? QDir::currentPath()
                           : QFile::decodeName(QByteArray::fromStdString(request.initial_dir)));
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = chooser.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const QFileInfo file(chosen.first());
  if (!file.isFile()) return std::nullopt;
  // Paths stay in the file system's own encoding, so they open as they are.
  const std::string path =
      QFile::encodeName(QDir::toNativeSeparators(file.absoluteFilePath())).toStdString();
  const std::size_t name = static_cast<std::size_t>(QFile::encodeName(file.fileName()).size());
  return OpenFileResult{path, path.size() - name};
}

bool QtBackend::ClaimSingleInstance(std::string_view name, std::string_view file) {
  const std::string path = InstanceSocketPath(name);
  if (path.empty()) {
    std::fputs("muro: no safe place for the single-instance lock; running without it\n", stderr);
    return true;
  }
  if (AskToRaise(path, file)) return false;
  // Nobody answers: what is left is a dead instance's socket, if anything.
  const int fd = ListenForLaterStarts(path);
  if (fd < 0) return true;  // run alone rather than not at all
  auto listener = std::make_unique<Listener>(std::string(name), path, fd);
  Listener* raw = listener.get();
  listener->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  State* state = state_.get();
  QObject::connect(listener->notifier.get(), &QSocketNotifier::activated, listener->notifier.get(),
                   [state, raw] { state->Accept(*raw); });
  std::erase_if(state_->listeners, [&](const auto& l) { return l->name == name; });
  state_->listeners.push_back(std::move(listener));
  return true;
}

int RunApplication(int& argc, char** argv, int (*body)()) {
  QApplication application(argc, argv);
  QtBackend backend;
  SetBackend(&backend);
  const int result = body();
  SetBackend(nullptr);
  return result;
}

}  // namespace toolkit::qt
