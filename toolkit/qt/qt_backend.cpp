#include "toolkit/qt/qt_backend.h"

#include <cstdio>
#include <map>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "toolkit/qt/dialog_window.h"
#include "toolkit/qt/instance_lock.h"
#include "toolkit/qt/text_codec.h"

namespace toolkit::qt {
namespace {

constexpr QByteArrayView kRaiseRequest = "raise\n";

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

struct QtBackend::State {
  std::vector<DialogWindow*> open;  // bottom to top
  std::map<std::string, std::unique_ptr<QLocalServer>, std::less<>> servers;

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
  struct Pop {
    std::vector<DialogWindow*>& open;
    ~Pop() { open.pop_back(); }
  } pop{state_->open};
  return window.Run();
}

int QtBackend::ShowMessage(Dialog* owner, std::string_view text, std::string_view caption,
                           Icon icon, Buttons buttons) {
  QMessageBox box(BoxIcon(icon), ToUnicode(caption, TextKind::FileName),
                  ToUnicode(text, TextKind::FileName), QMessageBox::NoButton, WindowOf(owner));
  box.setTextFormat(Qt::PlainText);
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

bool QtBackend::ClaimSingleInstance(std::string_view name) {
  const std::string path = InstanceSocketPath(name);
  if (path.empty()) {
    std::fputs("muro: no safe place for the single-instance lock; running without it\n", stderr);
    return true;
  }
  const QString server_name = QFile::decodeName(QByteArray::fromStdString(path));
  {
    QLocalSocket socket;
    socket.connectToServer(server_name);
    if (socket.waitForConnected(1000)) {
      socket.write(kRaiseRequest.data(), kRaiseRequest.size());
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return false;
    }
  }
  // Nobody answers: what is left is a dead instance's socket, if anything.
  QLocalServer::removeServer(server_name);
  // The folder is the user's alone, so the socket needs no access options.
  auto server = std::make_unique<QLocalServer>();
  if (!server->listen(server_name)) return true;  // run alone rather than not at all
  QLocalServer* listening = server.get();
  State* state = state_.get();
  const std::string wanted(name);
  QObject::connect(listening, &QLocalServer::newConnection, listening, [listening, state, wanted] {
    while (QLocalSocket* peer = listening->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, state, wanted] {
        while (peer->canReadLine())
          if (peer->readLine() == kRaiseRequest) state->Raise(wanted);
      });
    }
  });
  state_->servers.insert_or_assign(wanted, std::move(server));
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
