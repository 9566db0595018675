#include "toolkit/dialog_core.h"

namespace toolkit {

DialogCore::DialogCore(const Template& tmpl, DialogProc proc, std::intptr_t param)
    : tmpl_(&tmpl), proc_(proc), param_(param), caption_(tmpl.caption) {}

void DialogCore::Deliver(const Message& message) {
  if (ended_) return;
  ++depth_;
  proc_(*this, message);
  --depth_;
  if (depth_ == 0 && !posted_.empty()) RequestPosted();
}

void DialogCore::DeliverWhenFree(const Message& message) {
  if (ended_) return;
  if (depth_ == 0) {
    Deliver(message);
    return;
  }
  posted_.push_back(message);  // asked for when the call under way returns
}

void DialogCore::Post(int id, Notify code) {
  if (ended_) return;
  posted_.push_back(Message::Command(id, code));
  RequestPosted();
}

void DialogCore::RequestPosted() {
  if (posted_pending_ || ended_) return;
  posted_pending_ = SchedulePosted();
}

// Never inside another call of the procedure (a nested dialog's loop
// included): Deliver asks again when that call returns.
void DialogCore::OnPostedDue() {
  posted_pending_ = false;
  if (depth_ > 0 || ended_ || posted_.empty()) return;
  const Message message = posted_.front();
  posted_.pop_front();
  Deliver(message);
}

void DialogCore::End(int result) {
  ended_ = true;
  result_ = result;
  posted_.clear();
  CloseWindow(result);
}

const Control* OpeningFocus(const Template& tmpl,
                            const std::function<bool(const Control&)>& can_focus) {
  const Control* first = nullptr;
  const Control* default_button = nullptr;
  for (const Control& control : tmpl.controls) {
    if (!can_focus(control)) continue;
    if (first == nullptr && (control.style & style::kTabStop)) first = &control;
    if (default_button == nullptr && control.kind == Kind::DefPushButton) default_button = &control;
  }
  if (first != nullptr && default_button != nullptr && IsPushButton(*first)) return default_button;
  return first;
}

}  // namespace toolkit
