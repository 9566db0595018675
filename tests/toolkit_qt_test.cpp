// The Qt back end with real widgets on the offscreen platform: what only it
// has (widgets, fonts, keys with modifiers, Qt's list quirks, the chooser,
// the instance lock). The behaviour every back end shares is in
// tests/toolkit_behaviour.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/probe_dialog.h"
#include "tests/toolkit_behaviour/enter_cases.h"
#include "toolkit/dialog_core.h"
#include "toolkit/qt/instance_lock.h"
#include "tests/support/qt_test_support.h"

namespace {

using toolkit::Kind;
using toolkit::Message;
using toolkit::Notify;
using qt_test::Handle;

// Fixture for the dialog tests. A dialog runs its own modal loop, so a test queues the user's
// steps through `user` first and then opens the dialog, and that call returns once the steps have
// ended it. Checks on the live dialog therefore sit inside the queued callbacks, and checks on the
// messages it received mostly come after the call, from probe::Record().
class QtToolkit : public qt_test::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    // The record is global and would carry messages over from the test before. The reset comes
    // first because it also wipes end_on, the command ids on which the probe procedure ends the
    // dialog with that id as its result.
    probe::Record() = {};
    probe::Record().end_on = {1, 2};
  }
  static int Open(std::string_view name = "probe", toolkit::DialogProc proc = probe::PROBEDLGPROC) {
    return toolkit::DialogBoxParam(name, nullptr, proc);
  }
  // Copies the commands in the order they arrived and leaves out other messages such as Init. It
  // can be called while a dialog is still open, as the check for silent list changes does.
  static std::vector<Message> Commands() {
    std::vector<Message> out;
    for (const Message& m : probe::Record().messages)
      if (m.type == Message::Type::Command) out.push_back(m);
    return out;
  }
  static std::vector<int> CommandIds() {
    std::vector<int> ids;
    for (const Message& m : Commands()) ids.push_back(m.id);
    return ids;
  }
};

// The dialog font as the old dialog manager measured it, worked out here
// from the font itself rather than through the back end.
struct Expected {
  QFont font;
  int base_x;
  int base_y;
  // Adding half the divisor rounds to the nearest pixel: with base_x 7, an x of 10 gives (70 + 2)
  // / 4 = 18, where plain integer division gives 17. Position and size are rounded separately, so
  // the right edge may differ by a pixel from x + w converted in one go.
  QRect Pixels(const toolkit::Rect& r) const {
    return {(r.x * base_x + 2) / 4, (r.y * base_y + 4) / 8, (r.w * base_x + 2) / 4,
            (r.h * base_y + 4) / 8};
  }
};

Expected ExpectedFor(const toolkit::Template& tmpl) {
  // Carlito stands in for "MS Sans Serif", which Linux lacks.
  const QString face =
      tmpl.font == "MS Sans Serif"
          ? QStringLiteral("Carlito")
          : QString::fromLatin1(tmpl.font.data(), static_cast<qsizetype>(tmpl.font.size()));
  QFont font(face, tmpl.points);
  font.setStyleHint(QFont::SansSerif);
  const QFontMetrics metrics(font);
  int letters = 0;
  for (char c = 'A'; c <= 'Z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
  for (char c = 'a'; c <= 'z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
  // The 26 is half of the 52 letters and rounds the average to nearest: a sum of 350 gives 376 /
  // 52 = 7, while 350 / 52 would give 6.
  return {font, (letters + 26) / 52, metrics.height()};
}

// qobject_cast yields null for a widget of another class, and for a null widget too, so no
// separate check is needed. Both push button kinds map to the same class; whether one is the
// default has to be tested on the button itself.
bool IsWidgetOfKind(QWidget* widget, Kind kind) {
  switch (kind) {
    case Kind::PushButton:
    case Kind::DefPushButton: return qobject_cast<QPushButton*>(widget) != nullptr;
    case Kind::Edit: return qobject_cast<QLineEdit*>(widget) != nullptr;
    case Kind::Static: return qobject_cast<QLabel*>(widget) != nullptr;
    case Kind::ListBox: return qobject_cast<QListWidget*>(widget) != nullptr;
    case Kind::GroupBox: return qobject_cast<QGroupBox*>(widget) != nullptr;
    case Kind::CheckBox: return qobject_cast<QCheckBox*>(widget) != nullptr;
    case Kind::RadioButton: return qobject_cast<QRadioButton*>(widget) != nullptr;
  }
  return false;
}

TEST_F(QtToolkit, EveryControlIsAWidgetAtThePixelRectangleOfItsDialogUnits) {
  user.On("probe", [](QDialog& d) {
    const Expected expected = ExpectedFor(probe::kProbe);
    EXPECT_EQ(toolkit::qt::MeasureBaseUnits("MS Sans Serif", 8),
              (toolkit::qt::BaseUnits{expected.base_x, expected.base_y}));
    // QFontInfo tells which font was really found, while d.font() holds what was asked for; a
    // machine without Carlito fails on this line.
    EXPECT_EQ(QFontInfo(d.font()).family(), "Carlito");
    EXPECT_EQ(d.size(), expected.Pixels(probe::kProbe.rect).size());
    EXPECT_EQ(d.windowTitle(), "Probe");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);

    for (const toolkit::Control& control : probe::kProbe.controls) {
      const QString text = QString::fromLatin1(control.text.data(),
                                               static_cast<qsizetype>(control.text.size()));
      QWidget* widget = nullptr;
      // Controls without an id of their own share kNoId and cannot be looked up by it, so the
      // label with the same text is taken. If two labels had equal text, the last one found would
      // be used.
      if (control.id == toolkit::kNoId) {
        for (auto* label : d.findChildren<QLabel*>())
          if (label->text() == text) widget = label;
      } else {
        widget = qt_test::FindControl(d, control.id);
      }
      ASSERT_NE(widget, nullptr) << text.toStdString();
      SCOPED_TRACE("control " + std::to_string(control.id) + " " + text.toStdString());
      EXPECT_TRUE(IsWidgetOfKind(widget, control.kind));
      EXPECT_EQ(widget->geometry(), expected.Pixels(control.rect));
      EXPECT_EQ(widget->accessibleName(),
                QString::fromStdString(toolkit::AccessibleName(probe::kProbe, control)));
      const Qt::FocusPolicy focus = control.kind == Kind::Static || control.kind == Kind::GroupBox
                                        ? Qt::NoFocus
                                    : (control.style & toolkit::style::kTabStop) ? Qt::StrongFocus
                                                                                 : Qt::ClickFocus;
      EXPECT_EQ(widget->focusPolicy(), focus);
      if (auto* button = qobject_cast<QPushButton*>(widget)) {
        EXPECT_EQ(button->isDefault(), control.kind == Kind::DefPushButton);
        // Qt turns autoDefault on for push buttons inside a QDialog, which makes the focused one
        // the default for Enter. It has to be off for the default to stay with the DefPushButton.
        EXPECT_FALSE(button->autoDefault());
      }
    }
    auto* fixed = qt_test::Control<QLineEdit>(d, probe::kReadOnly);
    EXPECT_TRUE(fixed->isReadOnly());
    EXPECT_EQ(fixed->text(), "fixed");
    qt_test::Click(d, 2);
  });
  EXPECT_EQ(Open(), 2);
}

// As in the main window: the group box comes after the radio buttons it frames.
constexpr std::array kFramedControls{
    toolkit::Control{probe::kRadioOne, Kind::RadioButton, "One", {10, 12, 40, 10}, 0},
    toolkit::Control{probe::kRadioTwo, Kind::RadioButton, "Two", {10, 24, 40, 10}, 0},
    toolkit::Control{probe::kGroup, Kind::GroupBox, "Show", {5, 2, 52, 36}, 0},
    toolkit::Control{2, Kind::PushButton, "Cancel", {60, 10, 40, 14}, toolkit::style::kTabStop},
};
const toolkit::Template kFramed{
    .name = "FRAMED", .caption = "Framed", .rect = {20, 20, 110, 44}, .window_name = {},
    .controls = kFramedControls};

TEST_F(QtToolkit, AGroupBoxListedAfterTheControlsItFramesLiesBehindThem) {
  user.On("framed", [](QDialog& d) {
    QWidget* radio = qt_test::FindControl(d, probe::kRadioTwo);
    // childAt gives the topmost child at the point. If the group box lay on top it would be
    // returned here, and mouse clicks would land on it and not on the radio button.
    EXPECT_EQ(d.childAt(radio->geometry().center()), radio);
    qt_test::Click(d, probe::kRadioTwo);
    qt_test::Click(d, 2);
  });
  EXPECT_EQ(backend->RunModal(kFramed, nullptr, probe::PROBEDLGPROC, 0), 2);
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kRadioTwo, 2}));
}

// Runs once for each EnterCase, which names the template to open, the control to focus and the
// commands that a single Enter must send.
class EnterKey : public QtToolkit, public ::testing::WithParamInterface<EnterCase> {};

// Held modifiers change nothing: Ctrl+Enter is Enter, and never quits a
// window that has no default button.
const Qt::KeyboardModifiers kHeld[] = {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier,
                                       Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier};

TEST_P(EnterKey, PressesTheFocusedButtonElseTheDefaultButtonElseNothingWhateverIsHeld) {
  const EnterCase& c = GetParam();
  // With no ending ids, a button pressed by Enter reports its command and the dialog stays open
  // for the remaining presses. End(0) below closes it at last.
  probe::Record().end_on = {};
  user.On(c.tmpl, [&c](QDialog& d) {
    toolkit::Dialog* dialog = Handle(d);
    dialog->SetFocus(c.focus);
    ASSERT_EQ(dialog->Focus(), c.focus);
    for (Qt::KeyboardModifiers held : kHeld) {
      qt_test::Press(d, c.focus, Qt::Key_Return, held);
      // The keypad's Enter is a key code of its own in Qt and arrives with KeypadModifier, so both
      // codes are tried under each held modifier.
      qt_test::Press(d, c.focus, Qt::Key_Enter, held | Qt::KeypadModifier);
    }
    EXPECT_TRUE(d.isVisible());
    dialog->End(0);
  });
  Open(c.tmpl);
  std::vector<int> each;
  // Two keys under five modifier sets make ten presses: a case that expects {1} must yield ten 1s,
  // and a case that expects nothing must yield an empty list.
  for (std::size_t i = 0; i < 2 * std::size(kHeld); ++i)
    each.insert(each.end(), c.commands.begin(), c.commands.end());
  EXPECT_EQ(CommandIds(), each);
}

// GoogleTest takes the returned string as part of the test name, so `what` must be unique among
// the cases and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterKey,
    ::testing::ValuesIn(kEnterCases),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(QtToolkit, EscapeAndCloseSendCommandTwoAndAnIgnoringProcedureKeepsTheWindow) {
  // Command 2 is left out, so the probe procedure receives it without ending the dialog.
  probe::Record().end_on = {1};
  user.On("probe", [](QDialog& d) {
    qt_test::Press(d, probe::kEdit, Qt::Key_Escape);
    qt_test::Press(d, probe::kEdit, Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(d.isVisible());
    // close() reports whether the window really closed. It turns into command 2 first, and the
    // window stays because the procedure does not act on it.
    EXPECT_FALSE(d.close());
    EXPECT_TRUE(d.isVisible());
    probe::Record().end_on = {2};
    EXPECT_TRUE(d.close());
  });
  EXPECT_EQ(Open(), 2);
  EXPECT_EQ(CommandIds(), (std::vector<int>{2, 2, 2, 2}));
}

// Qt's list widget: what it shows of the procedure's selection, and which of
// its mouse and key events are the user's clicks on lines.
TEST_F(QtToolkit, TheListWidgetShowsTheSelectionAndOnlyLeftClicksOnLinesAndKeysNotify) {
  user.On("probe", [](QDialog& d) {
    toolkit::Dialog* dialog = Handle(d);
    auto* list = qt_test::Control<QListWidget>(d, probe::kList);
    for (const char* line : {"alpha", "beta", "gamma"}) dialog->ListAdd(probe::kList, line);
    dialog->ListSelect(probe::kList, 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->item(1)->isSelected());
    // Filling the list and selecting from code must not notify; a procedure that sets the
    // selection while handling SelChange would otherwise call itself again.
    EXPECT_TRUE(Commands().empty());

    qt_test::ClickLine(d, probe::kList, 0);
    qt_test::ClickLine(d, probe::kList, 0);  // the same line: reported again
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());  // not a click on a line
    // In Qt's single-selection mode Ctrl+click on the selected line deselects it. Here the line
    // must stay selected, and the click still counts as a SelChange.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());  // cannot clear it
    EXPECT_EQ(dialog->ListSelection(probe::kList), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(dialog->ListSelection(probe::kList), 1);
    qt_test::DoubleClickLine(d, probe::kList, 2);
    EXPECT_EQ(dialog->ListSelection(probe::kList), 2);

    // Inserting above the selection moves the selected gamma from row 2 to row 3; the selection
    // stays with the line, not with its index.
    dialog->ListInsert(probe::kList, 0, "first");
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(list->item(3)->isSelected());
    // Left to itself, QListWidget makes a neighbour current when the current line is removed; the
    // selection has to end up empty here.
    dialog->ListDelete(probe::kList, 3);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    qt_test::Click(d, 2);
  });
  Open();
  std::vector<std::pair<int, Notify>> commands;
  // The codes are kept because ids alone would not tell DblClick from SelChange. The insertion and
  // the deletion add no entry: DblClick is followed directly by the click on button 2.
  for (const Message& m : Commands()) commands.emplace_back(m.id, m.code);
  // Two clicks, Ctrl+click, the arrow key, the double-click's first click and
  // the double-click itself.
  EXPECT_EQ(commands, (std::vector<std::pair<int, Notify>>{{probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::DblClick},
                                                           {2, Notify::Clicked}}));
}

// As the main window does when the unit shown holds a bad value: a box, then
// the selection put back.
bool ComplainingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == probe::kList &&
      message.code == Notify::SelChange) {
    // Blocks in a loop of its own, so events are processed while this message is still being
    // handled.
    toolkit::MessageBox(&dialog, "Illegal Value!", "Error", toolkit::Icon::Exclamation);
    dialog.ListSelect(probe::kList, 1);
  }
  // Records the message after the box has closed and the selection is back, so the test can wait
  // on the record to know that the refusal is complete.
  return probe::PROBEDLGPROC(dialog, message);
}

class RefusedKey : public QtToolkit, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(RefusedKey, RefusingAChangeMadeWithTheKeyboardComplainsOnce) {
  int boxes = 0;
  user.On("probe", [](QDialog& d) {
        toolkit::Dialog* dialog = Handle(d);
        for (const char* line : {"alpha", "beta", "gamma"}) dialog->ListAdd(probe::kList, line);
        dialog->ListSelect(probe::kList, 1);
        auto* list = qt_test::Control<QListWidget>(d, probe::kList);
        list->setFocus();
        QTest::keyClick(list, GetParam());
      })
      .OnMessageBox([&boxes](QMessageBox& box) {
        ++boxes;
        box.accept();
      })
      .Until("the key handled", [] { return !Commands().empty(); })
      .On("probe", [](QDialog& d) {
        EXPECT_EQ(Handle(d)->ListSelection(probe::kList), 1);
        qt_test::Click(d, 2);
      });
  Open("probe", ComplainingProc);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kList, 2}));
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedKey,
                         ::testing::Values(Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End));

TEST_F(QtToolkit, WindowsTextShowsAsUnicodeAndReadsBackAsTheSameBytes) {
  user.On("probe", [](QDialog& d) {
    toolkit::Dialog* dialog = Handle(d);
    // 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it shows which
    // of the two decodes the text.
    dialog->SetText(probe::kEdit, "Caf\xE9 \xB4\x80");
    EXPECT_EQ(qt_test::Control<QLineEdit>(d, probe::kEdit)->text(), u"Caf\u00E9 \u00B4\u20AC");
    EXPECT_EQ(dialog->Text(probe::kEdit), "Caf\xE9 \xB4\x80");
    qt_test::Type(d, probe::kEdit, QString::fromUtf16(u"\u00B4\u03A9!"));  // no omega in Windows-1252
    EXPECT_EQ(dialog->Text(probe::kEdit), "\xB4?!");

    std::string every_byte;
    // Starts at 1 to leave out the null character, so byte b sits at index b - 1.
    for (int b = 1; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
    dialog->ListAdd(probe::kList, every_byte);
    EXPECT_EQ(dialog->ListLine(probe::kList, 0), every_byte);
    const QString shown = qt_test::Control<QListWidget>(d, probe::kList)->item(0)->text();
    // A size of 255 means one UTF-16 unit per byte, which the indexes below rely on.
    ASSERT_EQ(shown.size(), 255);
    EXPECT_EQ(shown[0xB4 - 1], QChar(0x00B4));
    EXPECT_EQ(shown[0x9F - 1], QChar(0x0178));
    // Windows-1252 assigns nothing to 0x81. It passes through as U+0081, which lets the byte read
    // back unchanged.
    EXPECT_EQ(shown[0x81 - 1], QChar(0x0081));

    dialog->SetText(probe::kGroup, "\xC4rger");
    EXPECT_EQ(qt_test::Control<QGroupBox>(d, probe::kGroup)->title(), u"\u00C4rger");
    EXPECT_EQ(dialog->Text(probe::kGroup), "\xC4rger");
    EXPECT_EQ(d.windowTitle(), u"Probe");
    EXPECT_EQ(dialog->Caption(), "Probe");
    dialog->End(0);
  });
  Open();
}

// Paths are in the file system's encoding (UTF-8 here): in path fields, in
// the captions a procedure sets, and in message boxes.
TEST_F(QtToolkit, FileNamesShowInTheFileSystemsEncodingAndTypedInKeepIt) {
  const std::string folder = "/tmp/G\xC3\xA9n\xC3\xA9ral";  // "Général" in UTF-8
  // 0xE9 opens a three-byte sequence in UTF-8, and the y after it cannot continue one.
  const std::string invalid = "/tmp/x\xE9y";                   // not UTF-8 at all
  user.On("probe", [&](QDialog& d) {
        toolkit::Dialog* dialog = Handle(d);
        auto* path = qt_test::Control<QLineEdit>(d, probe::kPath);
        dialog->SetText(probe::kPath, folder);
        EXPECT_EQ(path->text(), u"/tmp/G\u00E9n\u00E9ral");
        EXPECT_EQ(dialog->Text(probe::kPath), folder);
        qt_test::Type(d, probe::kPath, QString::fromUtf16(u"/tmp/\u00C9t\u00E9.eqp"));
        EXPECT_EQ(dialog->Text(probe::kPath), "/tmp/\xC3\x89t\xC3\xA9.eqp");
        dialog->SetText(probe::kPath, invalid);  // shown as best it can be, kept as it was
        // The bytes must come back as they were set, not be rebuilt from the shown text, which has
        // no valid character for the lone 0xE9.
        EXPECT_EQ(dialog->Text(probe::kPath), invalid);

        dialog->SetCaption("G\xC3\xA9n\xC3\xA9ral.SAV - Allies");
        EXPECT_EQ(d.windowTitle(), u"G\u00E9n\u00E9ral.SAV - Allies");
        EXPECT_EQ(dialog->Caption(), "G\xC3\xA9n\xC3\xA9ral.SAV - Allies");
        toolkit::MessageBox(dialog, "The file " + folder + " is missing.", "Error");
        dialog->End(0);
      })
      .AnswerMessageBox(toolkit::kIdOk, [](QMessageBox& box) {
        EXPECT_EQ(box.text(), u"The file /tmp/G\u00E9n\u00E9ral is missing.");
      });
  Open();
}

std::vector<std::string> trace;
// Walks through a fixed chain: Init posts kPress, kPress posts kTick and opens a box, and kTick
// ends the dialog with 7. Each step adds to the trace, whose order shows when the posted commands
// were delivered.
bool PostingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Init) {
    trace.push_back("init");
    dialog.Post(probe::kPress);
  } else if (message.id == probe::kPress) {
    // A press delivered straight from Post would run inside Init and find the window still hidden.
    // The reference cast throws if the dialog is not a QWidget.
    trace.push_back(dynamic_cast<QWidget&>(dialog).isVisible() ? "press, shown" : "press, hidden");
    // Posted before the box opens, so the box's own loop could deliver it; it has to wait until
    // this message is done, and "tick" follows "box closed".
    dialog.Post(probe::kTick);
    toolkit::MessageBox(&dialog, "Wait", "Note");
    trace.push_back("box closed");
  } else if (message.id == probe::kTick) {
    trace.push_back("tick");
    dialog.End(7);
    // If this were delivered, a further press entry would follow "tick" in the trace.
    dialog.Post(probe::kPress);  // too late: the dialog has ended
  }
  return true;
}

TEST_F(QtToolkit, PostedCommandsComeFromTheLoopAfterTheMessageUnderWay) {
  trace.clear();
  user.AnswerMessageBox();
  EXPECT_EQ(Open("probe", PostingProc), 7);
  EXPECT_EQ(trace, (std::vector<std::string>{"init", "press, shown", "box closed", "tick"}));
}

// kPress opens a dialog owned by this one and puts its result in the edit field, where the test
// can read it. kRadioOne shows a box owned by this dialog and then goes on to the probe procedure
// like the remaining messages.
bool NestingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == probe::kPress) {
    const int inner = toolkit::DialogBoxParam("bare", &dialog, probe::PROBEDLGPROC);
    dialog.SetText(probe::kEdit, std::to_string(inner));
    return true;
  }
  if (message.type == Message::Type::Command && message.id == probe::kRadioOne)
    toolkit::MessageBox(&dialog, "Illegal Value!", "Error", toolkit::Icon::Exclamation);
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(QtToolkit, NestedDialogsAndMessageBoxesSitOverTheirOwner) {
  // Set by the first step and compared in later ones. It stays valid because the outer dialog is
  // open until the last step clicks 2.
  QDialog* outer = nullptr;
  user.On("probe", [&outer](QDialog& d) {
        outer = &d;
        qt_test::Click(d, probe::kPress);
      })
      .On("bare",
          [&outer](QDialog& d) {
            EXPECT_EQ(d.parentWidget(), outer);
            EXPECT_EQ(Handle(d)->Tmpl().name, "BARE");
            qt_test::Click(d, 1);
          })
      .On("probe",
          [](QDialog& d) {
            EXPECT_EQ(Handle(d)->Text(probe::kEdit), "1");
            qt_test::Click(d, probe::kRadioOne);
          })
      .AnswerMessageBox(toolkit::kIdOk,
                        [&outer](QMessageBox& box) { EXPECT_EQ(box.parentWidget(), outer); })
      .On("probe", [](QDialog& d) { qt_test::Click(d, 2); });
  EXPECT_EQ(toolkit::DialogBoxParam("probe", nullptr, NestingProc), 2);
}

struct BoxCase {
  toolkit::Icon icon;
  toolkit::Buttons buttons;
  enum class Answer { Ok, Cancel, Yes, No, Escape, Enter } answer;
  QMessageBox::Icon shown;
  int result;
};

TEST_F(QtToolkit, MessageBoxesShowTheirIconAndButtonsAndReturnTheAnswer) {
  using A = BoxCase::Answer;
  using toolkit::Buttons;
  using toolkit::Icon;
  // Escape gives Cancel where the box has that button, No for Yes/No and OK for a lone OK. Enter
  // presses the default button, which in the sets with Yes is Yes unless the set is
  // YesNoDefaultNo.
  const std::array cases{
      BoxCase{Icon::Exclamation, Buttons::Ok, A::Ok, QMessageBox::Warning, toolkit::kIdOk},
      BoxCase{Icon::Stop, Buttons::OkCancel, A::Cancel, QMessageBox::Critical, toolkit::kIdCancel},
      BoxCase{Icon::Question, Buttons::OkCancel, A::Ok, QMessageBox::Question, toolkit::kIdOk},
      BoxCase{Icon::Information, Buttons::Ok, A::Escape, QMessageBox::Information, toolkit::kIdOk},
      BoxCase{Icon::None, Buttons::OkCancel, A::Escape, QMessageBox::NoIcon, toolkit::kIdCancel},
      BoxCase{Icon::Question, Buttons::YesNo, A::Yes, QMessageBox::Question, toolkit::kIdYes},
      BoxCase{Icon::Question, Buttons::YesNo, A::No, QMessageBox::Question, toolkit::kIdNo},
      BoxCase{Icon::Question, Buttons::YesNo, A::Escape, QMessageBox::Question, toolkit::kIdNo},
      BoxCase{Icon::Question, Buttons::YesNo, A::Enter, QMessageBox::Question, toolkit::kIdYes},
      // The question whose Yes writes over a file: Enter is No.
      BoxCase{Icon::Question, Buttons::YesNoDefaultNo, A::Enter, QMessageBox::Question, toolkit::kIdNo},
      BoxCase{Icon::Question, Buttons::YesNoDefaultNo, A::Yes, QMessageBox::Question, toolkit::kIdYes},
      BoxCase{Icon::Question, Buttons::YesNoCancel, A::Enter, QMessageBox::Question, toolkit::kIdYes},
      BoxCase{Icon::Question, Buttons::YesNoCancel, A::No, QMessageBox::Question, toolkit::kIdNo},
      BoxCase{Icon::Question, Buttons::YesNoCancel, A::Cancel, QMessageBox::Question,
              toolkit::kIdCancel},
      BoxCase{Icon::Question, Buttons::YesNoCancel, A::Escape, QMessageBox::Question,
              toolkit::kIdCancel},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shown));
    user.OnMessageBox([&c](QMessageBox& box) {
      EXPECT_EQ(box.text(), u"Caf\u00E9 closed");
      EXPECT_EQ(box.windowTitle(), "Note");
      EXPECT_EQ(box.icon(), c.shown);
      EXPECT_EQ(box.buttons().size(), c.buttons == toolkit::Buttons::Ok            ? 1
                                      : c.buttons == toolkit::Buttons::YesNoCancel ? 3
                                                                                   : 2);
      EXPECT_EQ(box.parentWidget(), nullptr);
      // box.button() returns null for a button the box lacks, so a case may name only a button of
      // its own set.
      switch (c.answer) {
        case A::Ok: QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); break;
        case A::Cancel: QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton); break;
        case A::Yes: QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); break;
        case A::No: QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); break;
        case A::Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
        case A::Enter: QTest::keyClick(&box, Qt::Key_Return); break;
      }
    });
    EXPECT_EQ(toolkit::MessageBox(nullptr, "Caf\xC3\xA9 closed", "Note", c.icon, c.buttons),
              c.result);
  }
}

TEST_F(QtToolkit, TheFileChooserOffersTheFiltersStartsInTheDirectoryAndGivesPathAndNameOffset) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("game01.sav");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  }
  toolkit::OpenFileRequest request;
  // Patterns split by semicolons become Qt's space-separated list in brackets. A label that
  // already carries its pattern must not get it twice.
  request.filters = {{"Saved Games (*.sav)", "*.sav"}, {"Equipment", "*.eqp;*.EQP"}};
  request.initial_dir = QFile::encodeName(dir.path()).toStdString();

  user.ChooseFile(QFile::encodeName(file).toStdString(), [&dir](QFileDialog& chooser) {
    EXPECT_EQ(chooser.nameFilters(), (QStringList{"Saved Games (*.sav)", "Equipment (*.eqp *.EQP)"}));
    EXPECT_EQ(chooser.selectedNameFilter(), "Saved Games (*.sav)");
    EXPECT_EQ(chooser.directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(chooser.fileMode(), QFileDialog::ExistingFile);
    // The widgets of Qt's own dialog can be inspected and driven from here; a native one would be
    // outside the test's reach.
    EXPECT_TRUE(chooser.testOption(QFileDialog::DontUseNativeDialog));
  });
  const auto chosen = toolkit::GetOpenFileName(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->path, QFile::encodeName(QDir::toNativeSeparators(file)).toStdString());
  // name_offset is the index of the file name in path: for /tmp/x/game01.sav it would be 7.
  EXPECT_EQ(chosen->path.substr(chosen->name_offset), "game01.sav");

  user.CancelChooser();
  EXPECT_FALSE(toolkit::GetOpenFileName(request).has_value());
}

// Qt's chooser would bring back where the last one was left and the folders
// it went through (also from earlier runs); ours starts afresh each time.
TEST_F(QtToolkit, EachFileChooserStartsInItsOwnDirectoryWithNoHistoryOfTheLast) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // If the tests ran in the root directory, a remembered root could not be told from a fresh start
  // in the current one.
  ASSERT_NE(QDir::currentPath(), QDir::rootPath());
  toolkit::OpenFileRequest request;
  request.filters = {{"Saved Games (*.sav)", "*.sav"}};
  request.initial_dir = QFile::encodeName(dir.path()).toStdString();

  // Leaves the first chooser in the root directory, the place the second must not return to.
  user.CancelChooser([](QFileDialog& chooser) { chooser.setDirectory(QDir::rootPath()); });
  EXPECT_FALSE(toolkit::GetOpenFileName(request).has_value());

  request.initial_dir.clear();
  user.CancelChooser([](QFileDialog& chooser) {
    EXPECT_EQ(chooser.directory().absolutePath().toStdString(), QDir::currentPath().toStdString());
    EXPECT_FALSE(chooser.history().contains(QDir::rootPath())) << chooser.history().join(u' ').toStdString();
  });
  EXPECT_FALSE(toolkit::GetOpenFileName(request).has_value());
}

constexpr std::array kSoloControls{
    toolkit::Control{1, Kind::DefPushButton, "OK", {10, 10, 40, 14}, toolkit::style::kTabStop},
};

TEST_F(QtToolkit, ASecondClaimRaisesTheWindowCarryingTheName) {
  // The process id keeps test runs at the same time from claiming each other's name.
  const std::string name = "MuroQtTest" + std::to_string(QCoreApplication::applicationPid());
  {
    // What a crashed instance leaves behind must not stop this one.
    QFile stale(QString::fromStdString(toolkit::qt::InstanceSocketPath(name)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(toolkit::ClaimSingleInstance(name));
  const toolkit::Template solo{.name = "SOLO",
                               .caption = "Solo",
                               .rect = {10, 10, 60, 34},
                               .window_name = name,
                               .controls = kSoloControls};
  user.On("solo",
          [&name](QDialog& d) {
            d.showMinimized();
            ASSERT_TRUE(d.isMinimized());
            // The claim is already held by this process, so it fails. The window comes back
            // through the event loop, hence the wait in the next step.
            EXPECT_FALSE(toolkit::ClaimSingleInstance(name));
          })
      .Until("the window to come back",
             [] {
               QWidget* top = qt_test::ActiveModal();
               return top != nullptr && !top->isMinimized() && top->isActiveWindow();
             })
      .On("solo", [](QDialog& d) { qt_test::Click(d, 1); });
  EXPECT_EQ(backend->RunModal(solo, nullptr, probe::PROBEDLGPROC, 0), 1);
}

std::vector<std::string> handed_files;
bool TakesFiles(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Drop) handed_files.push_back(message.text);
  if (message.type == Message::Type::Command && message.id == 1) dialog.End(1);
  return true;
}

// Over the lock's socket, any bytes of a path reach the window as a drop.
TEST_F(QtToolkit, ASecondClaimWithAFileHandsItToTheWindowAsADrop) {
  const std::string name = "MuroQtFile" + std::to_string(QCoreApplication::applicationPid());
  ASSERT_TRUE(toolkit::ClaimSingleInstance(name));
  const toolkit::Template window{.name = "TAKER",
                                 .caption = "Taker",
                                 .rect = {10, 10, 60, 34},
                                 .frame = toolkit::frame::kCaption | toolkit::frame::kModalFrame |
                                          toolkit::frame::kAcceptFiles,
                                 .window_name = name,
                                 .controls = kSoloControls};
  // A newline and non-ASCII bytes show that the path is carried whole and is not cut at a line
  // end. No file of that name is needed.
  const std::string file = "/games/Sp\xC3\xA9l 1\nzwei.sav";
  handed_files.clear();
  user.On("taker", [&](QDialog&) { EXPECT_FALSE(toolkit::ClaimSingleInstance(name, file)); })
      .Until("the file to arrive", [] { return !handed_files.empty(); })
      .On("taker", [](QDialog& d) { qt_test::Click(d, 1); });
  EXPECT_EQ(backend->RunModal(window, nullptr, TakesFiles, 0), 1);
  EXPECT_EQ(handed_files, std::vector<std::string>{file});
}

}  // namespace
