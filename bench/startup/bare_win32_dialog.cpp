// The main window's controls as a bare Win32 dialog from an in-memory
// template, in the same face, without the toolkit's dialogs: the reference
// muro.exe's start is measured against.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "dialogs/editor/main_window.h"
#include "toolkit/toolkit.h"
#include "toolkit/win32/dialog_window.h"

namespace {

// The dialog template grows here word by word, in exactly the order Windows reads it. Its address
// is taken after the last push_back, since growing may move the storage.
std::vector<WORD> words;
void Word(unsigned w) { words.push_back(static_cast<WORD>(w)); }
// The low word goes first, as a little-endian DWORD lies in memory.
void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
// Widens each byte to one UTF-16 unit, which is right for Latin-1. The cast keeps 0xE9 at 0x00E9
// instead of sign-extending it to 0xFFE9. An empty text is just the closing zero.
void Text(std::string_view text) {
  for (char c : text) Word(static_cast<unsigned char>(c));
  Word(0);
}

// Returns the atom of the predefined window class and adds the kind's own bits to the style the
// caller began. Buttons, check boxes, radio buttons and group boxes share the class 0x80 and
// differ by style alone.
WORD ClassOf(toolkit::Kind kind, DWORD& style) {
  using toolkit::Kind;
  switch (kind) {
    case Kind::PushButton: style |= BS_PUSHBUTTON; return 0x80;
    case Kind::DefPushButton: style |= BS_DEFPUSHBUTTON; return 0x80;
    case Kind::CheckBox: style |= BS_AUTOCHECKBOX; return 0x80;
    case Kind::RadioButton: style |= BS_AUTORADIOBUTTON; return 0x80;
    case Kind::GroupBox: style |= BS_GROUPBOX; return 0x80;
    case Kind::Edit: style |= WS_BORDER | ES_AUTOHSCROLL; return 0x81;
    case Kind::Static: return 0x82;
    case Kind::ListBox: style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY; return 0x83;
  }
  return 0x82;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  (void)editor::MainCaption("", 0);  // links the main window's template in
  const toolkit::Template* tmpl = toolkit::FindTemplate("EDITOR");
  if (tmpl == nullptr) return 1;
  // Version 1 and the 0xFFFF mark announce the extended template (DLGTEMPLATEEX), which fixes the
  // field order of all that follows.
  Word(1), Word(0xFFFF), Dword(0), Dword(0);
  Dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE);
  Word(static_cast<unsigned>(tmpl->controls.size()));
  Word(tmpl->rect.x), Word(tmpl->rect.y), Word(tmpl->rect.w), Word(tmpl->rect.h);
  // The two zeros mean no menu and the standard dialog class.
  Word(0), Word(0), Text(tmpl->caption);
  // DS_SETFONT makes this font block obligatory. The last word packs two bytes: italic off in the
  // low one, the character set in the high one.
  Word(static_cast<unsigned>(tmpl->points)), Word(FW_NORMAL), Word(MAKEWORD(0, DEFAULT_CHARSET));
  for (wchar_t c : toolkit::win32::DialogFace(tmpl->font)) Word(c);  // the same face as muro.exe's
  Word(0);
  for (const toolkit::Control& control : tmpl->controls) {
    // Each item must start on a DWORD boundary: after 37 words one zero is added, after 38 none.
    if (words.size() % 2 != 0) Word(0);
    DWORD style = WS_CHILD | WS_VISIBLE;
    const WORD atom = ClassOf(control.kind, style);
    Dword(0), Dword(0), Dword(style);
    Word(control.rect.x), Word(control.rect.y), Word(control.rect.w), Word(control.rect.h);
    Dword(static_cast<DWORD>(control.id));
    // 0xFFFF says that an atom follows instead of a class name; the last zero means no creation
    // data.
    Word(0xFFFF), Word(atom), Text(control.text), Word(0);
  }
  return static_cast<int>(DialogBoxIndirectParamW(
      instance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
      [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0));
}
