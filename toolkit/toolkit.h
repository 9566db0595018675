// The dialog manager the program's windows are written against: templates as
// data, modal dialogs driven by a dialog procedure, controls addressed by id,
// message boxes, the file-open chooser and the single-instance lock.
//
// Three back ends implement it: toolkit/qt (real Qt windows, on Linux),
// toolkit/win32 (the system's own dialog manager, on Windows) and
// toolkit/headless (in-memory state driven by a scripted user in tests).
// What they share, the dialogs' loop and the controls' rules, is in
// toolkit/dialog_core.h. Text is kept as 8-bit bytes of one of two kinds
// (see TextKind); only a window back end converts to and from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit {

// ---- Templates ------------------------------------------------------------

enum class Kind {
  PushButton,
  DefPushButton,  // the template's default push button (Enter presses it)
  Edit,
  Static,         // left-aligned text; '\n' breaks the line
  ListBox,
  GroupBox,
  CheckBox,       // automatic: toggles itself before its command is sent
  RadioButton,    // automatic: radio buttons listed together form one exclusive group
};

// Control style flags.
namespace style {
inline constexpr unsigned kBorder = 1u << 0;
inline constexpr unsigned kReadOnly = 1u << 1;
inline constexpr unsigned kTabStop = 1u << 2;
inline constexpr unsigned kVScroll = 1u << 3;
inline constexpr unsigned kNotify = 1u << 4;
inline constexpr unsigned kFileName = 1u << 5;  // the text names a file (see TextKind)
}  // namespace style

// The two kinds of text the dialogs show. The game's text (names, template
// texts) is Windows-1252, so its bytes come back unchanged. Text that names a
// file is in the encoding the program names files in (the file system's on
// Linux, UTF-8 on Windows), so a path with any letters shows
// right and, typed in, opens: the text (a list's lines) of controls styled kFileName, the
// captions a procedure sets (they carry file names) and message boxes (their
// texts quote paths). Everything else is the game's.
enum class TextKind { Game, FileName };

// Dialog frame flags.
namespace frame {
inline constexpr unsigned kCaption = 1u << 0;
inline constexpr unsigned kModalFrame = 1u << 1;
inline constexpr unsigned kSystemMenu = 1u << 2;  // a system menu and a close box
inline constexpr unsigned kAcceptFiles = 1u << 3;  // files dropped on it reach its procedure
inline constexpr unsigned kMinimizeBox = 1u << 4;  // with kSystemMenu: it can be minimised
}  // namespace frame

// Rectangles of a template are in dialog units.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int kNoId = -1;  // controls that are never addressed (labels)

struct Control {
  int id = kNoId;
  Kind kind = Kind::Static;
  std::string_view text;  // Windows-1252 bytes
  Rect rect;
  unsigned style = 0;
};

// A key of the desktop's own (Ctrl+S: Save, Ctrl+Z: undo): Ctrl with a
// letter, Alt not held, and Shift held exactly when `shift` says. It presses
// a button of the template, as a click does and not when the button is
// disabled, or sends a command of the window's own (an id no control of the
// template has) as a click would.
struct Accelerator {
  char letter = 0;  // with Ctrl held: an upper-case letter A-Z
  int id = kNoId;   // the push button it presses, or the command it sends
  bool shift = false;
};

// The name assistive tools read for a control whose labels do not say it
// well (a list whose only label is the window's caption).
struct SpokenName {
  int id = kNoId;
  std::string_view name;  // Windows-1252 bytes
};

struct Template {
  std::string_view name;     // looked up without regard to case
  std::string_view caption;  // Windows-1252 bytes
  Rect rect;
  std::string_view font = "MS Sans Serif";
  int points = 8;
  unsigned frame = frame::kCaption | frame::kModalFrame;
  std::string_view window_name = {};  // the name a second start finds ("Muro"), or empty
  std::span<const Control> controls;
  std::span<const Accelerator> accelerators = {};
  std::span<const SpokenName> names = {};
};

// Makes a template known under its name. Returns true so that a dialog's
// source file can register its table in a static initialiser.
bool RegisterTemplate(const Template& tmpl);
// The registered template of that name (case ignored), or nullptr.
const Template* FindTemplate(std::string_view name);
// Every template made known, in the order they were.
std::vector<const Template*> RegisteredTemplates();
// The control of that id in the template, or nullptr.
const Control* FindControl(const Template& tmpl, int id);
// The kind of text the control holds.
TextKind TextKindOf(const Control& control);
// A push button, the default one or another.
inline bool IsPushButton(const Control& control) {
  return control.kind == Kind::PushButton || control.kind == Kind::DefPushButton;
}

// ---- Dialogs --------------------------------------------------------------

// Close: command 2 (Cancel) from the window system's close request (the
// title bar's close box, Alt+F4, the system menu's Close), where Escape and
// a button send Clicked; a procedure that does not tell them apart takes
// both as Cancel.
enum class Notify { Clicked, SelChange, DblClick, Close };

struct Message {
  // Drop: a file dropped on a window whose template has frame::kAcceptFiles
  // (the first, when several were); it waits for a call under way, as the
  // close request does.
  enum class Type { Init, Command, Drop };
  Type type = Type::Command;
  int id = 0;                         // Command: the control id
  Notify code = Notify::Clicked;      // Command: the notification
  std::intptr_t param = 0;            // Init: the creation parameter
  std::string text;                   // Drop: the file's path (TextKind::FileName)
  // Drop: false when the system's name has no exact text here (see
  // OpenFileResult::exact); `text` then only shows it.
  bool exact = true;
  static Message Init(std::intptr_t p) { return {Type::Init, 0, Notify::Clicked, p, {}, true}; }
  static Message Command(int id, Notify n = Notify::Clicked) {
    return {Type::Command, id, n, 0, {}, true};
  }
  static Message Drop(std::string path, bool exact = true) {
    return {Type::Drop, 0, Notify::Clicked, 0, std::move(path), exact};
  }
};

// The handle a dialog procedure works through. Every call addresses a control
// of the dialog's template by id.
class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual const Template& Tmpl() const = 0;
  virtual std::intptr_t Param() const = 0;  // the creation parameter

  virtual std::string Text(int id) const = 0;
  virtual void SetText(int id, std::string_view text) = 0;
  // At most the first max_chars characters of the control's text: code
  // points of a TextKind::FileName control (common/utf8.h), else bytes
  // (Windows-1252, one a character).
  std::string Text(int id, std::size_t max_chars) const;
  // The most characters the user can type into the edit, counted as Text
  // counts them; a key or paste that would go past it is refused. What the
  // procedure sets is not cut.
  virtual void LimitText(int id, std::size_t max_chars) = 0;
  // The template's caption until a procedure sets one, which names a file.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(std::string_view text) = 0;

  virtual bool IsChecked(int id) const = 0;
  virtual void Check(int id, bool on) = 0;
  // Checks `checked` and unchecks every other control with an id in [first, last].
  void CheckRadio(int first, int last, int checked);

  virtual bool IsEnabled(int id) const = 0;
  virtual void Enable(int id, bool on) = 0;
  virtual int Focus() const = 0;  // id of the control with the focus, or kNoId
  virtual void SetFocus(int id) = 0;

  // List boxes. Programmatic changes never send "selection changed".
  virtual void ListReset(int id) = 0;
  virtual int ListAdd(int id, std::string_view line) = 0;  // index of the new line
  virtual void ListInsert(int id, int index, std::string_view line) = 0;
  virtual void ListDelete(int id, int index) = 0;
  virtual int ListCount(int id) const = 0;
  virtual int ListSelection(int id) const = 0;  // -1 when nothing is selected
  virtual void ListSelect(int id, int index) = 0;  // -1 clears the selection
  virtual std::string ListLine(int id, int index) const = 0;  // empty if no such line

  // Ends the modal loop; the opener returns `result`.
  virtual void End(int result) = 0;
  // Delivers a command after the current message has been handled.
  virtual void Post(int id, Notify code = Notify::Clicked) = 0;
};

// Returns whether it handled the message; unhandled ones get default handling.
using DialogProc = bool (*)(Dialog& dialog, const Message& message);

// Opens the named template modally over `owner` (may be null) and returns the
// result the procedure ended it with; -1 when there is no such template. It
// opens at its template position from the owner, or without one centred on
// the screen (PlaceWindow in dialog_core.h).
int DialogBoxParam(std::string_view template_name, Dialog* owner, DialogProc proc,
                   std::intptr_t param = 0);

// ---- Message boxes --------------------------------------------------------

enum class Icon { None, Exclamation, Information, Question, Stop };
// YesNoDefaultNo: Enter answers No, for a question whose Yes writes over
// something.
enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel };
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows a modal message box over `owner` (may be null); returns the id of
// the button chosen: kIdOk or kIdCancel, for YesNo(DefaultNo) kIdYes or
// kIdNo, for YesNoCancel one of the three. Yes is the default, but for
// YesNoDefaultNo; Escape answers Cancel, or No when there is no Cancel, or
// OK when OK is alone.
// Without a back end, kIdCancel. Text and caption are TextKind::FileName.
int MessageBox(Dialog* owner, std::string_view text, std::string_view caption,
               Icon icon = Icon::None, Buttons buttons = Buttons::Ok);

// ---- File chooser ---------------------------------------------------------

struct FileFilter {
  std::string description;
  std::string pattern;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct OpenFileRequest {
  std::vector<FileFilter> filters;  // the first is preselected
  std::string initial_dir;          // empty: the chooser's default directory
};

struct OpenFileResult {
  std::string path;         // full path of an existing file
  std::size_t name_offset;  // where the file name starts in `path`
  // False when the system's name has no exact text here (on Windows, a name
  // with a lone UTF-16 surrogate): `path` then only shows it, with U+FFFD,
  // and names another file.
  bool exact = true;
};

// Lets the user pick one existing file; nothing when cancelled.
std::optional<OpenFileResult> GetOpenFileName(const OpenFileRequest& request);

// ---- Single instance ------------------------------------------------------

// True when no other instance of the program named `name` runs; this
// instance then answers later starts. False when one runs: it has been asked
// to raise and focus its window whose template carries `name`, and when
// `file` is not empty (a path, TextKind::FileName) to take that file as if
// it were dropped on that window.
bool ClaimSingleInstance(std::string_view name, std::string_view file = {});

// ---- Back ends ------------------------------------------------------------

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
                       std::intptr_t param) = 0;
  virtual int ShowMessage(Dialog* owner, std::string_view text, std::string_view caption,
                          Icon icon, Buttons buttons) = 0;
  virtual std::optional<OpenFileResult> ChooseFile(const OpenFileRequest& request) = 0;
  virtual bool ClaimSingleInstance(std::string_view name, std::string_view file) = 0;
};

// The back end every call above goes to. The program installs the Qt one on
// Linux and the Win32 one on Windows; tests install the headless one or
// either of those. Passing nullptr uninstalls.
void SetBackend(Backend* backend);
Backend* CurrentBackend();

}  // namespace toolkit
