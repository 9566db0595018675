// What the Win32 test programs share: polling for what another process or
// thread is to do, and the real mouse and keyboard.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/win32/windows_api.h"

// Polls until `done` holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// One click, or a double click, of the real mouse at a point of a window's
// client area.
inline void MouseClick(HWND window, POINT at, int clicks = 1) {
  ClientToScreen(window, &at);
  SetForegroundWindow(GetAncestor(window, GA_ROOT));
  SetCursorPos(at.x, at.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<INPUT> inputs(2 * static_cast<std::size_t>(clicks));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
inline void MouseDoubleClick(HWND window, POINT at) { MouseClick(window, at, 2); }

// A window's text for a failure's message: what is not ASCII shows as '?'.
inline std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

// A key of the real keyboard, pressed and released with `held` down around
// it (keypad Enter is VK_RETURN as an extended key). Input goes to the
// foreground window's focus.
inline void RealKey(std::initializer_list<WORD> held, WORD key, bool extended = false) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (WORD vk : held) add(vk, 0);
  add(key, extended ? KEYEVENTF_EXTENDEDKEY : 0);
  add(key, (extended ? KEYEVENTF_EXTENDEDKEY : 0) | KEYEVENTF_KEYUP);
  for (auto it = std::rbegin(held); it != std::rend(held); ++it) add(*it, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The control that has the focus in the thread that owns `window`.
inline HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// Whether a window lies in the middle of its monitor's work area.
inline bool Centred(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  const auto off = [](LONG a, LONG b, LONG c, LONG d) { return std::abs((a + b) - (c + d)); };
  return off(r.left, r.right, area.left, area.right) <= 2 &&
         off(r.top, r.bottom, area.top, area.bottom) <= 2;
}

inline bool LooksDefault(HWND button) {
  return (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// The window as the screen shows it, as a 24-bit BMP file.
inline void SaveShot(HWND window, const std::filesystem::path& file) {
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  const DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) & ~3u),
              size = stride * static_cast<DWORD>(h);
  const DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  const BITMAPFILEHEADER head{0x4D42, headers + size, 0, 0, headers};
  if (FILE* out = _wfopen(file.c_str(), L"wb")) {
    std::fwrite(&head, sizeof head, 1, out);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    std::fwrite(bits, 1, size, out);
    std::fclose(out);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}
