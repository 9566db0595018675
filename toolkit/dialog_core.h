// What every back end does around a dialog procedure, the same whatever
// draws the window (or none does, headless): messages reach the procedure
// one at a time, a command posted meanwhile comes from the back end's loop
// after the message under way, and nothing comes after End. And the rules
// the controls follow for the user and the procedure alike, written once
// here: a back end only shows the state kept here and reports the user's
// input to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/toolkit.h"

namespace toolkit {

// What a dialog keeps of one control of its template, beside what its window
// shows.
struct ControlState {
  const Control* control = nullptr;
  void* window = nullptr;  // the back end's widget or window handle, if any
  std::string text;        // what was last set (edits: the window may show a converted form)
  bool checked = false;    // kinds whose window holds no check (headless: every kind)
  bool enabled = true;     // headless; a window back end asks its window
  std::vector<std::string> lines;  // list boxes: the bytes of each line
  int selection = -1;              // list boxes: the selection last shown or reported
  int refused = -1;  // list boxes: the line the procedure put the selection back from,
                     // until the user's next key or click on the list
  std::size_t limit = SIZE_MAX;  // edits: the most characters the user can type (LimitText)
};

class DialogCore : public Dialog {
 public:
  DialogCore(const Template& tmpl, DialogProc proc, std::intptr_t param);

  const Template& Tmpl() const override { return *tmpl_; }
  std::intptr_t Param() const override { return param_; }
  std::string Caption() const override { return caption_; }
  void SetCaption(std::string_view text) override;
  using Dialog::Text;
  std::string Text(int id) const override;
  void SetText(int id, std::string_view text) override;
  void LimitText(int id, std::size_t max_chars) override;
  bool IsChecked(int id) const override;
  void Check(int id, bool on) override;
  int ListAdd(int id, std::string_view line) override;
  int ListCount(int id) const override;
  std::string ListLine(int id, int index) const override;
  void End(int result) override;
  void Post(int id, Notify code) override;

 protected:
  // ---- Delivery ----
  // Calls the procedure with the message, unless the dialog has ended.
  void Deliver(const Message& message);
  // A message that comes from outside, such as the window system's close
  // request: delivered now, or if the procedure is inside a call (a message
  // box, the chooser, a nested dialog) once that has returned, as a posted
  // command is.
  void DeliverWhenFree(const Message& message);
  // The back end calls it when the delivery it scheduled comes due.
  void OnPostedDue();
  bool ended() const { return ended_; }
  int ended_with() const { return result_; }  // the procedure's result, once ended
  // The procedure's result, or how the window closed past the procedure.
  int ResultOr(int closed_with) const { return ended_ ? result_ : closed_with; }

  // Has the back end's loop call OnPostedDue once, later; false when it
  // cannot now (no window yet).
  virtual bool SchedulePosted() = 0;
  // Closes the window, when it is showing, with the procedure's result.
  virtual void CloseWindow(int result) = 0;

  // ---- Controls ----
  // Template order; never resized once built.
  std::vector<ControlState>& controls() { return controls_; }
  const std::vector<ControlState>& controls() const { return controls_; }
  std::size_t IndexOf(const ControlState& state) const {
    return static_cast<std::size_t>(&state - controls_.data());
  }
  // The control of that id, or nullptr (after NoSuchControl).
  ControlState* Find(int id);
  const ControlState* Find(int id) const;
  // The list box of that id, or nullptr (after NoSuchControl).
  ControlState* List(int id);
  const ControlState* List(int id) const;
  // Whether the control's window exists (Find skips those without).
  virtual bool Exists(const ControlState&) const { return true; }
  // What a lookup that found nothing does (the headless back end throws).
  virtual void NoSuchControl(int /*id*/, bool /*list_wanted*/) const {}

  // Shows the caption just set (TextKind::FileName); Caption() holds it.
  virtual void ShowCaption(std::string_view /*text*/) {}
  // Shows the text just set; the state holds it already.
  virtual void ShowText(ControlState& state) = 0;
  // Makes the edit's window refuse what the user types past state.limit.
  virtual void ShowLimit(ControlState& /*state*/) {}
  // The check a check box or radio button shows, and showing one: nothing
  // (false) for a control whose window holds none, whose check the state
  // keeps.
  virtual std::optional<bool> ShownCheck(const ControlState& /*state*/) const {
    return std::nullopt;
  }
  virtual bool ShowCheck(ControlState& /*state*/, bool /*on*/) { return false; }
  // What the user typed into an edit since its text was last set, converted
  // to bytes; nothing while the edit still shows the text as set.
  virtual std::optional<std::string> TypedText(const ControlState& edit) const = 0;

  // ---- The rules ----
  // What the edit keeps of text typed into it key by key: the characters
  // before its limit, counted as Dialog::Text counts them.
  static std::string_view WithinLimit(const ControlState& edit, std::string_view typed);
  // The push button Enter presses: the focused one, else the template's
  // default push button; nullptr when neither (Enter then does nothing).
  const ControlState* EnterTarget(const ControlState* focused) const;
  // The exclusive group of the radio button at that index: the run of radio
  // buttons around it in template order, as [first, end).
  std::pair<std::size_t, std::size_t> RadioGroup(std::size_t index) const;
  // Tab (Shift+Tab: backward) from the control with the focus (nullptr:
  // none): the next stop in template order, wrapping. A stop is an enabled
  // control with a tab stop, or a run of radio buttons one of which has one,
  // entered at its checked button (else its first enabled one). Nullptr when
  // there is no stop.
  const ControlState* TabTarget(const ControlState* from, bool backward) const;
  // The control that takes the focus when the dialog opens and its procedure
  // chose none: the first stop; but rather the default button than another
  // push button, so that Enter presses the default button until the user
  // moves the focus. Nullptr when there is no stop.
  const ControlState* OpeningFocus() const;
  // The user pressed Tab: the focus moves to the next stop.
  void UserTab(const ControlState* from, bool backward);
  // An arrow key on a radio button moves to the next (forward: Down, Right)
  // or previous enabled button of its run, wrapping, and checks it as a
  // click does: the rest of the run cleared, its command sent. False when
  // `from` is no radio button: the key is the control's own.
  bool UserArrow(const ControlState& from, bool forward);
  // Ctrl with a letter, Shift held or not: the button the template names
  // for it, pressed as a click presses it unless it is disabled, or the
  // window's own command it names. False when the template names nothing
  // for the key (upper or lower case alike).
  bool UserAccelerator(char letter, bool shift = false);
  // Whether the template names something for Ctrl (and Shift) with that letter.
  bool HasAccelerator(char letter, bool shift = false) const;
  // Moves the focus for Tab or an arrow key, as the window system does for
  // them (an edit reached by Tab shows its text selected).
  virtual void FocusByKey(ControlState& state) { SetFocus(state.control->id); }

  // Escape, and the window system's close request, are Cancel (command 2)
  // to the procedure; a close request waits for a call under way.
  void Cancel() { Deliver(Message::Command(kIdCancel)); }
  void CloseRequested() { DeliverWhenFree(Message::Command(kIdCancel, Notify::Close)); }
  // A file the user dropped on the window: to the procedure when its
  // template accepts files, once a call under way has returned; else nothing.
  void Dropped(std::string path, bool exact = true);

  // The procedure's changes of a list's lines: the state after them. The
  // selection stays on its line, or goes with a deleted one.
  static int InsertIndex(const ControlState& list, int index);  // out of range: the end
  static void InsertLine(ControlState& list, int at, std::string_view line);
  static bool DeleteLine(ControlState& list, int index);  // false when there is no such line
  static void ClearLines(ControlState& list);
  static int ValidLine(const ControlState& list, int index);  // the index, or -1

  // The user acts on the list anew (a key or a mouse press on it): a line
  // refused before may be reported again.
  static void UserActs(ControlState& list) { list.refused = -1; }
  // The user's key or click left the list's selection on `now`; `clicked`
  // when it pressed a line. Every click on a line is reported, on the line
  // already selected too, and every move of the selection, to a list that
  // notifies. Returns false when the window must show list.selection again:
  // the user cannot empty a list's selection, and the line the procedure
  // put the selection back from is not reported again until the user acts
  // anew.
  bool UserSelected(ControlState& list, int now, bool clicked);

 private:
  void RequestPosted();
  const Accelerator* AcceleratorFor(char letter, bool shift) const;

  const Template* tmpl_;
  DialogProc proc_;
  std::intptr_t param_;
  std::string caption_;
  std::vector<ControlState> controls_;
  std::deque<Message> posted_;
  int depth_ = 0;  // procedure calls under way
  bool posted_pending_ = false;
  bool ended_ = false;
  int result_ = 0;
};

// The exclusive group of the radio button at `index` of the controls: the
// run of radio buttons around it, as [first, end).
std::pair<std::size_t, std::size_t> RadioGroup(const Template& tmpl, std::size_t index);

// Where a dialog's window opens, in pixels on the screen, as the Windows
// dialog manager places it. `window` is its size, and where its top-left
// corner stands from its client area's template position: the template's x
// and y in pixels, less the frame left of and above the client area. With an
// owner, its client area's top-left corner (`owner_client`) is where that
// position counts from; without one, the window is centred in the work area.
// Then it is moved as little as needed to lie within the work area; one
// larger than the area keeps its top-left corner on it.
Rect PlaceWindow(const Rect& window, const std::optional<Rect>& owner_client,
                 const Rect& work_area);

// The name assistive tools read for a control. For an edit or a list box:
// the name the template gives it, else the text of the label (a static text
// or a check box) on its row to its left, or for a list above it; failing
// that the other way round, then the group box around it, then the dialog's
// caption; the label's first line, as SpokenText gives it, in
// Windows-1252 bytes. For other kinds: SpokenText of their own text, of the
// control's text kind.
std::string AccessibleName(const Template& tmpl, const Control& control);
// A text as a name is read: each run of blanks and line breaks one blank,
// none at either end, and without the " :" that ends most labels.
std::string SpokenText(std::string_view text);

}  // namespace toolkit
