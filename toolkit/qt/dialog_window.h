// One modal dialog built from a template: a QDialog with a widget per
// control, and the toolkit::Dialog handle its procedure works through.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "toolkit/dialog_core.h"
#include "toolkit/qt/dialog_units.h"
#include "toolkit/toolkit.h"

class QAbstractButton;
class QListWidget;

namespace toolkit::qt {

class DialogWindow : public QDialog, public DialogCore {
  Q_OBJECT

 public:
  DialogWindow(const Template& tmpl, DialogProc proc, std::intptr_t param, QWidget* parent);

  // Sends the opening message, then runs the modal loop unless the
  // procedure ended the dialog already; returns the procedure's result.
  int Run();

  bool IsEnabled(int id) const override;
  void Enable(int id, bool on) override;
  int Focus() const override;
  void SetFocus(int id) override;
  void ListReset(int id) override;
  void ListInsert(int id, int index, std::string_view line) override;
  void ListDelete(int id, int index) override;
  int ListSelection(int id) const override;
  void ListSelect(int id, int index) override;
  // A file a later start of the program handed over: as if dropped.
  void HandOver(std::string path) { Dropped(std::move(path)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Local files only; the first of several.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Tab and Shift+Tab, from any control: the stops the toolkit's rule gives.
  bool focusNextPrevChild(bool next) override;

 public slots:
  // Qt's ways of cancelling a dialog go to the procedure as command 2.
  void reject() override;

 private:
  static QWidget* WidgetOf(const ControlState& state) {
    return static_cast<QWidget*>(state.window);
  }
  static QListWidget* ListWidget(const ControlState& list);
  QWidget* Create(ControlState& state, BaseUnits base);
  // The control's widget of its kind, with its signals connected.
  QWidget* NewWidget(const Control& control, std::size_t index);
  QListWidget* NewList(const Control& control, std::size_t index);
  void ShowSelection(ControlState& list, int index);
  void OnListSelection(ControlState& list);
  void OnListPressed(ControlState& list, int row);
  bool HandleKey(const QKeyEvent& event, const ControlState* from);
  ControlState* FocusedState();
  void FocusByKey(ControlState& state) override;
  bool SchedulePosted() override;
  void CloseWindow(int result) override;
  void ShowCaption(std::string_view text) override;
  void ShowText(ControlState& state) override;
  void ShowLimit(ControlState& state) override;
  std::optional<bool> ShownCheck(const ControlState& state) const override;
  bool ShowCheck(ControlState& state, bool on) override;
  std::optional<std::string> TypedText(const ControlState& edit) const override;

  // The list a mouse press landed on the selected line of, until Qt reports
  // the press.
  const ControlState* pressed_on_selection_ = nullptr;
};

}  // namespace toolkit::qt
