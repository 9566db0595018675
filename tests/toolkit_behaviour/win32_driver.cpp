// The behaviour suite's user on the Win32 back end: the dialog runs on the
// main thread while a second thread acts as the user through the system, as
// a user would: window messages for keys, typing, the close request and the
// focus, and the real mouse for clicks. A look at the dialog runs on the
// main thread, asked for through a window of the driver's own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "tests/toolkit_behaviour/driver.h"
#include "tests/win32/test_support.h"
#include "toolkit/win32/dialog_window.h"
#include "toolkit/win32/text_codec.h"
#include "toolkit/win32/win32_backend.h"
#include "toolkit/win32/windows_api.h"

#include <shlobj.h>

namespace behaviour {
namespace {

using namespace std::chrono_literals;

// Messages to the driver's window, handled on the dialogs' thread.
constexpr UINT kTopMessage = WM_APP + 1;      // returns the window of the dialog on top
constexpr UINT kInspectMessage = WM_APP + 2;  // runs the look (lparam) on the dialog on top
constexpr UINT kBoxMessage = WM_APP + 3;      // records the message box (lparam)
constexpr UINT kRescueMessage = WM_APP + 4;   // ends the dialog on top

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// What the shell posts for files dropped on a window that accepts them: a
// DROPFILES block, then the names, each ended by a null, and a null. The
// window's DragFinish frees it.
HGLOBAL DropBlock(const std::vector<std::string>& files) {
  std::wstring names;
  for (const std::string& file : files)
    names += toolkit::win32::ToWide(file, toolkit::TextKind::FileName) + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return nullptr;
  auto* head = static_cast<DROPFILES*>(GlobalLock(block));
  head->pFiles = sizeof(DROPFILES);
  head->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(head) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

class Win32Driver;
Win32Driver* current = nullptr;

class Win32Driver : public Driver {
 public:
  Win32Driver() {
    current = this;
    static const ATOM atom = [] {
      WNDCLASSEXW window_class{};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = Proc;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = L"MuroBehaviourDriver";
      return RegisterClassExW(&window_class);
    }();
    helper_ = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~Win32Driver() override {
    DestroyWindow(helper_);
    current = nullptr;
  }

  int Run(std::string_view name, toolkit::DialogProc proc, std::vector<Act> acts,
          std::intptr_t param) override {
    std::atomic<bool> done{false};
    std::thread user([&] { Play(acts, done); });
    const int result = toolkit::DialogBoxParam(name, nullptr, proc, param);
    done = true;
    user.join();
    for (const std::string& fault : faults_) ADD_FAILURE() << fault;
    faults_.clear();
    return result;
  }

  const std::vector<Box>& boxes() const override { return boxes_; }

  Placement Where(toolkit::Dialog& dialog) const override {
    const auto window = static_cast<HWND>(toolkit::win32::WindowOf(&dialog));
    RECT outer{}, inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&inner), 2);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const auto rect = [](const RECT& r) {
      return toolkit::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    return {rect(outer), rect(inner), rect(monitor.rcWork)};
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case kTopMessage:
        return reinterpret_cast<LRESULT>(toolkit::win32::TopWindow());
      case kInspectMessage:
        if (toolkit::Dialog* dialog = toolkit::win32::DialogOf(toolkit::win32::TopWindow()))
          (*reinterpret_cast<const std::function<void(toolkit::Dialog&)>*>(lparam))(*dialog);
        return 0;
      case kBoxMessage: {
        const auto box = reinterpret_cast<HWND>(lparam);
        HWND owner = GetWindow(box, GW_OWNER);
        const toolkit::Dialog* dialog = toolkit::win32::DialogOf(owner);
        current->boxes_.push_back(
            {toolkit::win32::FromWide(TextOf(GetDlgItem(box, 0xFFFF)), toolkit::TextKind::FileName),
             toolkit::win32::FromWide(TextOf(box), toolkit::TextKind::FileName),
             dialog ? std::string(dialog->Tmpl().name) : std::string(),
             owner != nullptr && !IsWindowEnabled(owner)});
        return 0;
      }
      case kRescueMessage:
        if (toolkit::Dialog* dialog = toolkit::win32::DialogOf(toolkit::win32::TopWindow()))
          dialog->End(-1);
        return 0;
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  // From the user's thread.
  HWND Top() const { return reinterpret_cast<HWND>(SendMessageW(helper_, kTopMessage, 0, 0)); }

  static HWND BoxOver(HWND dialog) {
    struct Search {
      HWND owner;
      HWND found = nullptr;
    } search{dialog};
    EnumThreadWindows(
        GetWindowThreadProcessId(dialog, nullptr),
        [](HWND window, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          wchar_t name[16] = {};
          GetClassNameW(window, name, 16);
          if (std::wstring(name) == L"#32770" && IsWindowVisible(window) &&
              GetWindow(window, GW_OWNER) == s->owner) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Until the dialogs' thread has handled what the user did, or the dialog
  // has ended (the thread then waits for this one).
  void Settle(const std::atomic<bool>& done) const {
    for (int i = 0; i < 2; ++i) {
      std::this_thread::sleep_for(60ms);
      DWORD_PTR ignored = 0;
      while (!done &&
             SendMessageTimeoutW(helper_, WM_NULL, 0, 0, SMTO_NORMAL, 100, &ignored) == 0) {
      }
    }
  }

  // Later than a double click would be, unless it is one.
  void BeforeClick() {
    const auto gap = std::chrono::milliseconds(GetDoubleClickTime() + 100);
    const auto since = std::chrono::steady_clock::now() - last_click_;
    if (since < gap) std::this_thread::sleep_for(gap - since);
  }
  void AfterClick() { last_click_ = std::chrono::steady_clock::now(); }

  void Play(std::vector<Act>& acts, const std::atomic<bool>& done) {
    for (Act& act : acts) {
      HWND dialog = nullptr;
      HWND box = nullptr;
      const bool ready = WaitFor([&] {
        if (done) return true;
        dialog = Top();
        if (dialog == nullptr) return false;
        box = BoxOver(dialog);
        // A box may come before its dialog shows: from a command posted
        // while the dialog opens.
        if (act.kind == Act::Kind::Answer) return box != nullptr;
        return box == nullptr && IsWindowVisible(dialog) && IsWindowEnabled(dialog);
      });
      const std::string which = "act " + std::to_string(&act - acts.data());
      if (done) {
        faults_.push_back("the dialog ended before " + which);
        break;
      }
      if (!ready) {
        faults_.push_back("gave up waiting for the window of " + which);
        break;
      }
      Perform(act, dialog, box, done);
      Settle(done);
    }
    // Nothing left to do: a dialog that stays up would never close.
    if (!WaitFor([&] { return done.load(); }, 5s)) {
      faults_.push_back("a dialog is still open when the acts ran out");
      while (!done) {
        HWND top = Top();
        if (HWND box = top ? BoxOver(top) : nullptr) PostMessageW(box, WM_COMMAND, IDOK, 0);
        SendMessageW(helper_, kRescueMessage, 0, 0);
        std::this_thread::sleep_for(100ms);
      }
    }
  }

  void Perform(Act& act, HWND dialog, HWND box, const std::atomic<bool>& done) {
    HWND control = act.id != toolkit::kNoId ? GetDlgItem(dialog, act.id) : nullptr;
    switch (act.kind) {
      case Act::Kind::Click: {
        RECT r{};
        GetClientRect(control, &r);
        BeforeClick();
        MouseClick(control, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        AfterClick();
        return;
      }
      case Act::Kind::Type: {
        // A disabled edit cannot be reached; a read-only one ignores the keys.
        if (!IsWindowEnabled(control)) return;
        PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        Settle(done);
        PostMessageW(control, EM_SETSEL, 0, -1);
        for (wchar_t c : toolkit::win32::ToWide(act.text, toolkit::TextKind::FileName))
          PostMessageW(control, WM_CHAR, c, 1);
        return;
      }
      case Act::Kind::Press: {
        HWND focus = FocusOf(dialog);
        if (act.key == Key::ShiftTab) {  // the modifier as the real keyboard holds it
          SetForegroundWindow(dialog);
          RealKey({VK_SHIFT}, VK_TAB);
          return;
        }
        const WPARAM key = act.key == Key::Enter    ? VK_RETURN
                           : act.key == Key::Escape ? VK_ESCAPE
                           : act.key == Key::Up     ? VK_UP
                           : act.key == Key::Down   ? VK_DOWN
                                                    : VK_TAB;
        PostMessageW(focus != nullptr ? focus : dialog, WM_KEYDOWN, key, 1);
        return;
      }
      case Act::Kind::PressCtrl:
        SetForegroundWindow(dialog);
        if (act.shift)
          RealKey({VK_CONTROL, VK_SHIFT}, static_cast<WORD>(act.text[0]));
        else
          RealKey({VK_CONTROL}, static_cast<WORD>(act.text[0]));
        return;
      case Act::Kind::Select:
      case Act::Kind::DoubleClick: {
        const int height = static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
        const POINT at{10, act.line * height + height / 2};
        BeforeClick();
        if (act.kind == Act::Kind::Select)
          MouseClick(control, at);
        else
          MouseDoubleClick(control, at);
        AfterClick();
        return;
      }
      case Act::Kind::Close:
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        return;
      case Act::Kind::Focus:
        PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        return;
      case Act::Kind::Answer:
        SendMessageW(helper_, kBoxMessage, 0, reinterpret_cast<LPARAM>(box));
        // The toolkit's answers have the system's numbers (IDOK ... IDNO).
        PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(act.id), 0);
        return;
      case Act::Kind::Inspect:
        SendMessageW(helper_, kInspectMessage, 0, reinterpret_cast<LPARAM>(&act.inspect));
        return;
      case Act::Kind::Drop:
        // The shell drops only on a window that accepts files.
        if ((GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0) return;
        if (HGLOBAL block = DropBlock(act.files))
          PostMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
        return;
    }
  }

  HWND helper_ = nullptr;
  std::vector<Box> boxes_;
  std::vector<std::string> faults_;  // the user's, reported on the main thread
  std::chrono::steady_clock::time_point last_click_{};
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() { return std::make_unique<Win32Driver>(); }

}  // namespace behaviour

// The dialogs run inside the back end's application, as in the program.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  static int (*body)() = [] { return RUN_ALL_TESTS(); };
  return toolkit::win32::RunApplication(body);
}
