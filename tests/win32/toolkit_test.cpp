// The Win32 back end in its own process: a dialog procedure of the test's
// runs on the main thread while a second thread acts as the user through the
// system (mouse, keys, WM_SETTEXT), as the other back ends' tests do with
// their users. The procedure's messages are checked once the dialog ended.
// What every back end does alike is in tests/toolkit_behaviour; this is the
// system's own: the real mouse and keyboard, with modifiers, paths shown by
// their end, a close request during a message box, the instance object.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "tests/support/probe_dialog.h"
#include "tests/win32/test_support.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/text_codec.h"
#include "toolkit/win32/win32_backend.h"
#include "toolkit/win32/windows_api.h"

#include <initguid.h>  // the accessibility interfaces' ids, defined here
#include <oleacc.h>

namespace {

using namespace std::chrono_literals;
using toolkit::Control;
using toolkit::Kind;
using toolkit::Message;
using toolkit::Notify;
namespace st = toolkit::style;

// Called from the user's thread, this reads a window of the main thread, so the system sends
// WM_GETTEXT there and waits for the answer. Text is cut at 511 characters; if the call fails, the
// zeroed buffer gives an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// ---- The dialog ---------------------------------------------------------------

constexpr int kGame = 201, kPath = 202, kList = 203, kPress = 204, kLongPath = 205;

constexpr std::array kControls{
    Control{kGame, Kind::Edit, "", {8, 8, 90, 12}, st::kBorder | st::kTabStop},
    Control{kPath, Kind::Edit, "", {8, 24, 90, 12}, st::kBorder | st::kTabStop | st::kFileName},
    Control{kList,
            Kind::ListBox,
            "",
            {104, 8, 70, 60},
            st::kBorder | st::kVScroll | st::kNotify | st::kTabStop},
    Control{kPress, Kind::PushButton, "Press", {8, 54, 40, 14}, st::kTabStop},
    Control{toolkit::kIdOk, Kind::DefPushButton, "OK", {54, 54, 40, 14}, st::kTabStop},
    Control{
        kLongPath, Kind::Edit, "", {8, 72, 90, 12}, st::kBorder | st::kReadOnly | st::kFileName},
};
constexpr toolkit::Template kLists{"LISTS", "Lists", {10, 10, 182, 90}, "MS Sans Serif", 8,
                                   toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                                   kControls};
// Runs while the program's statics are set up, before main, so the template can be found by name
// once the tests open it.
const bool registered = toolkit::RegisterTemplate(kLists);

constexpr int kRefusedLine = 2;
// In Windows-1252 the byte E9 is é and 80 is the euro sign, so the field must show U+00E9 and
// U+20AC.
const std::string kGameText = "Caf\xe9 \x80";                   // Windows-1252
// The field has kFileName, and its text is UTF-8: C3 A9 is é and C3 A0 is à. Read as Windows-1252,
// each would show as two characters.
const std::string kPathText = "C:\\D\xc3\xa9j\xc3\xa0";         // UTF-8
// The byte FF occurs nowhere in valid UTF-8, so this path cannot be decoded, yet must read back
// with the same bytes.
const std::string kBadPath = "C:\\x\xff";                       // not UTF-8
const std::string kLongPathText = "C:\\Games\\Allied General\\Campaigns\\Winter\\panzequp.eqp";

// Filled by LISTSDLGPROC on the main thread. The user's thread reads nothing but `count` while the
// dialog runs, which is why that one is atomic; the test reads the rest after the dialog has ended
// and the thread is joined.
struct Record {
  std::vector<Message> commands;
  std::vector<int> selections;  // the list's selection at each SelChange
  std::string game, path, bad_path;
  std::atomic<int> count{0};
} record;

// Init fills the controls and is not recorded. Every later message is stored and counted, so an
// unexpected one shows both in the user's counts and in the final list.
bool LISTSDLGPROC(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Init) {
    for (int i = 0; i < 5; ++i) dialog.ListAdd(kList, "Line " + std::to_string(i));
    dialog.ListSelect(kList, 0);  // sends nothing
    dialog.SetText(kGame, kGameText);
    // The undecodable path is set and read back before the good one replaces it in the same field;
    // in the other order the user would find the wrong text there.
    dialog.SetText(kPath, kBadPath);
    record.bad_path = dialog.Text(kPath);
    dialog.SetText(kPath, kPathText);
    dialog.SetText(kLongPath, kLongPathText);
    return true;
  }
  record.commands.push_back(message);
  if (message.id == kList && message.code == Notify::SelChange) {
    const int line = dialog.ListSelection(kList);
    record.selections.push_back(line);
    // The line is recorded before it is refused, so `selections` holds 2 although the list ends on
    // 1. Putting it back must send no SelChange of its own, or the user would count four commands
    // instead of three.
    if (line == kRefusedLine) dialog.ListSelect(kList, 1);  // put back
  }
  // The texts are read before End, while the dialog and its controls still exist.
  if (message.id == toolkit::kIdOk || message.id == toolkit::kIdCancel) {
    record.game = dialog.Text(kGame);
    record.path = dialog.Text(kPath);
    dialog.End(message.id);
  }
  // Counted last: once the user sees the new count, the handling of that command, including a
  // selection put back, is done.
  ++record.count;
  return true;
}

// ---- The user -------------------------------------------------------------------

HWND FindOwnDialog(const wchar_t* caption) {
  // The search goes by class and caption over all top-level windows, so each dialog or message box
  // a test opens needs a caption of its own. Callers test the result for null, as the wait may run
  // out.
  HWND found = nullptr;
  WaitFor([&] {
    // #32770 is the system's class for dialogs. Message boxes have it too, so the same search
    // finds "Question" and "Overwrite".
    found = FindWindowW(L"#32770", caption);
    return found != nullptr && IsWindowVisible(found);
  });
  return found;
}

LPARAM LinePoint(HWND list, int line) {
  const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  return MAKELPARAM(10, line * height + height / 2);
}

void RealClick(HWND list, int line) {
  MouseClick(list, POINT{10, static_cast<short>(HIWORD(LinePoint(list, line)))});
}

// Posted, not sent, so the key passes through the dialog thread's message loop, where dialog keys
// such as Enter are handled, rather than going straight to the control. It needs no foreground
// window, but leaves the state of Ctrl, Shift and Alt as it is.
void Key(HWND target, WPARAM key) { PostMessageW(target, WM_KEYDOWN, key, 1); }

// The wait ends at n or beyond, then 300 ms more let a surplus command arrive before the exact
// comparison. A click that notified twice would make CountReaches(1) see 2 and fail.
bool CountReaches(int n) {
  const bool reached = WaitFor([&] { return record.count >= n; });
  std::this_thread::sleep_for(300ms);  // and no more come
  return reached && record.count == n;
}

// Runs on the second thread while the main thread is inside DialogBoxParam. The counts are running
// totals over the whole dialog, so a step added or removed here shifts all later ones, and the
// lists the test expects.
void ListsUser() {
  HWND dialog = FindOwnDialog(L"Lists");
  if (dialog == nullptr) return;
  HWND list = GetDlgItem(dialog, kList);
  EXPECT_TRUE(TextOf(GetDlgItem(dialog, kGame)) == L"Caf\u00E9 \u20AC")
      << "Windows-1252 text shows as Unicode";
  EXPECT_TRUE(TextOf(GetDlgItem(dialog, kPath)) == L"C:\\D\u00E9j\u00E0")
      << "a UTF-8 path shows as Unicode";
  HWND long_path = GetDlgItem(dialog, kLongPath);
  RECT field{};
  GetClientRect(long_path, &field);
  // The low word is the index of the character at the field's left edge; above 0 means the start
  // of the path is scrolled out of view.
  const LRESULT first_shown = SendMessageW(long_path, EM_CHARFROMPOS, 0, MAKELPARAM(2, 2));
  // The index is the byte count less one, which works because this path is plain ASCII. The low
  // word of the answer is the character's x, read as signed because it is negative when the
  // character lies left of the view.
  const LRESULT last = SendMessageW(long_path, EM_POSFROMCHAR, kLongPathText.size() - 1, 0);
  EXPECT_TRUE(LOWORD(first_shown) > 0 && static_cast<short>(LOWORD(last)) < field.right)
      << "a path too long for its field shows its end, where the file name is";
  EXPECT_TRUE(SendMessageW(list, LB_GETCURSEL, 0, 0) == 0 && record.count == 0)
      << "the procedure's selection shows and sends nothing";

  RealClick(list, 1);
  EXPECT_TRUE(CountReaches(1)) << "a mouse click on a line notifies once";
  // Later than a double click would be.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 100));
  RealClick(list, 1);
  EXPECT_TRUE(CountReaches(2)) << "a click on the line already selected notifies too";
  Key(list, VK_DOWN);
  EXPECT_TRUE(CountReaches(3)) << "a key moving onto a refused line notifies once";
  EXPECT_TRUE(SendMessageW(list, LB_GETCURSEL, 0, 0) == 1)
      << "the procedure put the selection back";
  MouseDoubleClick(list, POINT{10, static_cast<short>(HIWORD(LinePoint(list, 0)))});
  EXPECT_TRUE(CountReaches(5))
      << "a double click of the real mouse is one selection change and a double click";

  PostMessageW(GetDlgItem(dialog, kPress), BM_CLICK, 0, 0);
  EXPECT_TRUE(CountReaches(6)) << "a click on a push button";
  Key(GetDlgItem(dialog, kPress), VK_RETURN);
  EXPECT_TRUE(CountReaches(7)) << "Enter presses the focused push button";
  // U+0416 has no place in Windows-1252, so it survives only if the path field is read as Unicode.
  // Sent, not posted: the text is in place before Enter ends the dialog.
  SendMessageW(GetDlgItem(dialog, kPath), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(L"Zo\u00EB\u0416"));
  // Ctrl+Enter of the real keyboard in an edit: not a button, so the default button.
  HWND game = GetDlgItem(dialog, kGame);
  SetForegroundWindow(dialog);
  // With TRUE, the first parameter is the control to focus. The message lets the dialog's own
  // thread move the focus, and the dialog manager keeps its default button in step. As it is
  // posted, the wait below must see the focus arrive before a real key is sent.
  PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(game), TRUE);
  WaitFor([&] { return GetForegroundWindow() == dialog && FocusOf(dialog) == game; });
  RealKey({VK_CONTROL}, VK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }))
      << "Ctrl+Enter in an edit presses the default button";
}

// Held with Enter or keypad Enter, as the real keyboard sends them.
const std::initializer_list<WORD> kHeld[] = {
    {}, {VK_CONTROL}, {VK_SHIFT}, {VK_MENU}, {VK_CONTROL, VK_SHIFT}};

// Uses the Bare dialog in one of two ways: with posted keys and a close request, or with the real
// keyboard and Shift+Escape. Either way Cancel must be the one command that arrives, and it ends
// the dialog.
void BareUser(bool close_request) {
  HWND dialog = FindOwnDialog(L"Bare");
  if (dialog == nullptr) return;
  HWND edit = GetDlgItem(dialog, probe::kEdit);
  if (close_request) {
    Key(edit, VK_RETURN);
    Key(dialog, VK_RETURN);
    // Nothing signals that a key was ignored, so the thread gives a wrong close half a second to
    // happen before it looks.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(IsWindow(dialog) != 0)
        << "Enter does nothing without a default or a focused push button";
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "a close request is command 2";
    return;
  }
  SetForegroundWindow(dialog);
  WaitFor([&] { return GetForegroundWindow() == dialog && FocusOf(dialog) == edit; });
  for (int i = 0; i < 3; ++i) RealKey({}, VK_TAB);  // round the buttons, back into the field
  EXPECT_TRUE(WaitFor([&] { return FocusOf(dialog) == edit; })) << "Tab goes round into the field";
  // Tab has just passed over both buttons, and a push button takes on the default look while it
  // has the focus. This checks that the look is gone once the focus is back in the field.
  EXPECT_TRUE(!LooksDefault(GetDlgItem(dialog, probe::kPress)) &&
              !LooksDefault(GetDlgItem(dialog, 1)))
      << "with the focus in a field no button looks like the default button";
  // Five sets of held keys, each with the main Enter and then the keypad's, make ten presses. The
  // record must still hold the one message it had before them.
  for (const auto& held : kHeld) {
    RealKey(held, VK_RETURN);
    RealKey(held, VK_RETURN, true);
  }
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(IsWindow(dialog) != 0 && probe::Record().messages.size() == 1)
      << "Enter and keypad Enter with Ctrl, Shift, Alt or none do nothing without a default button";
  // Shift is the modifier that can be tried here: Windows keeps Ctrl+Escape and Alt+Escape for
  // itself.
  RealKey({VK_SHIFT}, VK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "Shift+Escape is command 2";
}

// ---- A close request while the procedure is inside a message box ----------------

constexpr int kAsk = 301;
constexpr std::array kBusyControls{
    Control{kAsk, Kind::PushButton, "Ask", {8, 8, 40, 14}, st::kTabStop},
};
constexpr toolkit::Template kBusy{"BUSY", "Busy", {10, 10, 100, 40}, "MS Sans Serif", 8,
                                  toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                                  kBusyControls};
const bool busy_registered = toolkit::RegisterTemplate(kBusy);

std::vector<std::string> busy_events;

// While MessageBox runs, this call has not returned, but the box's message loop still delivers
// messages to the Busy dialog. If a close request were passed on then, the events would read
// asked, cancel, answered.
bool BUSYDLGPROC(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Init) return true;
  if (message.id == kAsk) {
    busy_events.push_back("asked");
    toolkit::MessageBox(&dialog, "Go on?", "Question", toolkit::Icon::Question,
                        toolkit::Buttons::Ok);
    busy_events.push_back("answered");
  }
  if (message.id == toolkit::kIdCancel) {
    busy_events.push_back("cancel");
    dialog.End(toolkit::kIdCancel);
  }
  return true;
}

void BusyUser() {
  HWND dialog = FindOwnDialog(L"Busy");
  if (dialog == nullptr) return;
  // Posted, because a sent click would not return until the message box was answered, and this
  // thread is the one that answers it.
  PostMessageW(GetDlgItem(dialog, kAsk), BM_CLICK, 0, 0);
  // Waiting for the box makes sure that the close requests below arrive while the procedure is
  // inside it.
  HWND box = FindOwnDialog(L"Question");
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  // A second request by another route, the system menu's Close. The test expects a single "cancel"
  // for the two.
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(box != nullptr && IsWindow(dialog) && busy_events.size() == 1)
      << "a close request waits while the procedure is inside a message box";
  if (box != nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "and comes once the box is answered";
}

// ---- Names for assistive tools ----------------------------------------------------

constexpr int kNamedField = 401;
// The label ends at x = 38 on the same row as the field, which starts at 40. The field has no text
// of its own, so its name has to come from the label.
constexpr std::array kNamedControls{
    Control{toolkit::kNoId, Kind::Static, "Fuel :", {8, 8, 30, 12}, 0},
    Control{kNamedField, Kind::Edit, "", {40, 8, 30, 12}, st::kBorder | st::kTabStop},
};
constexpr toolkit::Template kNamed{"NAMED", "Named", {10, 10, 100, 40}, "MS Sans Serif", 8,
                                   toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                                   kNamedControls};
const bool named_registered = toolkit::RegisterTemplate(kNamed);

bool NAMEDDLGPROC(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == toolkit::kIdCancel)
    dialog.End(toolkit::kIdCancel);
  return true;
}

// What an assistive tool in this process reads as the window's name; the
// HRESULT of the first call that failed otherwise.
std::variant<std::wstring, HRESULT> NameOf(HWND window) {
  // The calling thread must have initialised COM. A null name with a success code is returned as
  // that code, so the caller must look at which alternative the variant holds, not at the HRESULT.
  IAccessible* accessible = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                 IID_IAccessible, reinterpret_cast<void**>(&accessible));
  if (FAILED(got) || accessible == nullptr) return got;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT named = accessible->get_accName(self, &name);
  accessible->Release();
  // S_FALSE means that the object has no name. It counts as success, so FAILED would let it
  // through; hence the comparison with S_OK.
  if (named != S_OK || name == nullptr) return named;
  std::wstring text(name);
  SysFreeString(name);
  return text;
}

// Whether this system keeps a name given to a window through the annotation
// service: Wine's service exists but refuses every property (E_NOTIMPL).
HRESULT AnnotationAnswer() {
  IAccPropServices* service = nullptr;
  HRESULT made = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAccPropServices, reinterpret_cast<void**>(&service));
  if (FAILED(made) || service == nullptr) return made;
  // A message-only window: it is never shown and serves just to try the service on.
  HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
  const HRESULT kept = service->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT),
                                               CHILDID_SELF, PROPID_ACC_NAME, L"probe");
  DestroyWindow(probe);
  service->Release();
  return kept;
}

// The user's thread reads the name while the dialog is open, and the main thread judges it after
// the join. If the dialog is never found, the variant still holds its initial wstring, and the
// comparison at the end fails.
TEST(Win32Toolkit, AFieldIsNamedByItsLabelForAssistiveTools) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::variant<std::wstring, HRESULT> name;
  std::thread user([&] {
    HWND dialog = FindOwnDialog(L"Named");
    if (dialog == nullptr) return;
    std::this_thread::sleep_for(1s);  // the names are given after the first paint
    // COM is initialised per thread; the main thread's call does not cover this one.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    name = NameOf(GetDlgItem(dialog, kNamedField));
    CoUninitialize();
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  toolkit::DialogBoxParam("named", nullptr, NAMEDDLGPROC);
  user.join();
  // Asked before CoUninitialize, since it creates a COM object on this thread. Just E_NOTIMPL
  // skips the test; any other failure still leads to the checks below.
  const HRESULT annotation = AnnotationAnswer();
  CoUninitialize();
  if (annotation == E_NOTIMPL)
    GTEST_SKIP() << "this system's annotation service keeps no name (SetHwndPropStr: E_NOTIMPL);"
                    " the name read was "
                 << (std::holds_alternative<std::wstring>(name)
                         ? Narrow(std::get<std::wstring>(name))
                         : "none, HRESULT " + std::to_string(std::get<HRESULT>(name)));
  ASSERT_TRUE(std::holds_alternative<std::wstring>(name))
      << "no name read: HRESULT " << std::get<HRESULT>(name);
  EXPECT_EQ(std::get<std::wstring>(name), L"Fuel") << "the label on its left, without \" :\"";
}

TEST(Win32Toolkit, ListsEditsAndKeysOfTheRealMouseAndKeyboard) {
  // The user starts first because DialogBoxParam does not return until the dialog ends. The thread
  // waits for the window to appear.
  std::thread user(ListsUser);
  const int result = toolkit::DialogBoxParam("lists", nullptr, LISTSDLGPROC);
  user.join();
  EXPECT_TRUE(result == toolkit::kIdOk) << "the dialog ended with OK: " + std::to_string(result);
  std::vector<std::pair<int, Notify>> got;
  for (const Message& m : record.commands) got.emplace_back(m.id, m.code);
  const std::vector<std::pair<int, Notify>> want{
      {kList, Notify::SelChange}, {kList, Notify::SelChange}, {kList, Notify::SelChange},
      {kList, Notify::SelChange}, {kList, Notify::DblClick},  {kPress, Notify::Clicked},
      {kPress, Notify::Clicked},  {toolkit::kIdOk, Notify::Clicked}};
  EXPECT_TRUE(got == want) << "the procedure got " + std::to_string(got.size()) +
                                  " commands in order";
  // Click on 1, click on 1 again, Down to the refused 2, double click on 0. The DblClick adds no
  // entry, so five list commands leave four selections.
  EXPECT_TRUE((record.selections == std::vector<int>{1, 1, 2, 0})) << "with the selection of each";
  EXPECT_TRUE(record.game == kGameText) << "unchanged text reads back as the bytes set";
  EXPECT_TRUE(record.bad_path == kBadPath) << "a path that is not UTF-8 reads back as set";
  EXPECT_TRUE(record.path == "Zo\xc3\xab\xd0\x96") << "a typed path reads back as UTF-8";
}

TEST(Win32Toolkit, EnterWithoutADefaultButtonDoesNothingWhateverIsHeld) {
  for (bool close_request : {true, false}) {
    // Both runs write to the same record, so it is cleared before each one.
    probe::Record() = {};
    probe::Record().end_on = {toolkit::kIdCancel};
    std::thread bare(BareUser, close_request);
    const int closed = toolkit::DialogBoxParam("bare", nullptr, probe::PROBEDLGPROC);
    bare.join();
    EXPECT_TRUE(closed == toolkit::kIdCancel) << "Bare ended with 2";
    // One message was on record before the keys, and Cancel is the second; an Enter that got
    // through would make it three.
    EXPECT_TRUE(probe::Record().messages.size() == 2) << "and Enter sent nothing";
  }
}

TEST(Win32Toolkit, ACloseRequestWaitsWhileTheProcedureIsInsideAMessageBox) {
  std::thread busy(BusyUser);
  const int busy_result = toolkit::DialogBoxParam("busy", nullptr, BUSYDLGPROC);
  busy.join();
  EXPECT_TRUE((busy_result == toolkit::kIdCancel &&
               busy_events == std::vector<std::string>{"asked", "answered", "cancel"}))
      << "the procedure got Cancel after the box returned, once";
}

// The question whose Yes writes over a file has No as its default button,
// the one Enter presses.
TEST(Win32Toolkit, AQuestionWithNoAsItsDefaultButton) {
  LONG_PTR yes_style = 0, no_style = 0;
  std::thread user([&] {
    HWND box = FindOwnDialog(L"Overwrite");
    if (box == nullptr) return;
    yes_style = GetWindowLongPtrW(GetDlgItem(box, IDYES), GWL_STYLE);
    no_style = GetWindowLongPtrW(GetDlgItem(box, IDNO), GWL_STYLE);
    // Answers the box with its own No command, which closes it and lets MessageBox return on the
    // main thread.
    PostMessageW(box, WM_COMMAND, IDNO, 0);
  });
  const int answer = toolkit::MessageBox(nullptr, "Write over it?", "Overwrite",
                                         toolkit::Icon::Question, toolkit::Buttons::YesNoDefaultNo);
  user.join();
  // The low four bits of a button's style are its type. Yes is checked as well as No, so that
  // exactly one of the two is the default.
  EXPECT_TRUE((no_style & 0x0f) == BS_DEFPUSHBUTTON && (yes_style & 0x0f) == BS_PUSHBUTTON &&
              answer == toolkit::kIdNo)
      << "No is the default button: styles " << yes_style << " and " << no_style;
}

TEST(Win32Toolkit, AFileNameConvertsExactlyAndALoneSurrogateNotAtAll) {
  // D800 is the first half of a surrogate pair, but a dot follows it, so it has no UTF-8 form.
  // U+1F600 is a complete pair in the wide string and becomes the four bytes F0 9F 98 80.
  EXPECT_TRUE(!toolkit::win32::ExactFileName(L"C:\\odd\xD800.sav") &&
              toolkit::win32::ExactFileName(L"C:\\G\u00E9n\u00E9ral\\\U0001F600.sav") ==
                  "C:\\G\xC3\xA9n\xC3\xA9ral\\\xF0\x9F\x98\x80.sav")
      << "a file name converts exactly, and a lone surrogate not at all";
}

TEST(Win32Toolkit, TheInstanceObjectIsTheUsersAndASecondClaimFindsTheFirst) {
  const std::wstring object = toolkit::win32::InstanceObjectName("Probe");
  EXPECT_TRUE(object.rfind(L"Local\\Probe-S-1-", 0) == 0)
      << "the instance object is the user's own";
  EXPECT_TRUE(toolkit::ClaimSingleInstance("Probe")) << "the first claim succeeds";
  // Depends on the claim above still being held. The name must not have been claimed earlier in
  // this process, or the first check would fail.
  EXPECT_TRUE(!toolkit::ClaimSingleInstance("Probe")) << "a second claim finds the first";
}

}  // namespace

// The dialogs run inside the back end's application, as in the program.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return toolkit::win32::RunApplication([] { return RUN_ALL_TESTS(); });
}
