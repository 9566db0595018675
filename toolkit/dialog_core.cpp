#include "toolkit/dialog_core.h"

#include <utility>

#include "common/utf8.h"

namespace toolkit {

DialogCore::DialogCore(const Template& tmpl, DialogProc proc, std::intptr_t param)
    : tmpl_(&tmpl), proc_(proc), param_(param), caption_(tmpl.caption) {
  controls_.reserve(tmpl.controls.size());
  for (const Control& control : tmpl.controls) {
    ControlState state;
    state.control = &control;
    if (control.kind != Kind::ListBox) state.text = control.text;
    controls_.push_back(std::move(state));
  }
}

// ---- Delivery ---------------------------------------------------------------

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

void DialogCore::Dropped(std::string path, bool exact) {
  if ((tmpl_->frame & frame::kAcceptFiles) == 0) return;
  DeliverWhenFree(Message::Drop(std::move(path), exact));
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

// ---- Controls -----------------------------------------------------------------

ControlState* DialogCore::Find(int id) {
  return const_cast<ControlState*>(std::as_const(*this).Find(id));
}

const ControlState* DialogCore::Find(int id) const {
  if (id != kNoId)
    for (const ControlState& state : controls_)
      if (state.control->id == id && Exists(state)) return &state;
  NoSuchControl(id, false);
  return nullptr;
}

ControlState* DialogCore::List(int id) {
  return const_cast<ControlState*>(std::as_const(*this).List(id));
}

const ControlState* DialogCore::List(int id) const {
  const ControlState* state = Find(id);
  if (state == nullptr) return nullptr;
  if (state->control->kind == Kind::ListBox) return state;
  NoSuchControl(id, true);
  return nullptr;
}

void DialogCore::SetCaption(std::string_view text) {
  caption_ = text;
  ShowCaption(text);
}

bool DialogCore::IsChecked(int id) const {
  const ControlState* state = Find(id);
  if (state == nullptr) return false;
  const std::optional<bool> shown = ShownCheck(*state);
  return shown ? *shown : state->checked;
}

void DialogCore::Check(int id, bool on) {
  ControlState* state = Find(id);
  if (state != nullptr && !ShowCheck(*state, on)) state->checked = on;
}

// Added at the end; the index of the last line, which is the new one unless
// the window refused it.
int DialogCore::ListAdd(int id, std::string_view line) {
  const ControlState* list = List(id);
  if (list == nullptr) return -1;
  ListInsert(id, static_cast<int>(list->lines.size()), line);
  return static_cast<int>(list->lines.size()) - 1;
}

// What was set comes back as it was, even bytes the window cannot show as
// they are (a file name that is not valid UTF-8); what the user typed is
// converted.
std::string DialogCore::Text(int id) const {
  const ControlState* state = Find(id);
  if (state == nullptr) return {};
  if (state->control->kind != Kind::Edit) return state->text;
  std::optional<std::string> typed = TypedText(*state);
  return typed ? std::move(*typed) : state->text;
}

void DialogCore::SetText(int id, std::string_view text) {
  ControlState* state = Find(id);
  if (state == nullptr) return;
  state->text = text;
  ShowText(*state);
}

void DialogCore::LimitText(int id, std::size_t max_chars) {
  ControlState* state = Find(id);
  if (state == nullptr || state->control->kind != Kind::Edit) return;
  state->limit = max_chars;
  ShowLimit(*state);
}

std::string_view DialogCore::WithinLimit(const ControlState& edit, std::string_view typed) {
  if (TextKindOf(*edit.control) == TextKind::FileName) return common::Utf8Prefix(typed, edit.limit);
  return typed.substr(0, edit.limit);
}

int DialogCore::ListCount(int id) const {
  const ControlState* list = List(id);
  return list ? static_cast<int>(list->lines.size()) : 0;
}

std::string DialogCore::ListLine(int id, int index) const {
  const ControlState* list = List(id);
  if (list == nullptr || ValidLine(*list, index) < 0) return {};
  return list->lines[static_cast<std::size_t>(index)];
}

// ---- The rules ------------------------------------------------------------------

const ControlState* DialogCore::EnterTarget(const ControlState* focused) const {
  if (focused != nullptr && IsPushButton(*focused->control)) return focused;
  for (const ControlState& state : controls_)
    if (state.control->kind == Kind::DefPushButton && Exists(state)) return &state;
  return nullptr;
}

std::pair<std::size_t, std::size_t> DialogCore::RadioGroup(std::size_t index) const {
  return toolkit::RadioGroup(*tmpl_, index);
}

int DialogCore::InsertIndex(const ControlState& list, int index) {
  const int count = static_cast<int>(list.lines.size());
  return (index < 0 || index > count) ? count : index;
}

void DialogCore::InsertLine(ControlState& list, int at, std::string_view line) {
  list.lines.insert(list.lines.begin() + at, std::string(line));
  if (list.selection >= at) ++list.selection;
}

bool DialogCore::DeleteLine(ControlState& list, int index) {
  if (ValidLine(list, index) < 0) return false;
  list.lines.erase(list.lines.begin() + index);
  if (list.selection == index)
    list.selection = -1;
  else if (list.selection > index)
    --list.selection;
  return true;
}

void DialogCore::ClearLines(ControlState& list) {
  list.lines.clear();
  list.selection = -1;
}

int DialogCore::ValidLine(const ControlState& list, int index) {
  return (index >= 0 && index < static_cast<int>(list.lines.size())) ? index : -1;
}

bool DialogCore::UserSelected(ControlState& list, int now, bool clicked) {
  const bool changed = now != list.selection;
  if (!changed && !clicked) return true;
  if (now < 0 || (changed && now == list.refused)) return false;
  list.selection = now;
  if (!(list.control->style & style::kNotify)) return true;
  Deliver(Message::Command(list.control->id, Notify::SelChange));
  // The procedure put the selection elsewhere: it refused this line.
  if (list.selection != now) list.refused = now;
  return true;
}

// ---- Template rules ---------------------------------------------------------------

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

std::pair<std::size_t, std::size_t> RadioGroup(const Template& tmpl, std::size_t index) {
  const auto& controls = tmpl.controls;
  auto is_radio = [&](std::size_t i) { return controls[i].kind == Kind::RadioButton; };
  std::size_t first = index, end = index + 1;
  while (first > 0 && is_radio(first - 1)) --first;
  while (end < controls.size() && is_radio(end)) ++end;
  return {first, end};
}

}  // namespace toolkit
