// Drives the real muro.exe under Windows (Wine on a virtual screen here)
// with the system's own calls, as a user would: the first run's NEW dialog
// and the native file chooser, the main window's geometry against its
// template, loading a game, a mouse click on a unit, a typed value saved
// into the file, a refused value, and a second start that brings the first
// to the front.
//
// Usage: muro_win32_windows_test <muro.exe> [<folder for screenshots>]
//        muro_win32_windows_test --read-only-folder <muro.exe in such a folder>
// (and GoogleTest's own flags).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.h"
#include "common/file.h"
#include "dialogs/common/changes_dialog_ids.h"
#include "dialogs/editor/backups_dialog_ids.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/savegame/unit_record.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/win32/test_support.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/dialog_window.h"
#include "toolkit/win32/windows_api.h"

#include <oleacc.h>
#include <shellapi.h>

namespace window_ids = editor::main_window_ids;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;




// WM_GETTEXT is sent because GetWindowTextW does not fetch a control's text from another process.
// The buffer starts zeroed, so a null window or a program that does not answer within 5 seconds
// gives an empty string. Text beyond 1023 characters is cut.
std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  return text;
}

// An empty result means the window has gone. FindDialog then passes over it, as it matches neither
// class name.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// EnumChildWindows also walks into children of children, so the result holds nested controls too.
// FindDialog uses this to reach controls inside the system's dialogs, and CheckGeometry relies on
// the order in which they are delivered.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        // The callback has no captures, so the vector's address travels in the LPARAM. Returning
        // TRUE keeps the enumeration going.
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The visible top-level windows of a process.
std::vector<HWND> WindowsOf(DWORD process) {
  // Carries both the process to look for and the list being filled through the one LPARAM that
  // EnumWindows hands to its callback.
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // Hidden windows are left out, so a dialog counts as there once it is shown, which is what
        // the waiting helpers need.
        if (owner == s->process && IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A dialog of the process whose caption is `caption` (empty: any) and that
// holds a child for which `has` holds.
HWND FindDialog(DWORD process, const std::wstring& caption,
                const std::function<bool(HWND)>& has = {}) {
  for (HWND window : WindowsOf(process)) {
    // #32770 is the system's dialog class, which message boxes and the file chooser have as well;
    // "Muro" is the class of the main window. With an empty caption and no `has`, the first of
    // either kind is returned.
    if (ClassOf(window) != L"#32770" && ClassOf(window) != L"Muro") continue;
    if (!caption.empty() && TextOf(window) != caption) continue;
    if (!has) return window;
    // A window is accepted on its first matching child at any depth; without a match the search
    // goes on to the next window.
    for (HWND child : Children(window))
      if (has(child)) return window;
  }
  return nullptr;
}

// Repeats FindDialog until it finds a window. The result of WaitFor can be dropped, because
// `found` is null whenever the last try failed; callers check the handle.
HWND WaitForDialog(DWORD process, const std::wstring& caption,
                   const std::function<bool(HWND)>& has = {}) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindDialog(process, caption, has)) != nullptr; });
  return found;
}

// A destroyed window and a hidden one both count as gone, and so does a null handle.
bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

// Posted, not sent: a button that opens a modal dialog would hold a sent message until that dialog
// closes, and the test could never operate it. The effect therefore comes later, so callers wait
// for it.
void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Posts the key straight to one window, which works without that window being in front. In the
// key-up value, bits 30 and 31 say that the key was down and is now released; the low word is the
// repeat count of 1.
void Key(HWND target, WPARAM key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

void ClickListLine(HWND list, int line) {
  const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  MouseClick(list, POINT{10, (line - top) * height + height / 2});
}

// With nothing selected the list answers LB_ERR, which is -1, so comparing with a line number
// fails as it should.
int ListSelection(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

// The length query returns a negative value for a line that does not exist, and that gives an
// empty string. The buffer has one place more for the terminator LB_GETTEXT writes; the last
// resize takes it off again.
std::wstring ListLine(HWND list, int line) {
  const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A message box of the process showing `text`.
HWND FindMessageBox(DWORD process, const std::wstring& text) {
  // A message box shows its text in a Static child, so the box is recognised by that whole text,
  // exactly. The caption is left open so that callers can check it on its own.
  return FindDialog(process, L"", [&](HWND child) {
    return ClassOf(child) == L"Static" && TextOf(child) == text;
  });
}

// The system's open-file chooser: types the path into its name field and
// presses Open.
bool ChooseInChooser(DWORD process, HWND opener, const std::wstring& path) {
  HWND chooser = nullptr;
  // The chooser is recognised by the id of its name field and not by its caption, which depends on
  // the system's language. The window that opened it does not count, should it hold a control with
  // one of these ids.
  WaitFor([&] {
    chooser = FindDialog(process, L"", [](HWND child) {
      const int id = GetDlgCtrlID(child);
      return id == 0x47C /* cmb13 */ || id == 0x480 /* edt1 */;
    });
    return chooser != nullptr && chooser != opener;
  });
  // After a wait that ran out, the handle may be null or still the opener's; neither is a chooser
  // to type into.
  if (chooser == nullptr || chooser == opener) return false;
  // The name field is a combo box in some forms of the chooser and a plain edit in others;
  // WM_SETTEXT fills either.
  HWND name = GetDlgItem(chooser, 0x47C);
  if (name == nullptr) name = GetDlgItem(chooser, 0x480);
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Click(chooser, IDOK);
  // The chooser stays open when it does not accept the path, so its closing is the sign of
  // success.
  return WaitFor([&] { return Gone(chooser); });
}

// Owns the process and thread handles of one started muro.exe. Start it once per object and do not
// copy it, since each copy would close the same handles.
struct Program {
  PROCESS_INFORMATION info{};
  bool running = false;

  bool Start(const fs::path& exe, const fs::path& folder, const std::wstring& arguments = {}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The path is quoted so that a space in it does not split it. CreateProcessW may write into
    // the command line, so it gets the string's own buffer and not a literal.
    std::wstring command = L"\"" + exe.wstring() + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    running = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.c_str(), &startup, &info) != 0;
    return running;
  }
  // The exit code, or -1 when it did not end in time.
  long Wait(DWORD ms = 15000) {
    // Wait(0) == -1 is how the tests ask whether the program still runs. A program that never
    // started gives -1 too, so a check that expects 0 fails in that case as well.
    if (!running || WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return static_cast<long>(code);
  }
  // Ends a program that is still running, so that a test which returns early leaves no muro.exe
  // behind to be found by the next test's FindWindowW. The exit code 99 marks such a forced end.
  ~Program() {
    if (!running) return;
    if (WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
};

// ---- Geometry ---------------------------------------------------------------

// The dialog base units of a font, from a dialog of our own with that font:
// MapDialogRect needs the dialog's own process.
RECT MapWithFont(const toolkit::Template& tmpl, const toolkit::Rect& units) {
  // Builds an extended dialog template (DLGTEMPLATEEX) in memory, word by word. The order of the
  // fields is fixed by the system, and 32-bit fields go in as two words, low word first.
  std::vector<WORD> t;
  auto word = [&](unsigned w) { t.push_back(static_cast<WORD>(w)); };
  auto text = [&](const std::string_view s) {
    for (char c : s) word(static_cast<unsigned char>(c));
    word(0);
  };
  // The 0xFFFF in the second word marks the extended form; without it the system would read the
  // words as the older template with another layout.
  word(1), word(0xFFFF), word(0), word(0), word(0), word(0);  // version, helpID, exStyle
  // Without WS_VISIBLE the probe never appears on the screen. DS_SETFONT tells the system that
  // font fields follow the caption; without it the mapping would use the system font.
  const DWORD style = WS_POPUP | DS_SETFONT;
  word(LOWORD(style)), word(HIWORD(style));
  word(0), word(0), word(0), word(10), word(10);  // no controls; a rectangle
  word(0), word(0), text("");                     // menu, class, caption
  // The third word packs two bytes, italic (0) in the low one and the character set in the high
  // one.
  word(static_cast<unsigned>(tmpl.points)), word(FW_NORMAL), word(MAKEWORD(0, DEFAULT_CHARSET));
  for (wchar_t c : toolkit::win32::DialogFace(tmpl.font)) word(c);  // the face the back end gives
  word(0);
  // Created modeless, so the call returns at once and no message loop is needed. The dialog exists
  // just long enough to be asked for its base units.
  HWND probe = CreateDialogIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr,
      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  // Each of the four values is converted on its own, as the dialog manager
  // converts a control's position and size.
  RECT r{units.x, units.y, units.w, units.h};
  // `r` holds the width and height in right and bottom, so they are rounded apart from the
  // position. With a horizontal base unit of 6, x = 5 and w = 7 map to 8 and 11, a right edge of
  // 19; mapping the edge 12 itself would give 18 and miss the real control by a pixel.
  MapDialogRect(probe, &r);
  DestroyWindow(probe);
  // Turns the width and height back into edges, the form EqualRect and Describe work with.
  return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
}

// Screen coordinates are turned into the dialog's client coordinates, the same origin
// MapWithFont's rectangles have. The rectangle is passed as two points.
RECT ClientRectOf(HWND child, HWND dialog) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Writes left, top and size: the edges 8, 10, 48, 24 become "8,10 40x14".
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

void CheckGeometry(HWND window, const toolkit::Template& tmpl) {
  RECT client{};
  GetClientRect(window, &client);
  // The origin is 0,0, so right and bottom are the template's size in pixels and compare directly
  // with the client rectangle, which starts at 0,0 too.
  const RECT whole = MapWithFont(tmpl, {0, 0, tmpl.rect.w, tmpl.rect.h});
  EXPECT_TRUE(client.right == whole.right && client.bottom == whole.bottom)
      << "main window client area " + Describe(client) + " is the template's " + Describe(whole);
  // The controls were made in template order, which is the order of the children.
  const std::vector<HWND> children = Children(window);
  // A wrong count is reported but does not stop the check; the loop below runs to the shorter of
  // the two lists.
  EXPECT_TRUE(children.size() == tmpl.controls.size())
      << "main window has " + std::to_string(children.size()) + " controls, the template " +
             std::to_string(tmpl.controls.size());
  int matching = 0;
  for (std::size_t i = 0; i < std::min(children.size(), tmpl.controls.size()); ++i) {
    const toolkit::Control& control = tmpl.controls[i];
    const RECT want = MapWithFont(tmpl, control.rect);
    const RECT got = ClientRectOf(children[i], window);
    // A control without an id in the template is matched by its place in the order alone.
    const bool same_id = control.id == toolkit::kNoId || GetDlgCtrlID(children[i]) == control.id;
    if (same_id && EqualRect(&want, &got)) {
      ++matching;
      continue;
    }
    // The loop goes on after a mismatch, so that one run lists the misplaced controls with both
    // rectangles.
    ADD_FAILURE() << "control " + std::to_string(i) + " (id " + std::to_string(control.id) +
                         ") at " + Describe(got) + ", template " + Describe(want);
  }
  // Compared with the template's count and not with the number of pairs checked, so missing
  // children fail here even if the ones present all match.
  EXPECT_TRUE(matching == static_cast<int>(tmpl.controls.size()))
      << std::to_string(matching) + " controls lie at the pixels of their dialog units";
}

// On a screen of more than 96 dots per inch the window grows with its font:
// its client area against the size it has at 96, from the same font's base
// units at 96 (the 52 letters' width and the height, as the dialog manager
// takes them).
void CheckScaling(HWND window, const toolkit::Template& tmpl) {
  HDC screen = GetDC(nullptr);
  // This is the resolution as the test's own process sees it; a process that is not aware of
  // scaling is told 96.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // At 96 there is no growth to measure, and CheckGeometry has covered the size.
  if (dpi == 96) return;
  HDC dc = CreateCompatibleDC(nullptr);
  const std::wstring face = toolkit::win32::DialogFace(tmpl.font);
  // A negative height asks for the height of the characters without the leading above them. The
  // points are turned into pixels at 96 dpi whatever the screen has: 8 points give 8 * 96 / 72,
  // rounded to 11.
  HFONT font = CreateFontW(-MulDiv(tmpl.points, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
  HGDIOBJ old = SelectObject(dc, font);
  SIZE letters{};
  // The average letter width is taken from all 52 letters and rounded in whole numbers: a text 312
  // pixels wide gives 312 / 26 = 12 and (12 + 1) / 2 = 6.
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The font has to be deselected before it is deleted, as GDI does not delete an object that a
  // device context still holds.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // The base units are whole pixels, so the window grows by the font's own
  // rounding: each base unit within a pixel of dpi/96 times the one at 96.
  const double base96_x = (letters.cx / 26 + 1) / 2, base96_y = metrics.tmHeight;
  RECT client{};
  GetClientRect(window, &client);
  // Works the dialog unit formula backwards: a horizontal unit is a quarter of the base width, a
  // vertical one an eighth of the base height. A template 300 units wide with a 450 pixel client
  // area gives 450 * 4 / 300 = 6.
  const double base_x = client.right * 4.0 / tmpl.rect.w,
               base_y = client.bottom * 8.0 / tmpl.rect.h;
  const double want = dpi / 96.0;
  auto two = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text);
  };
  // The extra 0.01 allows for the client size having been rounded to whole pixels. At 144 dpi, a
  // base unit of 6 at 96 has to come out between 7.99 and 10.01.
  EXPECT_TRUE(std::abs(base_x - base96_x * want) <= 1.01 &&
              std::abs(base_y - base96_y * want) <= 1.01)
      << "at " + std::to_string(dpi) + " dpi the main window is " + two(base_x / base96_x) +
             " by " + two(base_y / base96_y) + " times its size at 96 dpi (base units " +
             two(base_x) + " by " + two(base_y) + " against " + two(base96_x) + " by " +
             two(base96_y) + ")";
}

// ---- The run --------------------------------------------------------------------

constexpr int kSide = 1;  // the side the main window lists first
// The unit slots filled on that side; the three arrays here go together by index.
constexpr int kSlots[] = {0, 1, 2};
// "\xfc" is the u with two dots in Windows-1252. The literal is split after it because the "c"
// that follows is a hexadecimal digit and would be read as part of the escape.
const std::string kNames[] = {"Alpha Kompanie", "Br\xfc" "cke Zwei", "Charlie Troop"};
// Three different values, so the strength shown in the main window tells which unit is selected.
constexpr std::uint8_t kStrengths[] = {10, 11, 12};
// Added to a unit's SlotPos, this gives the position of its strength in the saved file.
constexpr std::uint32_t kStrengthByte = 31;

// One long session with one program: each stage starts from the state the stage before left in the
// window and in game.sav, so stages cannot be reordered or dropped alone. Failed checks are
// recorded and the run goes on; it returns early just where the window it needs is missing.
void RunProgram(const fs::path& muro, const fs::path& shots) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // A folder beyond ASCII: what the program is given, shows and writes is UTF-8
  // inside and UTF-16 at the system. It runs in "work", so that its settings
  // are read there and written beside muro.exe.
  const fs::path folder =
      fs::path(temp) / (L"muro-w32-G\u00E9n\u00E9ral-" + std::to_wstring(GetCurrentProcessId()));
  const fs::path work = folder / "work";
  std::error_code error;
  // The overload with an error code keeps a folder that is not there, or cannot be removed, from
  // throwing.
  fs::remove_all(folder, error);
  fs::create_directories(folder / "data");
  fs::create_directories(work);
  // The program is copied into the test's own folder, where no muro.ini lies beside it. That is
  // what makes this start a first run, and it keeps the files it writes away from the original.
  const fs::path exe = folder / "muro.exe";
  EXPECT_TRUE(CopyFileW(muro.c_str(), exe.c_str(), FALSE) != 0)
      << "muro.exe copied to " + folder.string();

  const fs::path eqp = folder / "data" / "panzequp.eqp";
  EXPECT_TRUE(fixtures::EquipmentFile().Write(eqp)) << "equipment file written";
  fixtures::SavedGame game;
  for (int i = 0; i < 3; ++i)
    game.Unit(kSide, kSlots[i]).Name(kNames[i]).Strength(kStrengths[i]);
  // A unit on the other side: were it listed as well, the count of three checked after loading
  // would not hold.
  game.Unit(1 - kSide, 0).Name("Other Side");
  const fs::path sav = folder / "game.sav";
  EXPECT_TRUE(game.Write(sav)) << "saved game written";
  // The reference for the rest of the run: the file is compared with it after the restore, the
  // undo and the final No, and the backup has to equal it.
  const std::vector<std::uint8_t> original = game.Bytes();

  // ---- First run: NEW, and the equipment file through the chooser.
  Program first;
  EXPECT_TRUE(first.Start(exe, work)) << "muro.exe started";
  const DWORD pid = first.info.dwProcessId;
  HWND news = WaitForDialog(pid, L"New Installation or missing \"ini\" file");
  EXPECT_TRUE(news != nullptr) << "first run shows NEW";
  EXPECT_TRUE(news != nullptr && Centred(news))
      << "NEW, which has no owner, opens in the middle of the screen";
  if (news == nullptr) return;
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  // Focus belongs to a thread, and GetFocus would answer for the test's own. This call reads it
  // from the program's main thread instead.
  GetGUIThreadInfo(first.info.dwThreadId, &gui);
  EXPECT_TRUE(gui.hwndFocus == GetDlgItem(news, 102)) << "NEW opens with the focus on Browse";
  Click(news, 102);
  EXPECT_TRUE(ChooseInChooser(pid, news, eqp.wstring()))
      << "the equipment file chosen in the chooser";
  // The chooser closes before NEW has necessarily taken the path over, so Ok is not pressed until
  // the field shows it.
  EXPECT_TRUE(WaitFor([&] { return TextOf(GetDlgItem(news, 101)) == eqp.wstring(); }))
      << "NEW shows the chosen path: " + Narrow(TextOf(GetDlgItem(news, 101)));
  Click(news, 1);
  EXPECT_TRUE(WaitFor([&] { return Gone(news); })) << "Ok ends NEW";

  // ---- The main window.
  HWND main = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    // The first argument is the window class. The handle is kept outside the condition, so it
    // stays null when no such window was ever found.
    return (main = FindWindowW(L"Muro", nullptr)) != nullptr && IsWindowVisible(main);
  })) << "the main window is found by its window name";
  if (main == nullptr) return;
  DWORD main_pid = 0;
  GetWindowThreadProcessId(main, &main_pid);
  EXPECT_TRUE(main_pid == pid) << "the main window belongs to the first start";
  EXPECT_TRUE(TextOf(main) == L"Axis") << "the main window's caption is the template's";
  const toolkit::Template* editor = toolkit::FindTemplate("EDITOR");
  EXPECT_TRUE(editor != nullptr) << "the main window's template is linked in";
  if (editor != nullptr) CheckGeometry(main, *editor);
  if (editor != nullptr) CheckScaling(main, *editor);
  EXPECT_TRUE(Centred(main)) << "the main window opens in the middle of the screen";

  // Enter in a field and Escape leave the main window open.
  HWND prestige = GetDlgItem(main, window_ids::kPrestigeField);
  // Enter and Escape would press the default and the Cancel button in a plain dialog, so both are
  // tried, Enter also on the window itself.
  Key(prestige, VK_RETURN);
  Key(prestige, VK_ESCAPE);
  Key(main, VK_RETURN);
  // Something that should not happen cannot be waited for, so the program gets a second in which
  // it could wrongly close.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(!Gone(main) && first.Wait(0) == -1)
      << "Enter and Escape leave the main window open";
  // A system menu with Minimize and Close (its Close is chosen at the end).
  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_TRUE((style & WS_SYSMENU) != 0 && (style & WS_MINIMIZEBOX) != 0)
      << "the main window has a system menu and a minimise box";

  // ---- Load a game through the chooser.
  Click(main, 140);
  EXPECT_TRUE(ChooseInChooser(pid, main, sav.wstring())) << "the saved game chosen in the chooser";
  HWND list = GetDlgItem(main, window_ids::kUnitList);
  // Loading goes on after the chooser has closed; the filled list shows that it is done, and the
  // checks below depend on that.
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 3; }))
      << "the side's three units are listed";
  // The fixture wrote the byte 0xFC, and the list has to give back the character U+00FC.
  EXPECT_TRUE(ListLine(list, 1) == L"Br\u00FCcke Zwei") << "a Windows-1252 name shows as Unicode";
  // The caption's text is the program's own (and links the main window's template in).
  const std::string caption = editor::MainCaption("game.sav", 1);
  // The caption is widened byte by byte, which is right for plain ASCII alone; the name game.sav
  // is chosen within that.
  EXPECT_TRUE(TextOf(main) == std::wstring(caption.begin(), caption.end()))
      << "the caption names the game and the side: " + Narrow(TextOf(main));
  HWND strength = GetDlgItem(main, window_ids::kStrengthField);
  EXPECT_TRUE(TextOf(strength) == L"10") << "the first unit is shown";

  // ---- A mouse click on a unit, a typed value, Save.
  ClickListLine(list, 1);
  // A list box moves its selection before its owner hears of it, so the wait covers the strength
  // field as well. 11 is the second unit's strength.
  EXPECT_TRUE(WaitFor([&] { return ListSelection(list) == 1 && TextOf(strength) == L"11"; }))
      << "a mouse click on the second line shows its unit";
  if (!shots.empty()) {
    std::this_thread::sleep_for(500ms);  // repainted
    SaveShot(main, shots / "main.bmp");
  }
  // The text is only in the field at this point. Save is clicked with no step in between, so it
  // has to take the pending text in by itself.
  SendMessageW(strength, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"77"));
  Click(main, 112);
  const std::uint32_t byte = game.SlotPos(kSide, kSlots[1]) + kStrengthByte;
  std::vector<std::uint8_t> expected = original;
  // One byte differs from the loaded game. The whole file is compared, so any other byte Save
  // touched would fail the check.
  expected[byte] = 77;
  EXPECT_TRUE(WaitFor([&] { return fixtures::ReadGameBytes(sav) == expected; }))
      << "Save writes the typed strength into its byte and changes nothing else";

  // ---- A refused value: the message, and the selection stays.
  SendMessageW(strength, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"300"));
  // Choosing another unit makes the program take in the pending value, which is where it has to
  // refuse it.
  ClickListLine(list, 2);
  HWND refusal = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (refusal = FindMessageBox(pid, L"Illegal Value!")) != nullptr;
  })) << "a strength of 300 shows \"Illegal Value!\"";
  if (refusal != nullptr) {
    EXPECT_TRUE(TextOf(refusal) == L"Error") << "the message box's caption is \"Error\"";
    // Being owned by the main window keeps the message in front of it.
    EXPECT_TRUE(GetWindow(refusal, GW_OWNER) == main)
        << "the message box is owned by the main window";
    Click(refusal, IDOK);
    EXPECT_TRUE(WaitFor([&] { return Gone(refusal); })) << "OK answers it";
  }
  // Time for a second message to come up, if the refusal were reported twice.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(FindMessageBox(pid, L"Illegal Value!") == nullptr) << "the refusal is reported once";
  EXPECT_TRUE(ListSelection(list) == 1) << "the selection stays on the unit with the refused value";
  EXPECT_TRUE(fixtures::ReadGameBytes(sav) == expected) << "nothing is saved";
  // Puts the saved value back, so that the field holds nothing to refuse and nothing new when the
  // next buttons are clicked.
  SendMessageW(strength, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"77"));

  // ---- The Save kept a backup of the game as loaded; restoring it.
  std::vector<fs::path> kept;
  // If there is no backups folder, the error code makes the loop run zero times and the count
  // below reports it.
  for (const auto& entry : fs::recursive_directory_iterator(folder / "backups", error))
    if (entry.is_regular_file()) kept.push_back(entry.path());
  // The count is tested first, so kept[0] is not touched when the list is empty.
  EXPECT_TRUE(kept.size() == 1 && fixtures::ReadGameBytes(kept[0]) == original)
      << "one backup beside muro.exe, holding the game as loaded";
  Click(main, window_ids::kBackupsButton);
  HWND backups = WaitForDialog(pid, L"Backups");
  EXPECT_TRUE(backups != nullptr) << "Backups opens its dialog";
  if (backups != nullptr) {
    HWND lines = GetDlgItem(backups, editor::backups_ids::kList);
    EXPECT_TRUE(SendMessageW(lines, LB_GETCOUNT, 0, 0) == 1) << "it lists the one backup";
    EXPECT_TRUE(ListLine(lines, 0).starts_with(L"game.sav  ")) << Narrow(ListLine(lines, 0));
    // No line is picked before, so the step relies on Restore acting on the one backup listed.
    Click(backups, editor::backups_ids::kRestore);
    HWND question = WaitForDialog(pid, L"Restore");
    EXPECT_TRUE(question != nullptr) << "Restore asks first";
    if (question != nullptr) Click(question, IDYES);
    // The dialog goes away by itself after the restore; the test does not close it.
    EXPECT_TRUE(WaitFor([&] { return Gone(backups); })) << "the dialog closes after the restore";
  }
  EXPECT_TRUE(WaitFor([&] { return fixtures::ReadGameBytes(sav) == original; }))
      << "the game is back as it was loaded";
  // 10 is the first unit's strength. Before the restore the second unit was selected, so this
  // shows that the display was filled anew and not just left standing.
  EXPECT_TRUE(WaitFor([&] { return TextOf(strength) == L"10"; }))
      << "and shown as after a Load: " + Narrow(TextOf(strength));
  kept.clear();
  for (const auto& entry : fs::recursive_directory_iterator(folder / "backups", error))
    if (entry.is_regular_file()) kept.push_back(entry.path());
  // Two files now: the game as loaded, from the Save, and the content with the strength of 77 that
  // the restore replaced.
  EXPECT_TRUE(kept.size() == 2) << "the saved content was kept as a backup before the restore";

  // ---- The changes dialog lists a stored value and undoes it.
  SendMessageW(strength, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"33"));
  // As with Save, the typed 33 is still only in the field, and opening the dialog has to store it
  // first for it to be listed.
  Click(main, window_ids::kChangesButton);
  HWND changes = WaitForDialog(pid, L"Changes");
  EXPECT_TRUE(changes != nullptr) << "Changes opens its dialog";
  if (changes != nullptr) {
    EXPECT_TRUE(TextOf(GetDlgItem(changes, dialogs::changes_ids::kName)) ==
                L"Changes to game.sav not yet saved:")
        << Narrow(TextOf(GetDlgItem(changes, dialogs::changes_ids::kName)));
    HWND lines = GetDlgItem(changes, dialogs::changes_ids::kList);
    // The line ends with the loaded value and the typed one; what stands before the colon is not
    // checked.
    EXPECT_TRUE(SendMessageW(lines, LB_GETCOUNT, 0, 0) == 1 &&
                ListLine(lines, 0).ends_with(L": Strength 10 -> 33"))
        << "the typed strength is stored and listed: " + Narrow(ListLine(lines, 0));
    if (!shots.empty()) {
      std::this_thread::sleep_for(500ms);
      SaveShot(changes, shots / "changes.bmp");
    }
    Click(changes, dialogs::changes_ids::kUndo);
    // The dialog stays open after Undo, and its list has to become empty without being reopened.
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(lines, LB_GETCOUNT, 0, 0) == 0; }))
        << "Undo takes the change back and the list follows";
    Click(changes, IDCANCEL);
    EXPECT_TRUE(WaitFor([&] { return Gone(changes); })) << "Close ends the dialog";
  }
  EXPECT_TRUE(WaitFor([&] { return TextOf(strength) == L"10"; }))
      << "the main window shows the value undone: " + Narrow(TextOf(strength));
  EXPECT_TRUE(fixtures::ReadGameBytes(sav) == original) << "nothing was saved";

  // Options and the statistics dialog are opened here for their pictures alone; a run without a
  // screenshot folder skips them, and no check depends on them.
  if (!shots.empty()) {
    Click(main, 132);  // Options
    HWND options = main;
    // GetLastActivePopup gives back the owner itself while it has no popup, so the wait is for a
    // different window that is also visible.
    WaitFor(
        [&] { return (options = GetLastActivePopup(main)) != main && IsWindowVisible(options); });
    std::this_thread::sleep_for(500ms);
    SaveShot(options, shots / "options.bmp");
    Key(options, VK_ESCAPE);
    WaitFor([&] { return Gone(options); });
    Click(main, 135);  // Edit Stats
    HWND stat = main;
    WaitFor([&] { return (stat = GetLastActivePopup(main)) != main && IsWindowVisible(stat); });
    std::this_thread::sleep_for(500ms);
    SaveShot(stat, shots / "stat.bmp");
    Key(stat, VK_ESCAPE);
    WaitFor([&] { return Gone(stat); });
  }

  // ---- A second start brings the first to the front and ends.
  ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(WaitFor([&] { return IsIconic(main) != 0; })) << "the main window is minimised";
  Program second;
  EXPECT_TRUE(second.Start(exe, work)) << "a second muro.exe started";
  // Wait gives it 15 seconds; a second start that stayed open would give -1.
  EXPECT_TRUE(second.Wait() == 0) << "the second start ends by itself";
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(main) && GetForegroundWindow() == main; }))
      << "the first start's main window is restored and in front";
  EXPECT_TRUE(first.Wait(0) == -1) << "the first start still runs";

  // ---- The system menu's Close, with a change not saved: it asks, as Exit does.
  SendMessageW(strength, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"66"));
  // RealKey works like the keyboard, and its keys go to whatever window is in front.
  SetForegroundWindow(main);
  std::this_thread::sleep_for(300ms);
  RealKey({VK_MENU}, VK_SPACE);  // opens the system menu
  std::this_thread::sleep_for(500ms);
  // C is the letter of Close in an English system menu.
  RealKey({}, 'C');  // its Close
  HWND question = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (question = FindMessageBox(pid, L"Save the changes to game.sav?")) != nullptr;
  })) << "the system menu's Close asks before the change is dropped";
  if (question != nullptr) {
    EXPECT_TRUE(TextOf(question) == L"Save") << "the question's caption is \"Save\"";
    EXPECT_TRUE(GetDlgItem(question, IDCANCEL) != nullptr) << "it offers Cancel";
    Click(question, IDCANCEL);
    EXPECT_TRUE(WaitFor([&] { return Gone(question); }));
  }
  // Time in which the program could end in spite of Cancel.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(!Gone(main) && first.Wait(0) == -1) << "Cancel keeps the window";
  // Comes in by another way than the menu. That the question appears again also shows that Cancel
  // kept the change.
  PostMessageW(main, WM_CLOSE, 0, 0);  // the title bar's close box
  question = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (question = FindMessageBox(pid, L"Save the changes to game.sav?")) != nullptr;
  })) << "the close box asks too";
  if (question != nullptr) Click(question, IDNO);
  // The files are read after the process has ended, when nothing more can be written to them.
  EXPECT_TRUE(first.Wait() == 0) << "No ends the program";
  EXPECT_TRUE(fixtures::ReadGameBytes(sav) == original) << "without saving the change";
  std::ifstream settings(folder / "muro.ini", std::ios::binary);
  std::string first_line;
  std::getline(settings, first_line);
  // The stream is binary, so getline takes off the line feed and leaves the carriage return, which
  // is why "\r" is added to the expected text.
  EXPECT_TRUE(first_line == common::TextFromPath(eqp) + "\r")
      << "muro.ini beside muro.exe names the equipment file in UTF-8";
  // The program ran with "work" as its current directory, so a settings file written by a relative
  // path would turn up there.
  EXPECT_TRUE(!fs::exists(work / "muro.ini")) << "nothing is written into the current directory";
  fs::remove_all(folder, error);
}

// ---- The keyboard alone ------------------------------------------------------

// Text typed on the real keyboard, character by character.
void TypeReal(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT keys[2] = {};
    // Both events carry the character itself and no key code, so the text does not depend on the
    // keyboard layout; this lets the paths in. The second event becomes the release.
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = c;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    // A short pause so that the program can work off each character before the next arrives.
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(100ms);
}

// Real Tab presses until the control has the focus.
bool TabTo(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // The focus is looked at before each press, so a control that already has it gets no Tab. The
  // limit of 80 ends the loop for a control that Tab does not reach. The dialog has to be in
  // front, as the presses go there.
  for (int i = 0; i < 80 && FocusOf(dialog) != control; ++i) RealKey({}, VK_TAB);
  return FocusOf(dialog) == control;
}

// Waits for a visible popup owned by the window and returns null if none came. Ask the direct
// owner: the confirmation in STAT is looked for from STAT and not from the main window.
HWND WaitForPopup(HWND owner) {
  HWND popup = owner;
  WaitFor([&] { return (popup = GetLastActivePopup(owner)) != owner && IsWindowVisible(popup); });
  return popup != owner ? popup : nullptr;
}

// The name an assistive tool reads for a window through the system's
// accessibility interface, or what went wrong.
std::string AccessibleNameOf(HWND window) {
  // COM is initialised once for the thread, at the first call, and stays so for the rest of the
  // run.
  static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  IAccessible* accessible = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                 IID_IAccessible, reinterpret_cast<void**>(&accessible));
  if (FAILED(got) || accessible == nullptr) return "<no object: " + std::to_string(got) + ">";
  VARIANT self{};
  // CHILDID_SELF asks for the name of the object itself and not of one of its parts.
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT named = accessible->get_accName(self, &name);
  std::string text = named == S_OK && name != nullptr ? Narrow(name) : "<none: " + std::to_string(named) + ">";
  // The caller owns both the string and the object and has to give them back.
  if (name != nullptr) SysFreeString(name);
  accessible->Release();
  return text;
}

// Load through the chooser, the third unit, its fuel, its equipment, its
// transport, Save, then a statistic saved in STAT: real keys only, no mouse.
void RunOnTheKeyboard(const fs::path& muro) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"muro-keys-" + std::to_wstring(GetCurrentProcessId()));
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder / "work");
  const fs::path exe = folder / "muro.exe";
  // ASSERT_TRUE leaves the function at once, here and below, since later keys would go to the
  // wrong window. The Program object then ends muro.exe on the way out.
  ASSERT_TRUE(CopyFileW(muro.c_str(), exe.c_str(), FALSE) != 0);
  const fs::path eqp = folder / "panzequp.eqp";
  // Kept in a variable because its bytes are the basis for the expected equipment file at the end.
  fixtures::EquipmentFile equipment;
  ASSERT_TRUE(equipment.Write(eqp));
  fixtures::SavedGame game;
  // Each name is a number followed by the name of its equipment. Replacing the equipment is
  // expected to keep the number and change the rest.
  game.Unit(kSide, 0).Name("1 Type 001").Equipment(1);
  game.Unit(kSide, 1).Name("3 Type 002").Equipment(2);
  game.Unit(kSide, 2).Name("5 Type 003").Equipment(3);
  const fs::path sav = folder / "game.sav";
  ASSERT_TRUE(game.Write(sav));

  Program program;
  ASSERT_TRUE(program.Start(exe, folder / "work"));
  const DWORD pid = program.info.dwProcessId;
  // ---- NEW: Enter is Browse, the chooser takes the typed path and Enter.
  HWND news = WaitForDialog(pid, L"New Installation or missing \"ini\" file");
  ASSERT_TRUE(news != nullptr);
  SetForegroundWindow(news);
  std::this_thread::sleep_for(300ms);
  // Nothing is tabbed to first: the focus is on Browse when NEW opens.
  RealKey({}, VK_RETURN);
  HWND chooser = WaitForPopup(news);
  ASSERT_TRUE(chooser != nullptr) << "Enter on NEW opens the chooser";
  // The keys go to whatever has the focus, so the chooser gets time to put it into its name field.
  std::this_thread::sleep_for(500ms);
  TypeReal(eqp.wstring());
  RealKey({}, VK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return Gone(chooser); })) << "Enter in the chooser opens the file";
  EXPECT_TRUE(WaitFor([&] { return TextOf(GetDlgItem(news, 101)) == eqp.wstring(); }));
  ASSERT_TRUE(TabTo(news, IDOK));
  // Space presses the button that has the focus.
  RealKey({}, VK_SPACE);

  // ---- The main window: Ctrl+O loads through the chooser.
  HWND main = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (main = FindWindowW(L"Muro", nullptr)) != nullptr && IsWindowVisible(main);
  }));
  SetForegroundWindow(main);
  std::this_thread::sleep_for(300ms);
  RealKey({VK_CONTROL}, 'O');
  chooser = WaitForPopup(main);
  ASSERT_TRUE(chooser != nullptr) << "Ctrl+O opens the chooser";
  std::this_thread::sleep_for(500ms);
  TypeReal(sav.wstring());
  RealKey({}, VK_RETURN);
  // The handle stays valid for the rest of the run, as this window remains open until Exit.
  HWND units = GetDlgItem(main, window_ids::kUnitList);
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(units, LB_GETCOUNT, 0, 0) == 3; }))
      << "the game is loaded";

  // What assistive tools read from another process, recorded for the log:
  // Wine's oleacc gives no object across processes (E_NOINTERFACE), so this
  // is not asserted; Qt's names are tested through QAccessible.
  const std::string fuel_name = AccessibleNameOf(GetDlgItem(main, window_ids::kFuelField));
  const std::string list_name = AccessibleNameOf(units);
  std::printf("accessible names under this system: Fuel field \"%s\", unit list \"%s\"\n",
              fuel_name.c_str(), list_name.c_str());

  ASSERT_TRUE(TabTo(main, window_ids::kUnitList));
  RealKey({}, VK_DOWN);
  RealKey({}, VK_DOWN);
  EXPECT_TRUE(WaitFor([&] { return ListSelection(units) == 2; })) << "the arrows select the third unit";
  ASSERT_TRUE(TabTo(main, window_ids::kFuelField));
  TypeReal(L"42");  // Tab selected the field's text
  ASSERT_TRUE(TabTo(main, window_ids::kReplaceList));
  RealKey({}, VK_DOWN);
  RealKey({}, VK_DOWN);  // Infantry's third entry: catalogue index 34
  EXPECT_TRUE(ListSelection(GetDlgItem(main, window_ids::kReplaceList)) == 2);
  RealKey({VK_SHIFT}, VK_TAB);
  EXPECT_TRUE(FocusOf(main) == GetDlgItem(main, window_ids::kReplaceButton))
      << "Shift+Tab goes back to Replace";
  RealKey({}, VK_SPACE);
  // "5 Type 003" becomes "5 Type 035": the number stays, and catalogue index 34 carries the name
  // numbered 35.
  EXPECT_TRUE(WaitFor([&] { return ListLine(units, 2) == L"5 Type 035"; })) << "Replace by Space";

  ASSERT_TRUE(TabTo(main, window_ids::kChangeButton));
  RealKey({}, VK_SPACE);
  HWND transport = WaitForPopup(main);
  ASSERT_TRUE(transport != nullptr) << "Space on Change opens the transport picker";
  ASSERT_TRUE(TabTo(transport, editor::transport_ids::kList));
  RealKey({}, VK_DOWN);
  RealKey({}, VK_DOWN);  // after "<None>": catalogue index 17
  RealKey({}, VK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return Gone(transport); })) << "Enter is OK";

  // The picker is closed by now, so the key reaches the main window.
  RealKey({VK_CONTROL}, 'S');
  // The expected file is the game as written plus the four edits, so the comparison also shows
  // that nothing else was changed.
  std::vector<std::uint8_t> expected = game.Bytes();
  const std::uint32_t third = game.SlotPos(kSide, 2);
  expected[third + savegame::unit::kFuel] = 42;
  const std::string replaced = "5 " + fixtures::EquipmentFile::DefaultName(34);
  // Only the name's characters are overwritten. "5 Type 003" and "5 Type 035" are equally long, so
  // the bytes after the name stay right as they are.
  std::copy(replaced.begin(), replaced.end(), expected.begin() + third);
  // The file counts the catalogue from 1: index 34 is stored as 35, and index 17 of the transport
  // below as 18.
  common::Put16(expected, third + savegame::unit::kEquipment, 35);
  common::Put16(expected, third + savegame::unit::kTransport, 18);
  EXPECT_TRUE(WaitFor([&] { return fixtures::ReadGameBytes(sav) == expected; }))
      << "Ctrl+S saves the fuel, the equipment and the transport";

  // ---- Undo and redo keys, and Alt+F4 with a change not saved.
  HWND fuel = GetDlgItem(main, window_ids::kFuelField);
  ASSERT_TRUE(TabTo(main, window_ids::kFuelField));
  TypeReal(L"43");
  RealKey({VK_CONTROL}, 'Z');
  // The typed 43 was not stored yet when Ctrl+Z came. It has to be stored first, so that the undo
  // goes back to the saved 42 and not to a step before it.
  EXPECT_TRUE(WaitFor([&] { return TextOf(fuel) == L"42"; }))
      << "Ctrl+Z stores the typed fuel and undoes it: " + Narrow(TextOf(fuel));
  RealKey({VK_CONTROL, VK_SHIFT}, 'Z');
  EXPECT_TRUE(WaitFor([&] { return TextOf(fuel) == L"43"; })) << "Ctrl+Shift+Z redoes it";
  RealKey({VK_MENU}, VK_F4);
  HWND question = WaitForPopup(main);
  EXPECT_TRUE(question != nullptr && TextOf(question) == L"Save")
      << "Alt+F4 asks before the change is dropped";
  RealKey({}, VK_ESCAPE);
  // Holds at once when no question came, so the missing window is reported by the check above
  // alone.
  EXPECT_TRUE(WaitFor([&] { return question == nullptr || Gone(question); }));
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(program.Wait(0) == -1) << "Escape answers Cancel: the window stays";
  SetForegroundWindow(main);
  std::this_thread::sleep_for(300ms);
  // Takes the change back, so that nothing is pending when Exit is pressed at the end; a question
  // there would keep the program from ending.
  RealKey({VK_CONTROL}, 'Z');
  EXPECT_TRUE(WaitFor([&] { return TextOf(fuel) == L"42"; })) << "undone again: as saved";

  // ---- STAT: "Val :" and Ctrl+S, confirmed with Enter.
  ASSERT_TRUE(TabTo(main, window_ids::kStatsButton));
  RealKey({}, VK_SPACE);
  HWND stat = WaitForPopup(main);
  ASSERT_TRUE(stat != nullptr) << "Space on Edit Stats opens STAT";
  ASSERT_TRUE(TabTo(stat, stats::stat_ids::kVal));
  TypeReal(L"77");
  RealKey({VK_CONTROL}, 'S');
  HWND confirm = WaitForPopup(stat);
  ASSERT_TRUE(confirm != nullptr) << "Ctrl+S in STAT asks first";
  RealKey({}, VK_RETURN);
  std::vector<std::uint8_t> eqp_expected = equipment.Bytes();
  // The value belongs in the first record, the one STAT shows when it opens, at the offset of Val
  // within it.
  eqp_expected[fixtures::EquipmentFile::RecordPos(0) + std::size_t(fixtures::Stat::Val)] = 77;
  EXPECT_TRUE(WaitFor([&] { return fixtures::ReadGameBytes(eqp) == eqp_expected; }))
      << "Enter confirms and the value is in the equipment file";
  RealKey({}, VK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return Gone(stat); }));
  SetForegroundWindow(main);
  ASSERT_TRUE(TabTo(main, window_ids::kExitButton));
  RealKey({}, VK_SPACE);
  EXPECT_TRUE(program.Wait() == 0) << "Exit by Space ends the program";
  EXPECT_TRUE(fixtures::ReadGameBytes(sav) == expected) << "nothing else was written";
  fs::remove_all(folder, error);
}

// muro.exe in a folder it cannot write in (made read-only from outside, as
// under Program Files or on a read-only share): the settings go to
// %LOCALAPPDATA%\Muro\muro.ini without a word, and the next start reads them
// there, so it is no first run.
void RunReadOnly(const fs::path& exe) {
  // The program is used where it lies and is not copied, because the read-only folder has to be
  // prepared by whoever starts the test.
  const fs::path folder = exe.parent_path();
  const wchar_t* local_app_data = _wgetenv(L"LOCALAPPDATA");
  EXPECT_TRUE(local_app_data != nullptr) << "%LOCALAPPDATA% is set";
  if (local_app_data == nullptr) return;
  const fs::path settings = fs::path(local_app_data) / "Muro" / "muro.ini";
  std::error_code error;
  // Removes the account's whole Muro folder under %LOCALAPPDATA%, here and again at the end. A
  // muro.ini left there would make this start no first run.
  fs::remove_all(settings.parent_path(), error);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The equipment file needs a folder that can be written, so it goes under the temporary one.
  const fs::path data = fs::path(temp) / (L"muro-ro-" + std::to_wstring(GetCurrentProcessId()));
  fs::create_directories(data);
  const fs::path eqp = data / "panzequp.eqp";
  EXPECT_TRUE(fixtures::EquipmentFile().Write(eqp)) << "equipment file written";

  Program first;
  EXPECT_TRUE(first.Start(exe, folder)) << "muro.exe started in its read-only folder";
  const DWORD pid = first.info.dwProcessId;
  HWND news = WaitForDialog(pid, L"New Installation or missing \"ini\" file");
  EXPECT_TRUE(news != nullptr) << "the first start is a first run";
  Click(news, 102);  // Browse
  EXPECT_TRUE(ChooseInChooser(pid, news, eqp.wstring()))
      << "the equipment file chosen in the chooser";
  // Ok must not be pressed before NEW has taken the path over.
  WaitFor([&] { return TextOf(GetDlgItem(news, 101)) == eqp.wstring(); });
  Click(news, 1);
  HWND main = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (main = FindWindowW(L"Muro", nullptr)) != nullptr && IsWindowVisible(main);
  })) << "the main window opens";
  Click(main, 1);  // Exit
  // A message about the settings would keep the program open until the wait runs out, and that
  // gives -1.
  EXPECT_TRUE(first.Wait() == 0) << "Exit ends the program without a message";
  std::ifstream in(settings, std::ios::binary);
  std::string first_line;
  std::getline(in, first_line);
  // Closed before the folder is removed below, as Windows does not delete a file that is held open
  // this way.
  in.close();
  EXPECT_TRUE(first_line == common::TextFromPath(eqp) + "\r")
      << "the settings are in %LOCALAPPDATA%\\Muro\\muro.ini";
  EXPECT_TRUE(!fs::exists(folder / "muro.ini")) << "and not beside muro.exe";

  Program second;
  EXPECT_TRUE(second.Start(exe, folder)) << "muro.exe started again";
  const DWORD second_pid = second.info.dwProcessId;
  main = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (main = FindWindowW(L"Muro", nullptr)) != nullptr && IsWindowVisible(main);
  })) << "the second start opens the main window";
  // Asked after the main window is visible: on a first run NEW comes before it.
  EXPECT_TRUE(FindDialog(second_pid, L"New Installation or missing \"ini\" file") == nullptr)
      << "and is no first run: it read the settings there";
  if (main != nullptr) Click(main, 1);
  EXPECT_TRUE(second.Wait() == 0) << "Exit ends it";
  fs::remove_all(data, error);
  fs::remove_all(settings.parent_path(), error);
}

// A saved game given on the command line, as a file dropped onto muro.exe
// arrives: the main window shows its units once it opens, and a second start
// with another file only raises the first.
void RunWithFile(const fs::path& muro) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const fs::path folder =
      fs::path(temp) / (L"muro-w32-arg-\u00E9-" + std::to_wstring(GetCurrentProcessId()));
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  const fs::path exe = folder / "muro.exe";
  EXPECT_TRUE(CopyFileW(muro.c_str(), exe.c_str(), FALSE) != 0) << "muro.exe copied";
  const fs::path eqp = folder / "panzequp.eqp";
  EXPECT_TRUE(fixtures::EquipmentFile().Write(eqp)) << "equipment file written";
  {
    // The inner block closes the stream, so the whole file is on disk before the program starts.
    // The equipment file stands in the first line and the folder in the second.
    std::ofstream ini(folder / "muro.ini", std::ios::binary);
    ini << common::TextFromPath(eqp) << "\r\n" << common::TextFromPath(folder)
        << "\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ";
  }
  fixtures::SavedGame game;
  for (int i = 0; i < 3; ++i)
    game.Unit(kSide, kSlots[i]).Name(kNames[i]).Strength(kStrengths[i]);
  // The name has a space and a letter beyond ASCII, so it arrives whole only if the argument is
  // quoted and read as UTF-16.
  const fs::path sav = folder / L"Sp\u00E9l 1.SAV";
  EXPECT_TRUE(game.Write(sav)) << "saved game written";

  // Started from another folder, as a shortcut's "Start in" does: the
  // settings beside muro.exe are read, so no first-run dialog comes.
  fs::create_directories(folder / "elsewhere");
  Program first;
  EXPECT_TRUE(first.Start(exe, folder / "elsewhere", L"\"" + sav.wstring() + L"\""))
      << "muro.exe started";
  HWND main = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (main = FindWindowW(L"Muro", nullptr)) != nullptr && IsWindowVisible(main);
  })) << "the main window opens";
  if (main == nullptr) return;
  HWND list = GetDlgItem(main, window_ids::kUnitList);
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 3; }))
      << "the given game's three units are listed";
  EXPECT_TRUE(ListLine(list, 1) == L"Br\u00FCcke Zwei") << "its second unit";
  EXPECT_TRUE(TextOf(main) == L"Sp\u00E9l 1.SAV - Allies")
      << "the caption names the game: " + Narrow(TextOf(main));

  // A second start with another game hands it over: the first loads it.
  fixtures::SavedGame other;
  // A single unit, so the length of the list tells this game from the first one with its three.
  other.Unit(kSide, 0).Name("Nur Einer");
  const fs::path other_sav = folder / L"Zw\u00E9i.SAV";
  EXPECT_TRUE(other.Write(other_sav)) << "another saved game written";
  Program second;
  // The full path is given, since the two programs run in different current directories and the
  // first could not resolve a bare name.
  EXPECT_TRUE(second.Start(exe, folder, L"\"" + other_sav.wstring() + L"\"")) << "a second start";
  EXPECT_TRUE(second.Wait() == 0) << "the second start with a file ends by itself";
  EXPECT_TRUE(first.Wait(0) == -1) << "the first still runs";
  // The second process hands the file over and may end before the first has loaded it, so the
  // caption is waited for.
  EXPECT_TRUE(WaitFor([&] { return TextOf(main) == L"Zw\u00E9i.SAV - Allies"; }))
      << "the first loaded the handed file: " + Narrow(TextOf(main));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }))
      << "and lists its one unit";
  Click(main, 1);  // Exit
  EXPECT_TRUE(first.Wait() == 0) << "Exit ends the program";
  fs::remove_all(folder, error);
}

// The installer's copy, started as "Open with" starts it: the command of the
// saved games' file type with the game for %1, in the game's folder. It reads
// its settings from %LOCALAPPDATA%\Muro only (not from the current folder,
// whose muro.ini names no equipment file), opens the game, and at Exit writes
// its settings there again, not beside itself; a Save keeps its backup there.
void RunInstalled() {
  wchar_t command[2048] = {};
  // RegGetValueW counts in bytes, so this is the size of the array and not its number of
  // characters.
  DWORD size = sizeof command;
  // The installer has to have run for the current user before this test, as the command is read
  // from that user's own part of the registry.
  ASSERT_TRUE(RegGetValueW(HKEY_CURRENT_USER,
                           L"Software\\Classes\\Muro.SavedGame\\shell\\open\\command", nullptr,
                           RRF_RT_REG_SZ, nullptr, command, &size) == ERROR_SUCCESS)
      << "the file type has an open command";
  const wchar_t* local_app_data = _wgetenv(L"LOCALAPPDATA");
  ASSERT_TRUE(local_app_data != nullptr) << "%LOCALAPPDATA% is set";
  const fs::path installed = fs::path(local_app_data) / "Programs" / "Muro";
  const fs::path settings = fs::path(local_app_data) / "Muro" / "muro.ini";
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const fs::path folder = fs::path(temp) / (L"muro-inst-" + std::to_wstring(GetCurrentProcessId()));
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  // The settings are written before the program runs, so their folder may not exist yet.
  fs::create_directories(settings.parent_path());
  const fs::path eqp = folder / "panzequp.eqp";
  EXPECT_TRUE(fixtures::EquipmentFile().Write(eqp)) << "equipment file written";
  {
    std::ofstream ini(settings, std::ios::binary);
    ini << common::TextFromPath(eqp) << "\r\n"
        << common::TextFromPath(folder) << "\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ";
    // A decoy in the program's current directory. If it were read, the equipment file would be
    // missing and a dialog would come up, which is checked below.
    std::ofstream stray(folder / "muro.ini", std::ios::binary);
    stray << "Z:\\no\\such\\panzequp.eqp\r\n";
  }
  fixtures::SavedGame game;
  for (int i = 0; i < 3; ++i) game.Unit(kSide, kSlots[i]).Name(kNames[i]).Strength(kStrengths[i]);
  const fs::path sav = folder / L"Sp\u00E9l 1.SAV";
  EXPECT_TRUE(game.Write(sav)) << "saved game written";
  const std::vector<std::uint8_t> original = fixtures::ReadGameBytes(sav);

  std::wstring line = command;
  const std::size_t mark = line.find(L"%1");
  ASSERT_TRUE(mark != std::wstring::npos) << "the command takes the file as %1: " + Narrow(line);
  // Replaces the two characters of %1 as the shell would. Quotes are not added: the game's path
  // has a space, so the registered command has to bring its own.
  line.replace(mark, 2, sav.wstring());
  EXPECT_TRUE(line.starts_with(L"\"" + (installed / "muro.exe").wstring() + L"\""))
      << "the command starts the installed muro.exe: " + Narrow(line);
  Program program;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Program::Start is not used, because it names the program separately. Here the system has to
  // find it in the command line, as it does for a file type. Filling in `running` and `info` lets
  // Wait and the destructor work as usual.
  program.running = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.c_str(), &startup, &program.info) != 0;
  ASSERT_TRUE(program.running) << "started by its file type's command";
  const DWORD pid = program.info.dwProcessId;
  HWND main = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return (main = FindWindowW(L"Muro", nullptr)) != nullptr && IsWindowVisible(main);
  })) << "the main window opens";
  ASSERT_TRUE(main != nullptr);
  // With an empty caption FindDialog returns the first dialog or main window of the process, so a
  // message box in front would be found in place of the main window.
  EXPECT_TRUE(FindDialog(pid, L"New Installation or missing \"ini\" file") == nullptr &&
              FindDialog(pid, L"") == main)
      << "no first run and no missing equipment file: the settings were found";
  HWND list = GetDlgItem(main, window_ids::kUnitList);
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 3; }))
      << "the given game's three units are listed";
  EXPECT_TRUE(TextOf(main) == L"Sp\u00E9l 1.SAV - Allies")
      << "the caption names the game: " + Narrow(TextOf(main));
  SendMessageW(GetDlgItem(main, window_ids::kStrengthField), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(L"77"));
  Click(main, window_ids::kSaveButton);
  std::vector<std::uint8_t> expected = original;
  // No unit was clicked, so the change belongs to the first one, which is shown after loading.
  expected[game.SlotPos(kSide, kSlots[0]) + kStrengthByte] = 77;
  EXPECT_TRUE(WaitFor([&] { return fixtures::ReadGameBytes(sav) == expected; }))
      << "Save writes the typed strength";
  std::vector<fs::path> kept;
  for (const auto& entry :
       fs::recursive_directory_iterator(settings.parent_path() / "backups", error))
    if (entry.is_regular_file()) kept.push_back(entry.path());
  EXPECT_TRUE(kept.size() == 1 && fixtures::ReadGameBytes(kept[0]) == original)
      << "Save keeps its backup in %LOCALAPPDATA%\\Muro\\backups";
  // Deleted while the program runs, so that finding the file afterwards proves that Exit wrote it.
  fs::remove(settings);
  Click(main, 1);  // Exit
  EXPECT_TRUE(program.Wait() == 0) << "Exit ends the program";
  std::ifstream in(settings, std::ios::binary);
  std::string first_line;
  std::getline(in, first_line);
  EXPECT_TRUE(first_line == common::TextFromPath(eqp) + "\r")
      << "Exit wrote the settings to %LOCALAPPDATA%\\Muro\\muro.ini";
  EXPECT_TRUE(!fs::exists(installed / "muro.ini") && !fs::exists(installed / "backups"))
      << "nothing beside the installed muro.exe";
  fs::remove_all(folder, error);
}

// What the command line names (GoogleTest's flags left out).
struct Arguments {
  bool installed = false;
  bool read_only = false;
  fs::path muro;   // or the copy in the read-only folder
  fs::path shots;  // empty: none
};
// The bodies of the tests take no arguments, so main fills this one object before RUN_ALL_TESTS
// and the tests read it. It is created at the first call.
Arguments& Given() {
  static Arguments arguments;
  return arguments;
}

TEST(Win32Program, TheRealWindowsOfAFirstRunALoadedGameAndASecondStart) {
  RunProgram(Given().muro, Given().shots);
}

TEST(Win32Program, ASavedGameOnTheCommandLineShowsItsUnits) { RunWithFile(Given().muro); }

TEST(Win32Program, TheMainFlowsRunOnTheRealKeyboardAlone) { RunOnTheKeyboard(Given().muro); }

// main picks this test by the "ReadOnly" in its name, and the next one by "Installed". Renaming
// either changes which run it belongs to.
TEST(Win32Program, InAReadOnlyFolderTheSettingsGoToTheLocalApplicationData) {
  RunReadOnly(Given().muro);
}

TEST(Win32Program, InstalledItOpensAGameByItsFileTypesCommandWithTheSettingsOfTheUser) {
  RunInstalled();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int count = 0;
  // The arguments are read again as UTF-16, because argv cannot carry each path in the system's
  // code page. InitGoogleTest took its flags out of argv only, so they are skipped below.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; wide != nullptr && i < count; ++i)
    if (std::wstring_view(wide[i]).substr(0, 7) != L"--gtest") args.emplace_back(wide[i]);
  if (args.empty()) {
    std::fprintf(stderr,
                 "usage: muro_win32_windows_test <muro.exe> [<screenshot folder>]\n"
                 "       muro_win32_windows_test --read-only-folder <muro.exe in such a folder>\n"
                 "       muro_win32_windows_test --installed   (the installer's copy)\n");
    // Differs from the 1 that RUN_ALL_TESTS returns for failed tests.
    return 2;
  }
  Arguments& given = Given();
  given.installed = args[0] == L"--installed";
  given.read_only = args[0] == L"--read-only-folder" && args.size() > 1;
  if (given.read_only) {
    // Made absolute because the programs are started with other current directories.
    given.muro = fs::absolute(args[1]);
  } else {
    // For --installed this is no real path. That run takes the program from the registry and does
    // not read it.
    given.muro = fs::absolute(args[0]);
    if (args.size() > 1) given.shots = args[1];
  }
  // The command line says which of the two runs.
  if (::testing::GTEST_FLAG(filter) == "*")
    ::testing::GTEST_FLAG(filter) = given.installed   ? "*Installed*"
                                    : given.read_only ? "*ReadOnly*"
                                                      : "-*ReadOnly*:*Installed*";
  // A filter given by the user stands, since only the default "*" was replaced. In the last
  // pattern the leading "-" excludes both name patterns after it, so the plain run takes the
  // remaining tests.
  return RUN_ALL_TESTS();
}
