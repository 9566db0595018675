// The headless back end: every dialog keeps its control state in memory and
// a scripted user drives it. Tests give the script before the first dialog
// opens; each step acts on the dialog on top, or answers the message box or
// file chooser that is showing. A step that cannot apply (unknown control, no
// message box showing) or a dialog still open when the script runs out throws
// ScriptError, which fails the test with its message.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/dialog_core.h"
#include "toolkit/toolkit.h"

namespace toolkit::headless {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeadlessDialog;

// Tab and Shift+Tab move through the stops; an arrow moves within a run of
// radio buttons, or the selection of a list by a line.
enum class Key { Enter, Escape, Tab, ShiftTab, Up, Down, Left, Right };

struct Step {
  enum class Kind { Type, Click, Select, DoubleClick, Press, PressCtrl, Close, Focus, Answer,
                    Choose, ChooseInexact, CancelChooser, Inspect, Drop };
  Kind kind = Kind::Inspect;
  int id = kNoId;
  int index = -1;
  std::string text;
  Key key = Key::Enter;
  std::function<void(HeadlessDialog&)> inspect;
};

using Script = std::vector<Step>;

// The user's actions, as script steps.
namespace user {
Step Type(int id, std::string text);     // replaces an edit's text (if enabled and editable),
                                         // up to its limit
Step Click(int id);                      // button, check box or radio button
Step Select(int id, int index);          // a list line, as by a mouse click
Step DoubleClick(int id, int index);
Step Press(Key key);
Step PressCtrl(char letter, bool shift = false);  // Ctrl (and Shift) with a letter key
Step Close();                            // the window system's close request
Step Focus(int id);                      // clicks into a control
Step Answer(int button = kIdOk);         // the message box showing
Step Choose(std::string path);           // the file chooser showing: an existing file
Step CancelChooser();
// The file chooser showing: a file whose name the system cannot give as
// text (shown as `shown`), as a lone surrogate on Windows.
Step ChooseInexact(std::string shown);
Step Inspect(std::function<void(HeadlessDialog&)> check);  // reads the dialog on top
// Drops the file at `path` on the dialog on top, also while a message box or
// the file chooser shows over it (the drop then waits for that call).
Step Drop(std::string path);
}  // namespace user

struct ShownMessage {
  std::string owner;  // template name of the owning dialog, empty without owner
  std::string text;
  std::string caption;
  Icon icon;
  Buttons buttons;
};

class Backend;

// The screen the dialogs open on, in pixels; one dialog unit is a pixel here.
inline constexpr Rect kScreen{0, 0, 1024, 768};

// One open dialog's state. Procedures see it as a toolkit::Dialog; tests read
// it back in Inspect steps.
class HeadlessDialog : public DialogCore {
 public:
  HeadlessDialog(Backend& backend, const Template& tmpl, DialogProc proc, std::intptr_t param);
  // A dialog no procedure handles, for tests that call a dialog's functions
  // on it directly.
  HeadlessDialog(Backend& backend, const Template& tmpl, std::intptr_t param);

  bool IsEnabled(int id) const override;
  void Enable(int id, bool on) override;
  int Focus() const override { return focus_; }
  void SetFocus(int id) override;
  void ListReset(int id) override;
  void ListInsert(int id, int index, std::string_view line) override;
  void ListDelete(int id, int index) override;
  int ListSelection(int id) const override;
  void ListSelect(int id, int index) override;

  const std::vector<std::string>& Lines(int id) const;
  // Where the dialog stands on kScreen (it has no frame): by the toolkit's
  // rule, over its owner's place when it has one.
  const Rect& placed() const { return placed_; }
  bool ended() const { return DialogCore::ended(); }
  int result() const { return ended_with(); }

 private:
  friend class Backend;
  // Delivers the message, then every command posted meanwhile, in order.
  void Receive(const Message& message);
  // Delivers the commands posted during a message the core delivered.
  void DrainPosted();
  bool SchedulePosted() override;
  void CloseWindow(int /*result*/) override {}
  void ShowText(ControlState& /*state*/) override {}
  std::optional<std::string> TypedText(const ControlState& /*edit*/) const override {
    return std::nullopt;  // typing replaces the text itself
  }
  void NoSuchControl(int id, bool list_wanted) const override;
  void FocusByKey(ControlState& state) override { focus_ = state.control->id; }
  // An arrow key on the list with the focus.
  void ArrowInList(ControlState& list, bool forward);
  ControlState& At(int id) { return *Find(id); }
  const ControlState& At(int id) const { return *Find(id); }
  ControlState& ListAt(int id) { return *List(id); }
  const ControlState& ListAt(int id) const { return *List(id); }

  Backend* backend_;
  Rect placed_;
  int focus_ = kNoId;
  bool posted_due_ = false;
};

class Backend : public toolkit::Backend {
 public:
  explicit Backend(Script script = {});

  void SetScript(Script script);
  std::size_t steps_left() const { return script_.size() - next_; }
  std::size_t open_dialogs() const { return stack_.size(); }
  // Every message box shown, in order.
  const std::vector<ShownMessage>& messages() const { return messages_; }
  // Every file chooser opened, in order.
  const std::vector<OpenFileRequest>& chooser_requests() const { return chooser_requests_; }
  // Template names in the order the dialogs were opened.
  const std::vector<std::string>& opened() const { return opened_; }
  // The state a dialog of that template had when it last closed.
  std::optional<HeadlessDialog> last_closed(std::string_view template_name) const;

  // Makes it look as if another instance of `name` were running already.
  void SimulateRunningInstance(std::string name);
  // Names whose running instance was asked to raise its window.
  const std::vector<std::string>& activations() const { return activations_; }
  // The files a start handed over to that running instance, in order.
  const std::vector<std::string>& handed_over() const { return handed_over_; }

  int RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
               std::intptr_t param) override;
  int ShowMessage(Dialog* owner, std::string_view text, std::string_view caption, Icon icon,
                  Buttons buttons) override;
  std::optional<OpenFileResult> ChooseFile(const OpenFileRequest& request) override;
  bool ClaimSingleInstance(std::string_view name, std::string_view file) override;

 private:
  friend class HeadlessDialog;
  const Step& NextStep(std::string_view waiting_for);
  // The next step, after dropping any files that come first on the dialog on top.
  const Step& NextStepAfterDrops(std::string_view waiting_for);
  void Apply(HeadlessDialog& dialog, const Step& step);
  void Click(HeadlessDialog& dialog, int id);
  void Type(HeadlessDialog& dialog, const Step& step);
  void SelectLine(HeadlessDialog& dialog, const Step& step);
  void PressKey(HeadlessDialog& dialog, Key key);

  Script script_;
  std::size_t next_ = 0;
  std::vector<HeadlessDialog*> stack_;
  std::vector<ShownMessage> messages_;
  std::vector<OpenFileRequest> chooser_requests_;
  std::vector<std::string> opened_;
  std::map<std::string, HeadlessDialog, std::less<>> closed_;
  std::vector<std::string> claimed_;
  std::vector<std::string> activations_;
  std::vector<std::string> handed_over_;
};

}  // namespace toolkit::headless
