// One modal dialog built from a template: a QDialog with a widget per
// control, and the toolkit::Dialog handle its procedure works through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "toolkit/dialog_core.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/toolkit.h"

class QAbstractButton;
class QListWidget;

namespace toolkit::qt {

QFont DialogFont(std::string_view face, int points);

class DialogWindow : public QDialog, public DialogCore {
  Q_OBJECT

 public:
  DialogWindow(const Template& tmpl, DialogProc proc, std::intptr_t param, QWidget* parent);

  // Sends the opening message, then runs the modal loop unless the
  // procedure ended the dialog already; returns the procedure's result.
  int Run();

  using Dialog::Text;
  std::string Text(int id) const override;
  void SetText(int id, std::string_view text) override;
  void SetCaption(std::string_view text) override;
  bool IsChecked(int id) const override;
  void Check(int id, bool on) override;
  bool IsEnabled(int id) const override;
  void Enable(int id, bool on) override;
  int Focus() const override;
  void SetFocus(int id) override;
  void ListReset(int id) override;
  int ListAdd(int id, std::string_view line) override;
  void ListInsert(int id, int index, std::string_view line) override;
  void ListDelete(int id, int index) override;
  int ListCount(int id) const override;
  int ListSelection(int id) const override;
  void ListSelect(int id, int index) override;
  std::string ListLine(int id, int index) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  // Qt's ways of cancelling a dialog go to the procedure as command 2.
  void reject() override;

 private:
  struct Item {
    const Control* control = nullptr;
    QWidget* widget = nullptr;
    std::string text;      // what was last set (edits: may differ from what is shown)
    bool checked = false;  // kinds that hold no check of their own
    int selection = -1;    // list boxes: the selection last seen
    bool pressed_on_selection = false;  // list boxes: a mouse press on the selected line
    int refused = -1;  // list boxes: the line the procedure put the selection back from,
                       // until the user's next key or click on the list
  };

  Item* Find(int id);
  const Item* Find(int id) const;
  QListWidget* List(int id, Item** item = nullptr);
  const QListWidget* List(int id) const;
  QWidget* Create(std::size_t index, BaseUnits base);
  void CheckRadioRun(std::size_t index);
  void ShowSelection(Item& item, int index);
  void OnListSelection(Item& item);
  void OnListPressed(Item& item, int row);
  bool HandleKey(const QKeyEvent& event, const Item* from);
  void PressEnter(const Item* from);
  bool SchedulePosted() override;
  void CloseWindow(int result) override;

  std::vector<Item> items_;  // template order
};

}  // namespace toolkit::qt
