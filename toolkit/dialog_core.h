// What every back end that runs real windows does around a dialog
// procedure, the same whatever draws the window: messages reach the
// procedure one at a time, a command posted meanwhile comes from the back
// end's loop after the message under way, and nothing comes after End.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace toolkit {

class DialogCore : public Dialog {
 public:
  DialogCore(const Template& tmpl, DialogProc proc, std::intptr_t param);

  const Template& Tmpl() const override { return *tmpl_; }
  std::intptr_t Param() const override { return param_; }
  std::string Caption() const override { return caption_; }
  void End(int result) override;
  void Post(int id, Notify code) override;

 protected:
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
  void KeepCaption(std::string_view text) { caption_ = text; }

  // Has the back end's loop call OnPostedDue once, later; false when it
  // cannot now (no window yet).
  virtual bool SchedulePosted() = 0;
  // Closes the window, when it is showing, with the procedure's result.
  virtual void CloseWindow(int result) = 0;

 private:
  void RequestPosted();

  const Template* tmpl_;
  DialogProc proc_;
  std::intptr_t param_;
  std::string caption_;
  std::deque<Message> posted_;
  int depth_ = 0;  // procedure calls under way
  bool posted_pending_ = false;
  bool ended_ = false;
  int result_ = 0;
};

// The control that takes the focus when a dialog opens and its procedure
// chose none: the first that `can_focus` allows with a tab stop; but rather
// the default button than another push button, so that Enter presses the
// default button until the user moves the focus. Nullptr when none.
const Control* OpeningFocus(const Template& tmpl,
                            const std::function<bool(const Control&)>& can_focus);

}  // namespace toolkit
