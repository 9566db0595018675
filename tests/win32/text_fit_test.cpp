// Every text of every dialog of the program fits its control in the font the
// Win32 back end gives it, measured with the system's own text metrics
// (GetTextExtentPoint32, DrawText) on the real windows: less the indicator
// for a check or radio button, and less the frame for a push button.
//
// A failure names each control whose text does not fit.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/location_dialogs.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/editor/backups_dialog.h"
#include "dialogs/editor/info_dialog.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/transport_dialog.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/options/options_dialog.h"
#include "tests/win32/test_support.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/dialog_window.h"
#include "toolkit/win32/win32_backend.h"
#include "toolkit/win32/windows_api.h"

namespace {

using toolkit::Kind;

// The templates register themselves from the files of their procedures;
// naming the procedures (in an array the program reads) links those files in.
toolkit::DialogProc const volatile kProcedures[] = {
    &app::NEWDLGPROC,      &app::UNABLEDLGPROC,  &editor::INFODLGPROC, &editor::MAINDLGPROC,
    &editor::TRANSDLGPROC, &options::OPTDLGPROC, &stats::VIEWDLGPROC, &editor::BACKUPSDLGPROC,
    &dialogs::CHANGESDLGPROC,
};
constexpr std::array<std::string_view, 9> kTemplates{
    "NEW", "UNABLE", "INFO", "EDITOR", "TRANSPORT", "OPTIONS", "STAT", "BACKUPS", "CHANGES"};


int checked = 0;
std::filesystem::path shots;  // given: each dialog is also kept as a picture there
constexpr int kShot = 0x7E00;

// Measures each control of the dialog as it opens, then ends it.
bool MEASUREDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  HWND window = static_cast<HWND>(toolkit::win32::WindowOf(&dialog));
  if (message.type == toolkit::Message::Type::Command && message.id == kShot) {
    // Shown and painted before it is taken: the dialog manager shows a
    // dialog only once its queue is empty, and paints come after posted
    // messages.
    ShowWindow(window, SW_SHOW);
    for (int i = 0; i < 20; ++i) {
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      MSG pending;
      while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
      Sleep(25);
    }
    std::string name(dialog.Tmpl().name);
    SaveShot(window, shots / (name + ".bmp"));
    dialog.End(0);
    return true;
  }
  if (message.type != toolkit::Message::Type::Init) return true;
  HDC screen = GetDC(window);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(window, screen);
  auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
  HWND child = GetWindow(window, GW_CHILD);
  for (const toolkit::Control& control : dialog.Tmpl().controls) {
    const HWND item = child;
    child = GetWindow(child, GW_HWNDNEXT);
    if (control.kind == Kind::Edit || control.kind == Kind::ListBox || control.text.empty())
      continue;
    wchar_t buffer[512] = {};
    GetWindowTextW(item, buffer, 512);
    const std::wstring text = buffer;
    RECT room{};
    GetClientRect(item, &room);
    HDC dc = GetDC(item);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0)));
    int width = room.right, needed_w = 0, needed_h = 0;
    if (control.kind == Kind::Static) {
      // Wrapped within its width, as the static draws it.
      RECT drawn{0, 0, room.right, 0};
      DrawTextW(dc, text.c_str(), -1, &drawn, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      needed_w = drawn.right;
      needed_h = drawn.bottom;
    } else {
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      needed_w = size.cx;
      needed_h = size.cy;
      if (control.kind == Kind::CheckBox || control.kind == Kind::RadioButton)
        width -= scaled(13 + 4);  // the box or circle and the gap after it
      else if (control.kind != Kind::GroupBox)
        width -= scaled(2 * 3);  // a push button's frame
    }
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    ++checked;
    const bool fits = needed_w <= width && needed_h <= room.bottom;
    if (!fits)
      ADD_FAILURE() << std::string(dialog.Tmpl().name) + ": \"" + Narrow(text) + "\" needs " +
                           std::to_string(needed_w) + "x" + std::to_string(needed_h) + ", has " +
                           std::to_string(width) + "x" + std::to_string(room.bottom);
  }
  if (shots.empty())
    dialog.End(0);
  else
    dialog.Post(kShot);  // once the window shows
  return true;
}

TEST(Win32TextFit, EveryTextOfEveryDialogFitsItsControl) {
  (void)kProcedures[0];
  for (std::string_view name : kTemplates) {
    const toolkit::Template* tmpl = toolkit::FindTemplate(name);
    EXPECT_TRUE(tmpl != nullptr) << std::string(name) + " is linked in";
    if (tmpl != nullptr) toolkit::DialogBoxParam(name, nullptr, MEASUREDLGPROC);
  }
  EXPECT_TRUE(checked > 50) << "the texts of " + std::to_string(checked) + " controls fit";
  // Run at the scaling the test names (see the CMake list), not Wine's default.
  if (const char* wanted = std::getenv("MURO_WINE_DPI"); wanted != nullptr) {
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(GetDeviceCaps(screen, LOGPIXELSX) == std::atoi(wanted)) << "the screen's dpi";
    ReleaseDC(nullptr, screen);
  }
}

}  // namespace

// The dialogs run inside the back end's application, as in the program.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) shots = argv[1];  // a folder for pictures of the dialogs
  return toolkit::win32::RunApplication([] { return RUN_ALL_TESTS(); });
}
