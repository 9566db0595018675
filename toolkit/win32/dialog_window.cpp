#include "toolkit/win32/dialog_window.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/scope_exit.h"
#include "toolkit/dialog_core.h"
#include "toolkit/win32/shell.h"
#include "toolkit/win32/text_codec.h"
#include "toolkit/win32/windows_api.h"

#include <oleacc.h>

namespace toolkit::win32 {
namespace {

constexpr UINT kPostedMessage = WM_APP + 0x41;  // a posted command is waiting
constexpr UINT kKeyMessage = WM_APP + 0x42;     // a key taken from the dialog manager
constexpr WPARAM kShiftHeld = 0x10000;          // with the key in kKeyMessage
constexpr UINT_PTR kNamesTimer = 0x4D4E;        // the controls' names are given after the first paint
constexpr const wchar_t* kDialogProperty = L"Muro.Dialog";      // on list boxes: their dialog
constexpr const wchar_t* kListProcProperty = L"Muro.ListProc";  // and the system's procedure

bool IsCheckable(const Control& control) {
  return control.kind == Kind::CheckBox || control.kind == Kind::RadioButton;
}

bool TakesFocus(const Control& control) {
  return control.kind != Kind::Static && control.kind != Kind::GroupBox;
}

// Code points: a surrogate pair is one, as the toolkit counts characters.
std::size_t CodePoints(std::wstring_view text) {
  std::size_t count = text.size();
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (IS_HIGH_SURROGATE(text[i]) && IS_LOW_SURROGATE(text[i + 1])) --count, ++i;
  return count;
}

// ---- The in-memory template -------------------------------------------------

class TemplateWriter {
 public:
  void Word(unsigned value) { words_.push_back(static_cast<WORD>(value)); }
  void Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Short(int value) {
    Word(static_cast<WORD>(static_cast<short>(std::clamp(value, -32768, 32767))));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(c);
    Word(0);
  }
  void AlignDword() {
    if (words_.size() % 2 != 0) Word(0);
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;  // operator new aligns the start beyond a DWORD
};

DWORD DialogStyle(const Template& tmpl) {
  DWORD style = WS_POPUP | DS_SETFONT;
  if (tmpl.frame & frame::kCaption) style |= WS_CAPTION;
  if (tmpl.frame & frame::kModalFrame) style |= DS_MODALFRAME;
  if (tmpl.frame & frame::kSystemMenu) {
    style |= WS_SYSMENU;
    if (tmpl.frame & frame::kMinimizeBox) style |= WS_MINIMIZEBOX;
  }
  return style;
}

DWORD ControlStyle(const Control& control, bool starts_group) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (starts_group) style |= WS_GROUP;
  if ((control.style & style::kTabStop) && TakesFocus(control)) style |= WS_TABSTOP;
  const bool border = control.style & style::kBorder;
  switch (control.kind) {
    case Kind::PushButton: return style | BS_PUSHBUTTON;
    case Kind::DefPushButton: return style | BS_DEFPUSHBUTTON;
    case Kind::CheckBox: return style | BS_AUTOCHECKBOX;
    case Kind::RadioButton: return style | BS_AUTORADIOBUTTON;
    case Kind::GroupBox: return style | BS_GROUPBOX;
    case Kind::Edit:
      style |= ES_LEFT | ES_AUTOHSCROLL;
      if (control.style & style::kReadOnly) style |= ES_READONLY;
      return border ? style | WS_BORDER : style;
    case Kind::Static:
      // '&' is a letter of the text, as in the other back ends, not a mnemonic.
      return style | SS_LEFT | SS_NOPREFIX;
    case Kind::ListBox:
      // Unsorted; and exactly the template's height, as on the other back ends.
      style |= LBS_NOINTEGRALHEIGHT;
      if (control.style & style::kNotify) style |= LBS_NOTIFY;
      if (control.style & style::kVScroll) style |= WS_VSCROLL;
      return border ? style | WS_BORDER : style;
  }
  return style;
}

WORD ClassAtom(Kind kind) {
  switch (kind) {
    case Kind::PushButton:
    case Kind::DefPushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::GroupBox: return 0x0080;
    case Kind::Edit: return 0x0081;
    case Kind::Static: return 0x0082;
    case Kind::ListBox: return 0x0083;
  }
  return 0x0082;
}

// An extended dialog template (DLGTEMPLATEEX, then DLGITEMTEMPLATEEX per control).
void WriteTemplate(const Template& tmpl, TemplateWriter& out) {
  out.Word(1);       // dlgVer
  out.Word(0xFFFF);  // signature
  out.Dword(0);      // helpID
  // Accepting files by its style spares shell32 until a file is dropped.
  out.Dword((tmpl.frame & frame::kAcceptFiles) ? WS_EX_ACCEPTFILES : 0);  // exStyle
  out.Dword(DialogStyle(tmpl));
  out.Word(static_cast<unsigned>(tmpl.controls.size()));
  out.Short(tmpl.rect.x);
  out.Short(tmpl.rect.y);
  out.Short(tmpl.rect.w);
  out.Short(tmpl.rect.h);
  out.Word(0);  // no menu
  if (tmpl.window_name.empty())
    out.Word(0);  // the system's dialog class
  else
    out.Text(WindowClassName(tmpl.window_name));
  out.Text(ToWide(tmpl.caption, TextKind::Game));
  out.Word(static_cast<unsigned>(tmpl.points));
  out.Word(FW_NORMAL);
  out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  out.Text(DialogFace(tmpl.font));

  for (std::size_t i = 0; i < tmpl.controls.size(); ++i) {
    const Control& control = tmpl.controls[i];
    // A radio button group is one group of the dialog manager's; the control
    // after it starts the next.
    const bool starts_group = control.kind == Kind::RadioButton
                                  ? RadioGroup(tmpl, i).first == i
                                  : i > 0 && tmpl.controls[i - 1].kind == Kind::RadioButton;
    out.AlignDword();
    out.Dword(0);  // helpID
    out.Dword(0);  // exStyle
    out.Dword(ControlStyle(control, starts_group));
    out.Short(control.rect.x);
    out.Short(control.rect.y);
    out.Short(control.rect.w);
    out.Short(control.rect.h);
    out.Dword(static_cast<DWORD>(control.id));
    out.Word(0xFFFF);
    out.Word(ClassAtom(control.kind));
    out.Text(control.kind == Kind::ListBox ? std::wstring()
                                           : ToWide(control.text, TextKindOf(control)));
    out.Word(0);  // no creation data
  }
}

// The program's icon, when the executable carries one: the first icon group.
HICON ProgramIcon() {
  static const HICON icon = [] {
    HMODULE module = GetModuleHandleW(nullptr);
    struct Found {
      std::wstring name;
      WORD id = 0;
    } found;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
          auto* f = reinterpret_cast<Found*>(param);
          if (IS_INTRESOURCE(name))
            f->id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
          else
            f->name = name;
          return FALSE;  // the first is enough
        },
        reinterpret_cast<LONG_PTR>(&found));
    if (!found.name.empty()) return LoadIconW(module, found.name.c_str());
    if (found.id != 0) return LoadIconW(module, MAKEINTRESOURCEW(found.id));
    return static_cast<HICON>(nullptr);
  }();
  return icon;
}

// The system's dialog class under the window name, registered once.
void RegisterWindowClass(std::string_view window_name) {
  static std::set<std::wstring> registered;
  const std::wstring name = WindowClassName(window_name);
  if (registered.count(name) != 0) return;
  WNDCLASSEXW dialog_class{};
  dialog_class.cbSize = sizeof dialog_class;
  if (!GetClassInfoExW(nullptr, MAKEINTRESOURCEW(0x8002), &dialog_class)) return;
  dialog_class.hInstance = GetModuleHandleW(nullptr);
  dialog_class.lpszClassName = name.c_str();
  dialog_class.hIcon = ProgramIcon();
  dialog_class.hIconSm = nullptr;
  if (RegisterClassExW(&dialog_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
    registered.insert(name);
}

// ---- Names for assistive tools -------------------------------------------------

// The system's annotation service, made on first use, when there is one:
// ole32 is loaded then rather than at every start. Nullptr when it cannot be
// made; the controls then keep the names the system gives them.
IAccPropServices* AnnotationService() {
  static IAccPropServices* const service = []() -> IAccPropServices* {
    const HMODULE ole = LoadLibraryW(L"ole32.dll");
    if (ole == nullptr) return nullptr;
    using Initialize = HRESULT(WINAPI*)(void*, DWORD);
    using Create = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
    const auto initialize = reinterpret_cast<Initialize>(
        reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx")));
    const auto create = reinterpret_cast<Create>(
        reinterpret_cast<void*>(GetProcAddress(ole, "CoCreateInstance")));
    if (initialize == nullptr || create == nullptr) return nullptr;
    initialize(nullptr, COINIT_APARTMENTTHREADED);  // kept for the program's life
    static constexpr GUID kServices = {
        0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
    static constexpr GUID kInterface = {
        0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
    void* made = nullptr;
    if (FAILED(create(kServices, nullptr, CLSCTX_INPROC_SERVER, kInterface, &made))) return nullptr;
    return static_cast<IAccPropServices*>(made);
  }();
  return service;
}

constexpr GUID kNameProperty = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// ---- The dialog ---------------------------------------------------------------

class DialogWindow;
std::vector<DialogWindow*> open_dialogs;  // bottom to top

class DialogWindow final : public DialogCore {
 public:
  DialogWindow(const Template& tmpl, DialogProc proc, std::intptr_t param, HWND owner)
      : DialogCore(tmpl, proc, param), owner_(owner) {}
  ~DialogWindow() override {
    if (fitted_font_ != nullptr) DeleteObject(fitted_font_);
  }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  int Run();
  HWND hwnd() const { return hwnd_; }
  bool Owns(HWND window) const {
    return hwnd_ != nullptr && (window == hwnd_ || IsChild(hwnd_, window));
  }
  // Whether the key pressed on `target` is the toolkit's rather than the
  // dialog manager's or the control's.
  bool TakesKey(HWND target, WPARAM key) const;

  bool IsEnabled(int id) const override;
  void Enable(int id, bool on) override;
  int Focus() const override;
  void SetFocus(int id) override;
  void ListReset(int id) override;
  void ListInsert(int id, int index, std::string_view line) override;
  void ListDelete(int id, int index) override;
  int ListSelection(int id) const override;
  void ListSelect(int id, int index) override;

 private:
  static HWND WindowOf(const ControlState& state) { return static_cast<HWND>(state.window); }

  static INT_PTR CALLBACK DlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR OnInit();
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(WPARAM wparam, LPARAM lparam);
  void OnKey(WPARAM key, HWND target);
  void OnDropFiles(HDROP drop);
  void FocusByKey(ControlState& state) override;
  void GiveNames();
  void FitFont();
  void GiveName(const ControlState& state);
  void AfterListInput(ControlState& list, bool pressed_on_line, bool double_click);
  void RaiseSelf();
  void Place();
  bool SchedulePosted() override;
  void CloseWindow(int result) override;
  bool Exists(const ControlState& state) const override { return state.window != nullptr; }
  void ShowCaption(std::string_view text) override;
  void ShowText(ControlState& state) override;
  void ShowLimit(ControlState& state) override;
  void KeepWithinLimit(const ControlState& edit);
  void RememberText(const ControlState& edit);
  std::optional<bool> ShownCheck(const ControlState& state) const override;
  bool ShowCheck(ControlState& state, bool on) override;
  std::optional<std::string> TypedText(const ControlState& edit) const override;
  ControlState* StateOf(HWND window);
  const ControlState* StateOf(HWND window) const {
    return const_cast<DialogWindow*>(this)->StateOf(window);
  }
  const ControlState* DefaultButton() const { return EnterTarget(nullptr); }

  HWND owner_;
  HWND hwnd_ = nullptr;
  // Edits with a limit: the text last within it, and its selection, which a
  // change past the limit is undone to. By control index.
  struct Kept {
    std::wstring text;
    DWORD start = 0, end = 0;
  };
  std::vector<Kept> kept_;
  bool setting_text_ = false;  // a change of ours, not the user's
  bool names_given_ = false;    // GiveNames ran: a text set later renames its control
  HFONT fitted_font_ = nullptr;  // FitFont's, when the dialog's own was too wide
  std::set<void*> named_;       // the controls given a name of ours
  std::vector<std::string> handed_over_;  // files a later start sent, not yet taken
};

int DialogWindow::Run() {
  if (!Tmpl().window_name.empty()) RegisterWindowClass(Tmpl().window_name);
  TemplateWriter writer;
  WriteTemplate(Tmpl(), writer);
  open_dialogs.push_back(this);
  const common::ScopeExit pop([] { open_dialogs.pop_back(); });
  const INT_PTR closed_with = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), writer.Get(),
                                                      owner_, DlgProc, reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return ResultOr(static_cast<int>(closed_with));  // closed past the procedure, or failed
}

INT_PTR CALLBACK DialogWindow::DlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<DialogWindow*>(lparam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    self->hwnd_ = hwnd;
    return self->OnInit();
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return self != nullptr ? self->OnMessage(message, wparam, lparam) : FALSE;
}

INT_PTR DialogWindow::OnInit() {
  // The controls were made in template order.
  HWND child = GetWindow(hwnd_, GW_CHILD);
  for (ControlState& state : controls()) {
    state.window = child;
    if (child != nullptr) child = GetWindow(child, GW_HWNDNEXT);
    if (state.control->kind == Kind::ListBox && state.window != nullptr) {
      HWND list = WindowOf(state);
      SetPropW(list, kDialogProperty, this);
      SetPropW(list, kListProcProperty,
               reinterpret_cast<HANDLE>(SetWindowLongPtrW(list, GWLP_WNDPROC,
                                                          reinterpret_cast<LONG_PTR>(ListProc))));
    }
  }
  FitFont();
  Place();
  // The dialog manager keeps a default id of its own (IDOK unless told) and
  // frames that button whenever the focus leaves a push button: tell it the
  // template's, or none, so that a window without one shows none.
  const ControlState* default_button = DefaultButton();
  SendMessageW(hwnd_, DM_SETDEFID, default_button ? default_button->control->id : 0, 0);

  SetTimer(hwnd_, kNamesTimer, 10, nullptr);
  Deliver(Message::Init(Param()));
  if (ended()) return FALSE;
  if (!Owns(GetFocus()))  // the procedure chose none
    if (const ControlState* first = OpeningFocus()) ::SetFocus(WindowOf(*first));
  return FALSE;  // the focus is set
}

namespace {

// The width of each text in the font, and the dialog base unit across that
// the dialog manager makes of the font.
struct Widths {
  std::vector<int> texts;
  int base = 0;
};
Widths WidthsOf(HDC dc, HFONT font, const std::vector<std::wstring>& texts) {
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, kLetters, 52, &size);
  Widths widths{{}, (size.cx / 26 + 1) / 2};
  for (const std::wstring& text : texts) {
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widths.texts.push_back(size.cx);
  }
  SelectObject(dc, old);
  return widths;
}

HFONT FontOfHeight(const LOGFONTW& face, LONG height) {
  LOGFONTW font = face;
  font.lfHeight = height;
  return CreateFontIndirectW(&font);
}

}  // namespace

// The templates' texts were laid out at 96 dpi. At other scalings the base
// unit is rounded from the larger font, and a text may come out wider
// against it than at 96 dpi: then "Anti-aircraft" loses its last letter. The
// controls keep their places and take the largest font in which no text of
// the template is wider, in base units, than in the dialog's font at 96 dpi.
void DialogWindow::FitFont() {
  const auto dialog_font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  LOGFONTW face{};
  if (dialog_font == nullptr || GetObjectW(dialog_font, sizeof face, &face) == 0) return;
  RECT unit{0, 0, 4, 8};
  if (!MapDialogRect(hwnd_, &unit) || unit.right <= 0 || face.lfHeight >= 0) return;
  HDC dc = GetDC(hwnd_);
  if (dc == nullptr) return;
  const common::ScopeExit release([&] { ReleaseDC(hwnd_, dc); });
  if (GetDeviceCaps(dc, LOGPIXELSY) == 96) return;
  std::vector<std::wstring> texts;
  for (const Control& control : Tmpl().controls) {
    if (control.kind == Kind::Edit || control.kind == Kind::ListBox) continue;
    // Each line of a static is laid out alone.
    const std::wstring text = ToWide(control.text, TextKindOf(control));
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = std::min(text.find(L'\n', from), text.size());
      if (end > from) texts.push_back(text.substr(from, end - from));
      from = end + 1;
    }
  }
  const HFONT at96 = FontOfHeight(face, -MulDiv(Tmpl().points, 96, 72));
  if (at96 == nullptr) return;
  const Widths reference = WidthsOf(dc, at96, texts);
  DeleteObject(at96);
  if (reference.base <= 0) return;
  const auto fits = [&](HFONT font) {
    const Widths widths = WidthsOf(dc, font, texts);
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (widths.texts[i] * reference.base > reference.texts[i] * unit.right) return false;
    return true;
  };
  if (fits(dialog_font)) return;
  // A smaller height, by pixels, down to three quarters of the dialog's.
  for (LONG height = face.lfHeight + 1; height <= face.lfHeight * 3 / 4; ++height) {
    HFONT candidate = FontOfHeight(face, height);
    if (candidate == nullptr) return;
    if (fits(candidate)) {
      fitted_font_ = candidate;
      for (const ControlState& state : controls())
        if (state.window != nullptr)
          SendMessageW(WindowOf(state), WM_SETFONT, reinterpret_cast<WPARAM>(candidate), FALSE);
      return;
    }
    DeleteObject(candidate);
  }
}

// Asked by a later start, which allowed this process the foreground: restore,
// then bring forward what is on top (the open modal dialog, or this window).
void DialogWindow::RaiseSelf() {
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  HWND top = GetLastActivePopup(hwnd_);
  if (top == nullptr) top = hwnd_;
  SetForegroundWindow(top);
  BringWindowToTop(top);
}

// Placed by the toolkit's rule, which matches the dialog manager's for an
// owned dialog and centres one without an owner.
void DialogWindow::Place() {
  RECT window{};
  POINT client{0, 0};
  if (!GetWindowRect(hwnd_, &window) || !ClientToScreen(hwnd_, &client)) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT position{Tmpl().rect.x, Tmpl().rect.y, Tmpl().rect.x, Tmpl().rect.y};
  MapDialogRect(hwnd_, &position);
  std::optional<Rect> owner;
  POINT owner_client{0, 0};
  if (owner_ != nullptr && ClientToScreen(owner_, &owner_client))
    owner = Rect{owner_client.x, owner_client.y, 0, 0};
  const RECT& area = monitor.rcWork;
  const Rect placed = PlaceWindow(
      {position.left - (client.x - window.left), position.top - (client.y - window.top),
       window.right - window.left, window.bottom - window.top},
      owner, {area.left, area.top, area.right - area.left, area.bottom - area.top});
  if (placed.x != window.left || placed.y != window.top)
    SetWindowPos(hwnd_, nullptr, placed.x, placed.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR DialogWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == RaiseMessage()) {
    RaiseSelf();
    return TRUE;
  }
  if (message == HandOverMessage()) {
    while (!handed_over_.empty()) {
      std::string file = std::move(handed_over_.front());
      handed_over_.erase(handed_over_.begin());
      Dropped(std::move(file));
    }
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return TRUE;
    case WM_CLOSE:
      // The window system's close request is Cancel; a procedure without
      // command 2 keeps the window. It waits for a call under way.
      CloseRequested();
      return TRUE;
    case DM_GETDEFID: {
      // Only the template's default button; without one there is none (the
      // dialog manager would take IDOK, the main window's Exit).
      const ControlState* button = DefaultButton();
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT,
                        button ? MAKELONG(button->control->id, DC_HASDEFID) : 0);
      return TRUE;
    }
    case kPostedMessage:
      OnPostedDue();
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wparam));
      return TRUE;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data == nullptr || data->dwData != HandOverMessage() || data->cbData == 0 ||
          data->cbData > 32768)
        return FALSE;
      handed_over_.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
      PostMessageW(hwnd_, HandOverMessage(), 0, 0);
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case kKeyMessage:
      OnKey(wparam, reinterpret_cast<HWND>(lparam));
      return TRUE;
    case WM_TIMER:
      if (wparam != kNamesTimer) return FALSE;
      KillTimer(hwnd_, kNamesTimer);
      GiveNames();
      return TRUE;
    default:
      return FALSE;
  }
}

void DialogWindow::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const unsigned code = HIWORD(wparam);
  const HWND from = reinterpret_cast<HWND>(lparam);
  if (from == nullptr) {
    // From the dialog manager rather than a control. Its IDOK (Enter) is
    // handled by OnKey already; IDCANCEL is a close request.
    if (id == IDCANCEL) CloseRequested();
    return;
  }
  const ControlState* state = StateOf(from);
  if (state == nullptr) return;
  if (state->control->kind == Kind::Edit && code == EN_CHANGE) KeepWithinLimit(*state);
  // List notifications come from ListProc, which sees every click; an
  // edit's notifications are not the procedure's business.
  const Kind kind = state->control->kind;
  if (kind == Kind::ListBox || kind == Kind::Edit || kind == Kind::Static || kind == Kind::GroupBox)
    return;
  if (code == BN_CLICKED) Deliver(Message::Command(state->control->id));
}

// The first file only; its name converted exactly, or shown and refused.
void DialogWindow::OnDropFiles(HDROP drop) {
  using QueryFile = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
  using Finish = void(WINAPI*)(HDROP);
  const auto query = ShellCall<QueryFile>("DragQueryFileW");
  const auto finish = ShellCall<Finish>("DragFinish");
  std::wstring name;
  if (query != nullptr && query(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    name.resize(query(drop, 0, nullptr, 0));
    name.resize(query(drop, 0, name.data(), static_cast<UINT>(name.size() + 1)));
  }
  if (finish != nullptr) finish(drop);
  if (name.empty()) return;
  const std::optional<std::string> exact = ExactFileName(name);
  Dropped(exact ? *exact : FromWide(name, TextKind::FileName), exact.has_value());
}

bool DialogWindow::TakesKey(HWND target, WPARAM key) const {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0,
             shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
      return true;
    case VK_TAB:
      return !ctrl && !alt;
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
      const ControlState* state = StateOf(target);
      return state != nullptr && state->control->kind == Kind::RadioButton;
    }
    default:
      return ctrl && !alt && key >= 'A' && key <= 'Z' &&
             HasAccelerator(static_cast<char>(key), shift);
  }
}

void DialogWindow::OnKey(WPARAM key, HWND target) {
  const bool shift = key & kShiftHeld;
  key &= ~kShiftHeld;
  switch (key) {
    case VK_ESCAPE:
      Cancel();
      return;
    case VK_RETURN: {
      const ControlState* button = EnterTarget(StateOf(target));
      if (button != nullptr && IsWindowEnabled(WindowOf(*button)))
        Deliver(Message::Command(button->control->id));
      return;
    }
    case VK_TAB:
      UserTab(StateOf(target), shift);
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
      if (const ControlState* state = StateOf(target))
        UserArrow(*state, key == VK_DOWN || key == VK_RIGHT);
      return;
    default:
      UserAccelerator(static_cast<char>(key), shift);
      return;
  }
}

// Through the dialog manager, which selects an edit's text and moves the
// default button's frame as for its own Tab.
void DialogWindow::FocusByKey(ControlState& state) {
  SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(WindowOf(state)), TRUE);
}

// Annotated once the window has painted, so that no start waits for COM.
// Fields and lists by their labels; the others by their own text as it is
// read, where that differs from what they show ("Experience :").
void DialogWindow::GiveNames() {
  names_given_ = true;
  for (const ControlState& state : controls()) GiveName(state);
}

void DialogWindow::GiveName(const ControlState& state) {
  if (state.window == nullptr) return;
  const Kind kind = state.control->kind;
  const bool labelled = kind == Kind::Edit || kind == Kind::ListBox;
  const std::string name = labelled ? AccessibleName(Tmpl(), *state.control) : SpokenText(state.text);
  if (!labelled && name == state.text && !named_.contains(state.window)) return;
  IAccPropServices* service = AnnotationService();
  if (service == nullptr) return;
  const std::wstring wide = ToWide(name, labelled ? TextKind::Game : TextKindOf(*state.control));
  // Refused: the system's name stays.
  if (SUCCEEDED(service->SetHwndPropStr(WindowOf(state), static_cast<DWORD>(OBJID_CLIENT),
                                        CHILDID_SELF, kNameProperty, wide.c_str())))
    named_.insert(state.window);
}

LRESULT CALLBACK DialogWindow::ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* dialog = static_cast<DialogWindow*>(GetPropW(hwnd, kDialogProperty));
  const auto system = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kListProcProperty));
  ControlState* list = dialog != nullptr ? dialog->StateOf(hwnd) : nullptr;
  if (list == nullptr || system == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    RemovePropW(hwnd, kDialogProperty);
    RemovePropW(hwnd, kListProcProperty);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
    return CallWindowProcW(system, hwnd, message, wparam, lparam);
  }
  const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  const bool input = press || message == WM_MOUSEMOVE || message == WM_LBUTTONUP ||
                     message == WM_KEYDOWN || message == WM_CHAR || message == WM_TIMER;
  if (press || message == WM_KEYDOWN || message == WM_CHAR) UserActs(*list);
  bool on_line = false;
  if (press) {
    const LRESULT hit = CallWindowProcW(system, hwnd, LB_ITEMFROMPOINT, 0, lparam);
    on_line = HIWORD(hit) == 0 &&
              static_cast<int>(LOWORD(hit)) < static_cast<int>(list->lines.size());
  }
  const LRESULT result = CallWindowProcW(system, hwnd, message, wparam, lparam);
  if (input) dialog->AfterListInput(*list, on_line, message == WM_LBUTTONDBLCLK);
  return result;
}

// After the list box has handled the user's key or mouse message.
void DialogWindow::AfterListInput(ControlState& list, bool pressed_on_line, bool double_click) {
  if (ended()) return;
  const int now = static_cast<int>(SendMessageW(WindowOf(list), LB_GETCURSEL, 0, 0));
  // The second press of a double click, on the line the first one selected,
  // is the double click alone: its first press was reported already.
  if (double_click && pressed_on_line && now == list.selection && now >= 0) {
    if (list.control->style & style::kNotify)
      Deliver(Message::Command(list.control->id, Notify::DblClick));
    return;
  }
  if (!UserSelected(list, now, pressed_on_line)) {
    SendMessageW(WindowOf(list), LB_SETCURSEL, static_cast<WPARAM>(list.selection), 0);
    return;
  }
  if (double_click && pressed_on_line && (list.control->style & style::kNotify))
    Deliver(Message::Command(list.control->id, Notify::DblClick));
}

// ---- Delivery -------------------------------------------------------------------

// From the message loop, as a message of our own.
bool DialogWindow::SchedulePosted() {
  return hwnd_ != nullptr && PostMessageW(hwnd_, kPostedMessage, 0, 0) != 0;
}

void DialogWindow::CloseWindow(int result) {
  if (hwnd_ != nullptr) EndDialog(hwnd_, result);
}

// ---- Controls -------------------------------------------------------------------

ControlState* DialogWindow::StateOf(HWND window) {
  if (window == nullptr) return nullptr;
  for (ControlState& state : controls())
    if (state.window == window) return &state;
  return nullptr;
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

std::optional<std::string> DialogWindow::TypedText(const ControlState& edit) const {
  const TextKind kind = TextKindOf(*edit.control);
  const std::wstring shown = WindowText(WindowOf(edit));
  if (shown == ToWide(edit.text, kind)) return std::nullopt;
  return FromWide(shown, kind);
}

void DialogWindow::ShowText(ControlState& state) {
  if (state.control->kind == Kind::ListBox) return;
  HWND window = WindowOf(state);
  const std::wstring wide = ToWide(state.text, TextKindOf(*state.control));
  setting_text_ = true;
  SetWindowTextW(window, wide.c_str());
  if (state.control->kind == Kind::Edit && (state.control->style & style::kFileName)) {
    // A path shows its end, where the file name is, as on Qt.
    SendMessageW(window, EM_SETSEL, wide.size(), wide.size());
    SendMessageW(window, EM_SCROLLCARET, 0, 0);
  }
  setting_text_ = false;
  if (state.limit != SIZE_MAX) RememberText(state);
  if (names_given_ && state.control->kind != Kind::Edit) GiveName(state);
}

// EM_LIMITTEXT counts UTF-16 units: it stops a paste at twice the limit,
// enough for any letters; the count in code points is kept on each change.
void DialogWindow::ShowLimit(ControlState& state) {
  const std::size_t units = std::min<std::size_t>(state.limit, 0x7FFFFFFE / 2) * 2;
  SendMessageW(WindowOf(state), EM_LIMITTEXT, std::max<std::size_t>(units, 1), 0);
  RememberText(state);
}

void DialogWindow::RememberText(const ControlState& edit) {
  if (kept_.size() < controls().size()) kept_.resize(controls().size());
  Kept& kept = kept_[IndexOf(edit)];
  kept.text = WindowText(WindowOf(edit));
  SendMessageW(WindowOf(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&kept.start),
               reinterpret_cast<LPARAM>(&kept.end));
}

void DialogWindow::KeepWithinLimit(const ControlState& edit) {
  if (setting_text_ || edit.limit == SIZE_MAX || kept_.size() <= IndexOf(edit)) return;
  HWND window = WindowOf(edit);
  if (CodePoints(WindowText(window)) <= edit.limit) {
    RememberText(edit);
    return;
  }
  // Refused, as a key past EM_LIMITTEXT's limit is.
  const Kept& kept = kept_[IndexOf(edit)];
  setting_text_ = true;
  SetWindowTextW(window, kept.text.c_str());
  SendMessageW(window, EM_SETSEL, kept.start, kept.end);
  setting_text_ = false;
}

void DialogWindow::ShowCaption(std::string_view text) {
  if (hwnd_ != nullptr) SetWindowTextW(hwnd_, ToWide(text, TextKind::FileName).c_str());
}

std::optional<bool> DialogWindow::ShownCheck(const ControlState& state) const {
  if (!IsCheckable(*state.control)) return std::nullopt;
  return SendMessageW(WindowOf(state), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool DialogWindow::ShowCheck(ControlState& state, bool on) {
  if (!IsCheckable(*state.control)) return false;
  SendMessageW(WindowOf(state), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  return true;
}

bool DialogWindow::IsEnabled(int id) const {
  const ControlState* state = Find(id);
  return state != nullptr && IsWindowEnabled(WindowOf(*state));
}

void DialogWindow::Enable(int id, bool on) {
  if (ControlState* state = Find(id)) EnableWindow(WindowOf(*state), on ? TRUE : FALSE);
}

int DialogWindow::Focus() const {
  for (HWND window = GetFocus(); window != nullptr && window != hwnd_; window = GetParent(window))
    for (const ControlState& state : controls())
      if (state.window == window) return state.control->id;
  return kNoId;
}

void DialogWindow::SetFocus(int id) {
  if (ControlState* state = Find(id)) ::SetFocus(WindowOf(*state));
}

// ---- List boxes -------------------------------------------------------------
// The procedure's changes send no notification (the system's list box sends
// none for them either); the lines' bytes are kept beside the list.

void DialogWindow::ListReset(int id) {
  ControlState* list = List(id);
  if (list == nullptr) return;
  SendMessageW(WindowOf(*list), LB_RESETCONTENT, 0, 0);
  ClearLines(*list);
}

void DialogWindow::ListInsert(int id, int index, std::string_view line) {
  ControlState* list = List(id);
  if (list == nullptr) return;
  const int at = InsertIndex(*list, index);
  const std::wstring text = ToWide(line, TextKindOf(*list->control));
  const LRESULT got = SendMessageW(WindowOf(*list), LB_INSERTSTRING, static_cast<WPARAM>(at),
                                   reinterpret_cast<LPARAM>(text.c_str()));
  if (got < 0) return;  // out of memory: the list stays as it was
  InsertLine(*list, at, line);
  SendMessageW(WindowOf(*list), LB_SETCURSEL, static_cast<WPARAM>(list->selection), 0);
}

void DialogWindow::ListDelete(int id, int index) {
  ControlState* list = List(id);
  if (list == nullptr || ValidLine(*list, index) < 0) return;
  SendMessageW(WindowOf(*list), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  DeleteLine(*list, index);
  SendMessageW(WindowOf(*list), LB_SETCURSEL, static_cast<WPARAM>(list->selection), 0);
}

int DialogWindow::ListSelection(int id) const {
  const ControlState* list = List(id);
  return list ? static_cast<int>(SendMessageW(WindowOf(*list), LB_GETCURSEL, 0, 0)) : -1;
}

void DialogWindow::ListSelect(int id, int index) {
  ControlState* list = List(id);
  if (list == nullptr) return;
  index = ValidLine(*list, index);
  SendMessageW(WindowOf(*list), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  list->selection = index;
}

// ---- Keys -----------------------------------------------------------------------

// Enter and Escape on their way to one of our dialogs become a message to the
// dialog itself, which the dialog manager passes on untouched: it would
// otherwise send IDOK for Enter, which ends the main window through Exit.
// Held modifiers change nothing (with Alt the key comes as a system key).
// So do Tab, the arrows on a radio button and the template's Ctrl keys, whose
// rules are the toolkit's.
LRESULT CALLBACK KeyHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && wparam == PM_REMOVE) {
    MSG* message = reinterpret_cast<MSG*>(lparam);
    const bool enter_or_escape = message->wParam == VK_RETURN || message->wParam == VK_ESCAPE;
    if (message->message == WM_KEYDOWN ||
        (message->message == WM_SYSKEYDOWN && enter_or_escape)) {
      for (auto it = open_dialogs.rbegin(); it != open_dialogs.rend(); ++it) {
        if (!(*it)->Owns(message->hwnd)) continue;
        if (!(*it)->TakesKey(message->hwnd, message->wParam)) break;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        message->lParam = reinterpret_cast<LPARAM>(message->hwnd);
        message->hwnd = (*it)->hwnd();
        message->message = kKeyMessage;
        message->wParam |= shift ? kShiftHeld : 0;
        break;
      }
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int RunDialog(const Template& tmpl, Dialog* owner, DialogProc proc, std::intptr_t param) {
  DialogWindow window(tmpl, proc, param, static_cast<HWND>(WindowOf(owner)));
  return window.Run();
}

void* WindowOf(Dialog* dialog) {
  auto* window = dynamic_cast<DialogWindow*>(dialog);
  return window != nullptr ? window->hwnd() : nullptr;
}

void* TopWindow() { return open_dialogs.empty() ? nullptr : open_dialogs.back()->hwnd(); }

Dialog* DialogOf(void* window) {
  for (DialogWindow* dialog : open_dialogs)
    if (window != nullptr && dialog->hwnd() == window) return dialog;
  return nullptr;
}

std::wstring WindowClassName(std::string_view window_name) {
  return ToWide(window_name, TextKind::Game);
}

// Windows gives "MS Sans Serif" its current face, Microsoft Sans Serif, for
// which the templates' texts were laid out. Wine gives it a wider one, in
// which three texts are cut by 1 to 9 pixels; there Carlito, the Qt back
// end's face, whose base units are the same 6 by 13, keeps them whole (and a
// Wine without it falls back as for "MS Sans Serif").
std::wstring DialogFace(std::string_view face) {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (face == "MS Sans Serif" && wine) return L"Carlito";
  return ToWide(face, TextKind::Game);
}

unsigned RaiseMessage() {
  static const UINT message = RegisterWindowMessageW(L"Muro.RaiseRunning");
  return message;
}

unsigned HandOverMessage() {
  static const UINT message = RegisterWindowMessageW(L"Muro.OpenFile");
  return message;
}

void* InstallKeyHook() {
  return SetWindowsHookExW(WH_GETMESSAGE, KeyHook, nullptr, GetCurrentThreadId());
}

void RemoveKeyHook(void* hook) {
  if (hook != nullptr) UnhookWindowsHookEx(static_cast<HHOOK>(hook));
}

}  // namespace toolkit::win32
