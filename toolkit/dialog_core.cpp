/*
 * Keeps the state of a dialog described by a template and decides where messages, keys, focus and
 * selections go; what shows on screen goes through calls such as ShowText, ShowCheck and
 * CloseWindow. Messages reach the dialog procedure through Deliver, which counts nested calls in
 * depth_. Those that have to wait sit in posted_ and go out one at a time from OnPostedDue, until
 * End sets ended_ and delivery stops. The free functions at the end work on the template alone:
 * window placement, radio groups and the names read out for controls.
 */
#include "toolkit/dialog_core.h"

#include <algorithm>
#include <utility>

#include "common/utf8.h"

namespace toolkit {
namespace {

bool TakesFocus(const Control& control) {
  return control.kind != Kind::Static && control.kind != Kind::GroupBox;
}

// Only ASCII a to z change, whatever the locale: 'n' gives 'N', while '5' comes back as it is.
char UpperLetter(char letter) {
  return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

}  // namespace

// Keeps pointers into `tmpl` and its controls, so the template has to outlive the dialog. The
// states are made in template order, one for each control, which lets RadioGroup use an index into
// controls_ as an index into the template.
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
  // Nothing reaches the procedure after End, not even a message asked for by the call that ended
  // the dialog.
  if (ended_) return;
  ++depth_;
  proc_(*this, message);
  --depth_;
  // Only the outermost call asks. OnPostedDue turns away a wake-up that comes during a call and
  // clears posted_pending_, so without this request the queue would stay unserved until the next
  // Post.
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
  // Queued even when depth_ is 0, unlike DeliverWhenFree, which then delivers at once and so goes
  // ahead of what is already queued.
  posted_.push_back(Message::Command(id, code));
  RequestPosted();
}

void DialogCore::RequestPosted() {
  // Several posts share one wake-up. If SchedulePosted returns false the flag stays clear, and the
  // next post or finished delivery tries again.
  if (posted_pending_ || ended_) return;
  posted_pending_ = SchedulePosted();
}

// Never inside another call of the procedure (a nested dialog's loop
// included): Deliver asks again when that call returns.
void DialogCore::OnPostedDue() {
  posted_pending_ = false;
  if (depth_ > 0 || ended_ || posted_.empty()) return;
  // Copied and popped before delivery, because the procedure may post more or call End, which
  // clears the queue and would leave a reference dangling.
  const Message message = posted_.front();
  posted_.pop_front();
  Deliver(message);
}

void DialogCore::End(int result) {
  // Set before CloseWindow, so that messages raised while the window closes are no longer
  // delivered.
  ended_ = true;
  result_ = result;
  posted_.clear();
  CloseWindow(result);
}

// ---- Controls -----------------------------------------------------------------

ControlState* DialogCore::Find(int id) {
  // The cast only takes off the const added on this line; the object itself is not const here.
  return const_cast<ControlState*>(std::as_const(*this).Find(id));
}

const ControlState* DialogCore::Find(int id) const {
  // kNoId never matches, even if controls carry it. Among controls with the same id, the first in
  // template order that exists is found.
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
  // The flag tells the two failures apart: true for a control that is no list box, false from Find
  // for an id that was not found.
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
  // The window's own answer comes first; the stored flag counts only when ShownCheck has none.
  // Check mirrors this, storing the flag only when ShowCheck did not take it.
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
  // The size is read again after the insertion: with 3 lines before, the result is 3 if the line
  // went in and 2 if it was refused. An empty list that refuses gives -1.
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
  // The index is tested before the cast below, which would turn -1 into a huge position.
  if (list == nullptr || ValidLine(*list, index) < 0) return {};
  return list->lines[static_cast<std::size_t>(index)];
}

// ---- The rules ------------------------------------------------------------------

const ControlState* DialogCore::EnterTarget(const ControlState* focused) const {
  // A focused push button takes Enter ahead of the default one. IsEnabled is not asked here, so
  // the result can be a disabled button.
  if (focused != nullptr && IsPushButton(*focused->control)) return focused;
  for (const ControlState& state : controls_)
    if (state.control->kind == Kind::DefPushButton && Exists(state)) return &state;
  return nullptr;
}

std::pair<std::size_t, std::size_t> DialogCore::RadioGroup(std::size_t index) const {
  return toolkit::RadioGroup(*tmpl_, index);
}

// Walks the controls as a ring in template order and returns the first stop it meets, or null if
// there is none. A run of radio buttons is a single stop, standing at the index of its first
// button.
const ControlState* DialogCore::TabTarget(const ControlState* from, bool backward) const {
  const std::size_t n = controls_.size();
  if (n == 0) return nullptr;
  auto usable = [&](const ControlState& state) {
    return TakesFocus(*state.control) && Exists(state) && IsEnabled(state.control->id);
  };
  // The control that takes the focus for the stop that starts at i, if one does.
  auto stop_at = [&](std::size_t i) -> const ControlState* {
    const ControlState& state = controls_[i];
    if (state.control->kind != Kind::RadioButton)
      return (state.control->style & style::kTabStop) && usable(state) ? &state : nullptr;
    const auto [first, end] = RadioGroup(i);
    if (i != first) return nullptr;
    bool stops = false;
    // One kTabStop anywhere in the group is enough, whichever button bears it.
    for (std::size_t k = first; k < end; ++k)
      stops = stops || (controls_[k].control->style & style::kTabStop);
    if (!stops) return nullptr;
    const ControlState* entry = nullptr;
    for (std::size_t k = first; k < end; ++k) {
      const ControlState& radio = controls_[k];
      if (!usable(radio)) continue;
      // The checked button takes the focus, otherwise the first usable one. A checked button that
      // is disabled was already passed over.
      if (IsChecked(radio.control->id)) return &radio;
      if (entry == nullptr) entry = &radio;
    }
    return entry;
  };
  // Without a starting control, the first step has to land on an end of the ring: forward from n -
  // 1 it reaches 0, backward from 0 it reaches n - 1.
  std::size_t at = from != nullptr ? IndexOf(*from) : (backward ? 0 : n - 1);
  // Starts from the group's own stop. With a group at 2 to 4 and the focus on 4, going backward
  // from 4 would meet the same group again at 2; going backward from 2 tries 1 next.
  if (from != nullptr && from->control->kind == Kind::RadioButton) at = RadioGroup(at).first;
  for (std::size_t k = 1; k <= n; ++k) {
    // n is added first because the indexes are unsigned: at 0 with n 5, one step back gives 4. The
    // last round, k equal to n, tries the starting place itself, so a lone stop keeps the focus.
    const std::size_t i = backward ? (at + n - k) % n : (at + k) % n;
    if (const ControlState* state = stop_at(i)) return state;
  }
  return nullptr;
}

const ControlState* DialogCore::OpeningFocus() const {
  const ControlState* first = TabTarget(nullptr, false);
  // A first stop that is no push button, such as an edit, keeps the focus. Otherwise an enabled
  // default button is preferred, with or without kTabStop.
  if (first == nullptr || !IsPushButton(*first->control)) return first;
  for (const ControlState& state : controls_)
    if (state.control->kind == Kind::DefPushButton && Exists(state) && IsEnabled(state.control->id))
      return &state;
  return first;
}

void DialogCore::UserTab(const ControlState* from, bool backward) {
  if (const ControlState* target = TabTarget(from, backward))
    FocusByKey(controls_[IndexOf(*target)]);
}

// Checked before it takes the focus: a system radio button that gets the
// focus unchecked would click itself.
bool DialogCore::UserArrow(const ControlState& from, bool forward) {
  if (from.control->kind != Kind::RadioButton) return false;
  const std::size_t self = IndexOf(from);
  const auto [first, end] = RadioGroup(self);
  const std::size_t count = end - first, offset = self - first;
  for (std::size_t k = 1; k < count; ++k) {
    // Wraps at both ends of the group: with 3 buttons and offset 0, one step back gives (0 + 3 -
    // 1) % 3 = 2, the last button.
    const std::size_t i = first + (forward ? (offset + k) % count : (offset + count - k) % count);
    ControlState& target = controls_[i];
    if (!Exists(target) || !IsEnabled(target.control->id)) continue;
    for (std::size_t j = first; j < end; ++j) Check(controls_[j].control->id, j == i);
    FocusByKey(target);
    // Delivered last, so that the procedure finds the check mark and the focus already moved.
    Deliver(Message::Command(target.control->id));
    return true;
  }
  // The key counts as used even when no other button of the group can take it.
  return true;
}

const Accelerator* DialogCore::AcceleratorFor(char letter, bool shift) const {
  // Only the typed letter is raised, so an accelerator has to be listed in upper case to match.
  // Shift must match exactly.
  letter = UpperLetter(letter);
  for (const Accelerator& key : tmpl_->accelerators)
    if (key.letter == letter && key.shift == shift) return &key;
  return nullptr;
}

bool DialogCore::HasAccelerator(char letter, bool shift) const {
  return AcceleratorFor(letter, shift) != nullptr;
}

bool DialogCore::UserAccelerator(char letter, bool shift) {
  const Accelerator* key = AcceleratorFor(letter, shift);
  if (key == nullptr) return false;
  // A button of the template takes the key only while enabled; an id that
  // no control has is the window's own command.
  const bool own_command = FindControl(*tmpl_, key->id) == nullptr;
  // Testing own_command first keeps Find from reporting a missing control for an id that is meant
  // to have none. A disabled button gets no command, yet the key still counts as used.
  if (own_command || (Find(key->id) != nullptr && IsEnabled(key->id)))
    Deliver(Message::Command(key->id));
  return true;
}

int DialogCore::InsertIndex(const ControlState& list, int index) {
  const int count = static_cast<int>(list.lines.size());
  // Anything out of range means the end: with 3 lines, -1 and 7 both give 3.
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
  // The same line again is news only when clicked, and then the procedure is told once more.
  if (!changed && !clicked) return true;
  // False means the line is not taken. Suppose 2 is selected, the user picks 5 and the procedure
  // puts 2 back: `refused` becomes 5, and the next report of 5 stops here without asking the
  // procedure again.
  if (now < 0 || (changed && now == list.refused)) return false;
  // Stored before the delivery, so the procedure sees the new line and can replace it.
  list.selection = now;
  if (!(list.control->style & style::kNotify)) return true;
  Deliver(Message::Command(list.control->id, Notify::SelChange));
  // The procedure put the selection elsewhere: it refused this line.
  if (list.selection != now) list.refused = now;
  return true;
}

// ---- Template rules ---------------------------------------------------------------

Rect PlaceWindow(const Rect& window, const std::optional<Rect>& owner_client,
                 const Rect& work_area) {
  // With an owner, the window's x and y are offsets from the owner's client corner. Without one
  // they are ignored and the window is centred in the work area.
  const Rect& area = work_area;
  Rect placed = window;
  if (owner_client) {
    placed.x = owner_client->x + window.x;
    placed.y = owner_client->y + window.y;
  } else {
    placed.x = area.x + (area.w - window.w) / 2;
    placed.y = area.y + (area.h - window.h) / 2;
  }
  // The far edge first, so that the near one wins for a window too large.
  placed.x = std::max(area.x, std::min(placed.x, area.x + area.w - window.w));
  // With a work area from 0 to 700 and a window 800 high, the inner min gives at most -100 and the
  // max brings it back to 0, so the top edge stays in view.
  placed.y = std::max(area.y, std::min(placed.y, area.y + area.h - window.h));
  return placed;
}

// The group is the unbroken run of radio buttons around `index`, as a half-open range: with radio
// buttons at 2, 3 and 4, index 3 gives {2, 5}. Any other control between two radio buttons splits
// them. The control at `index` is not tested, so the caller has to pass a radio button.
std::pair<std::size_t, std::size_t> RadioGroup(const Template& tmpl, std::size_t index) {
  const auto& controls = tmpl.controls;
  auto is_radio = [&](std::size_t i) { return controls[i].kind == Kind::RadioButton; };
  std::size_t first = index, end = index + 1;
  while (first > 0 && is_radio(first - 1)) --first;
  while (end < controls.size() && is_radio(end)) ++end;
  return {first, end};
}

// ---- Accessible names ---------------------------------------------------------

namespace {

// A check box can name the field beside or below it just as static text does. Group boxes are left
// to GroupAround, the last resort.
bool IsLabel(const Control& control) {
  return (control.kind == Kind::Static || control.kind == Kind::CheckBox) && !control.text.empty();
}

// The length two spans share, negative when they lie apart: 0 to 10 and 6 to 20 share 4.
int Overlap(int a, int a_size, int b, int b_size) {
  return std::min(a + a_size, b + b_size) - std::max(a, b);
}

// The label's first line, as it is read.
std::string LabelName(std::string_view text) { return SpokenText(text.substr(0, text.find('\n'))); }

// The nearest label on the row of `r` (sharing at least half the height of
// the lower of the two) that ends where `r` begins, or before.
const Control* LabelLeftOf(const Template& tmpl, const Rect& r) {
  const Control* best = nullptr;
  int best_gap = 0;
  for (const Control& label : tmpl.controls) {
    if (!IsLabel(label)) continue;
    const Rect& l = label.rect;
    // Doubling the overlap avoids rounding a half: heights of 8 and 14 need 4 in common.
    if (Overlap(l.y, l.h, r.y, r.h) * 2 < std::min(l.h, r.h) || l.x >= r.x) continue;
    const int gap = r.x - (l.x + l.w);
    if (gap < -2) continue;  // a label a little wider than its gap still stands left of it
    // The strict comparison lets the label listed first win a tie.
    if (best == nullptr || gap < best_gap) best = &label, best_gap = gap;
  }
  return best;
}

// The nearest label that ends above `r`, by the gap down plus the gap across.
const Control* LabelAbove(const Template& tmpl, const Rect& r) {
  const Control* best = nullptr;
  int best_distance = 0;
  for (const Control& label : tmpl.controls) {
    if (!IsLabel(label)) continue;
    const Rect& l = label.rect;
    const int down = r.y - (l.y + l.h);
    if (down < -2) continue;
    // Zero when the two overlap from side to side, otherwise the gap on the side where the label
    // lies: a label ending at 50 is 10 away from a field starting at 60.
    const int across = std::max({0, l.x - (r.x + r.w), r.x - (l.x + l.w)});
    if (best == nullptr || down + across < best_distance) best = &label, best_distance = down + across;
  }
  return best;
}

// The first captioned group box in template order that holds all of `r`, touching edges included;
// of nested boxes, the one listed first wins.
const Control* GroupAround(const Template& tmpl, const Rect& r) {
  for (const Control& group : tmpl.controls) {
    const Rect& g = group.rect;
    if (group.kind == Kind::GroupBox && !group.text.empty() && r.x >= g.x && r.y >= g.y &&
        r.x + r.w <= g.x + g.w && r.y + r.h <= g.y + g.h)
      return &group;
  }
  return nullptr;
}

}  // namespace

std::string SpokenText(std::string_view text) {
  std::string spoken;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank is only noted here and written once another character follows, so a run becomes
      // one space and blanks at either end vanish.
      blank = !spoken.empty();
      continue;
    }
    if (blank) spoken.push_back(' ');
    blank = false;
    spoken.push_back(c);
  }
  // One closing colon goes, then the space it may have stood behind: "File  name :" becomes "File
  // name".
  if (spoken.ends_with(':')) spoken.pop_back();
  while (spoken.ends_with(' ')) spoken.pop_back();
  return spoken;
}

std::string AccessibleName(const Template& tmpl, const Control& control) {
  if (control.kind != Kind::Edit && control.kind != Kind::ListBox) return SpokenText(control.text);
  // A name given in the template wins over anything worked out from the layout.
  for (const SpokenName& named : tmpl.names)
    if (named.id == control.id) return std::string(named.name);
  const Control* left = LabelLeftOf(tmpl, control.rect);
  const Control* above = LabelAbove(tmpl, control.rect);
  // A list box looks above first, an edit to the left first; each falls back on the other side.
  const Control* label = control.kind == Kind::ListBox ? (above ? above : left) : (left ? left : above);
  if (label == nullptr) label = GroupAround(tmpl, control.rect);
  std::string name = label != nullptr ? LabelName(label->text) : std::string();
  // A label can still yield nothing, for instance when its text is a lone colon or its first line
  // is blank; the caption then stands in.
  return name.empty() ? std::string(tmpl.caption) : name;
}

}  // namespace toolkit
