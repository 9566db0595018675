#include "toolkit/headless/headless.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "common/file.h"
#include "common/scope_exit.h"
#include "toolkit/dialog_core.h"

namespace toolkit::headless {
namespace {

std::string Describe(const Template& tmpl) { return "dialog \"" + std::string(tmpl.name) + "\""; }

std::string StepName(Step::Kind kind) {
  switch (kind) {
    case Step::Kind::Type: return "Type";
    case Step::Kind::Click: return "Click";
    case Step::Kind::Select: return "Select";
    case Step::Kind::DoubleClick: return "DoubleClick";
    case Step::Kind::Press: return "Press";
    case Step::Kind::PressCtrl: return "PressCtrl";
    case Step::Kind::Close: return "Close";
    case Step::Kind::Focus: return "Focus";
    case Step::Kind::Answer: return "Answer";
    case Step::Kind::Choose: return "Choose";
    case Step::Kind::ChooseInexact: return "ChooseInexact";
    case Step::Kind::CancelChooser: return "CancelChooser";
    case Step::Kind::Inspect: return "Inspect";
    case Step::Kind::Drop: return "Drop";
  }
  return "?";
}

}  // namespace

namespace user {
namespace {
Step Make(Step::Kind kind, int id = kNoId, int index = -1, std::string text = {}) {
  Step step;
  step.kind = kind;
  step.id = id;
  step.index = index;
  step.text = std::move(text);
  return step;
}
}  // namespace

Step Type(int id, std::string text) { return Make(Step::Kind::Type, id, -1, std::move(text)); }
Step Click(int id) { return Make(Step::Kind::Click, id); }
Step Select(int id, int index) { return Make(Step::Kind::Select, id, index); }
Step DoubleClick(int id, int index) { return Make(Step::Kind::DoubleClick, id, index); }
Step Press(Key key) {
  Step step = Make(Step::Kind::Press);
  step.key = key;
  return step;
}
Step PressCtrl(char letter, bool shift) {
  return Make(Step::Kind::PressCtrl, kNoId, shift ? 1 : 0, std::string(1, letter));
}
Step Close() { return Make(Step::Kind::Close); }
Step Focus(int id) { return Make(Step::Kind::Focus, id); }
Step Answer(int button) { return Make(Step::Kind::Answer, button); }
Step Choose(std::string path) { return Make(Step::Kind::Choose, kNoId, -1, std::move(path)); }
Step CancelChooser() { return Make(Step::Kind::CancelChooser); }
Step ChooseInexact(std::string shown) {
  return Make(Step::Kind::ChooseInexact, kNoId, -1, std::move(shown));
}
Step Inspect(std::function<void(HeadlessDialog&)> check) {
  Step step = Make(Step::Kind::Inspect);
  step.inspect = std::move(check);
  return step;
}
Step Drop(std::string path) { return Make(Step::Kind::Drop, kNoId, -1, std::move(path)); }
}  // namespace user

// ---- HeadlessDialog ---------------------------------------------------------

HeadlessDialog::HeadlessDialog(Backend& backend, const Template& tmpl, DialogProc proc,
                               std::intptr_t param)
    : DialogCore(tmpl, proc, param), backend_(&backend) {}

HeadlessDialog::HeadlessDialog(Backend& backend, const Template& tmpl, std::intptr_t param)
    : HeadlessDialog(backend, tmpl, [](Dialog&, const Message&) { return false; }, param) {}

// Throws, so in this back end Find and List do not return nullptr, and a wrong id in a script or
// procedure stops the run instead of being ignored.
void HeadlessDialog::NoSuchControl(int id, bool list_wanted) const {
  if (list_wanted)
    throw ScriptError(Describe(Tmpl()) + ": control " + std::to_string(id) + " is not a list box");
  throw ScriptError(Describe(Tmpl()) + " has no control " + std::to_string(id));
}

bool HeadlessDialog::IsEnabled(int id) const { return At(id).enabled; }

void HeadlessDialog::Enable(int id, bool on) {
  At(id).enabled = on;
  // Focus left on a disabled button would make Enter choose it and Click ignore it; without focus
  // Enter goes to the default button.
  if (!on && focus_ == id) focus_ = kNoId;
}

void HeadlessDialog::SetFocus(int id) {
  At(id);
  focus_ = id;
}

void HeadlessDialog::ListReset(int id) { ClearLines(ListAt(id)); }

void HeadlessDialog::ListInsert(int id, int index, std::string_view line) {
  ControlState& list = ListAt(id);
  InsertLine(list, InsertIndex(list, index), line);
}

void HeadlessDialog::ListDelete(int id, int index) { DeleteLine(ListAt(id), index); }

int HeadlessDialog::ListSelection(int id) const { return ListAt(id).selection; }

void HeadlessDialog::ListSelect(int id, int index) {
  ControlState& list = ListAt(id);
  list.selection = ValidLine(list, index);
}

// As the system's list box: the next or previous line, the first when none
// is selected, and no further than the ends.
void HeadlessDialog::ArrowInList(ControlState& list, bool forward) {
  if (!list.enabled || list.lines.empty()) return;
  UserActs(list);
  const int last = static_cast<int>(list.lines.size()) - 1;
  const int now = list.selection < 0 ? 0 : std::clamp(list.selection + (forward ? 1 : -1), 0, last);
  UserSelected(list, now, false);
}

const std::vector<std::string>& HeadlessDialog::Lines(int id) const { return ListAt(id).lines; }

// No loop runs behind the script: Receive takes the posted commands as soon
// as the message under way has been handled.
bool HeadlessDialog::SchedulePosted() {
  // Just noted here, as the procedure may still be inside a call; DrainPosted acts on it later.
  posted_due_ = true;
  return true;
}

void HeadlessDialog::Receive(const Message& message) {
  Deliver(message);
  DrainPosted();
}

// The flag is cleared before OnPostedDue, which can set it again through Deliver when more is
// queued. Each turn delivers one message at most, and the loop ends when none asks for another.
void HeadlessDialog::DrainPosted() {
  while (std::exchange(posted_due_, false)) OnPostedDue();
}

// ---- Backend ----------------------------------------------------------------

Backend::Backend(Script script) : script_(std::move(script)) {}

void Backend::SetScript(Script script) {
  script_ = std::move(script);
  next_ = 0;
}

std::optional<HeadlessDialog> Backend::last_closed(std::string_view template_name) const {
  auto it = closed_.find(template_name);
  if (it == closed_.end()) return std::nullopt;
  return it->second;
}

void Backend::SimulateRunningInstance(std::string name) { claimed_.push_back(std::move(name)); }

bool Backend::ClaimSingleInstance(std::string_view name, std::string_view file) {
  if (std::ranges::find(claimed_, name) != claimed_.end()) {
    activations_.emplace_back(name);
    if (!file.empty()) handed_over_.emplace_back(file);
    return false;
  }
  claimed_.emplace_back(name);
  return true;
}

// The position moves on before the step is applied, so a dialog or box opened by it reads the next
// one. The reference points into script_, which SetScript must not replace while the step is in
// use.
const Step& Backend::NextStep(std::string_view waiting_for) {
  if (next_ >= script_.size())
    throw ScriptError("the script ended while " + std::string(waiting_for) + " was open");
  return script_[next_++];
}

// A file can be dropped while a box or chooser is up. It goes to the top dialog, whose Dropped
// queues it if the procedure is inside a call, and the wait for a fitting step goes on. With no
// dialog open the drop is returned like any other step, and the caller rejects it.
const Step& Backend::NextStepAfterDrops(std::string_view waiting_for) {
  while (true) {
    const Step& step = NextStep(waiting_for);
    if (step.kind != Step::Kind::Drop || stack_.empty()) return step;
    stack_.back()->Dropped(step.text);
  }
}

int Backend::RunModal(const Template& tmpl, Dialog* owner, DialogProc proc,
                      std::intptr_t param) {
  HeadlessDialog dialog(*this, tmpl, proc, param);
  std::optional<Rect> owner_place;
  if (const auto* over = dynamic_cast<const HeadlessDialog*>(owner)) owner_place = over->placed();
  dialog.placed_ = PlaceWindow(tmpl.rect, owner_place, kScreen);
  opened_.emplace_back(tmpl.name);
  stack_.push_back(&dialog);
  const common::ScopeExit pop([this] { stack_.pop_back(); });

  dialog.Receive(Message::Init(param));
  if (dialog.focus_ == kNoId) {
    if (const ControlState* first = dialog.OpeningFocus()) dialog.focus_ = first->control->id;
  }
  while (!dialog.ended()) {
    const Step& step = NextStep(Describe(tmpl));
    Apply(*stack_.back(), step);
  }
  closed_.insert_or_assign(std::string(tmpl.name), dialog);
  return dialog.result();
}

void Backend::Click(HeadlessDialog& dialog, int id) {
  ControlState& state = dialog.At(id);
  const Control& control = *state.control;
  if (!state.enabled) return;
  switch (control.kind) {
    case Kind::PushButton:
    case Kind::DefPushButton:
      break;
    case Kind::CheckBox:
      state.checked = !state.checked;
      break;
    case Kind::RadioButton: {
      const std::size_t self = dialog.IndexOf(state);
      const auto [first, end] = dialog.RadioGroup(self);
      for (std::size_t i = first; i < end; ++i) dialog.controls()[i].checked = i == self;
      break;
    }
    default:
      throw ScriptError(Describe(dialog.Tmpl()) + ": control " + std::to_string(id) +
                        " cannot be clicked");
  }
  // Check and focus are in place before the command, so the procedure can read them or move the
  // focus elsewhere.
  dialog.focus_ = id;
  dialog.Receive(Message::Command(id, Notify::Clicked));
}

void Backend::Type(HeadlessDialog& dialog, const Step& step) {
  ControlState& state = dialog.At(step.id);
  if (state.control->kind != Kind::Edit)
    throw ScriptError(Describe(dialog.Tmpl()) + ": control " + std::to_string(step.id) +
                      " is not an edit");
  if (!state.enabled || (state.control->style & style::kReadOnly)) return;
  dialog.focus_ = step.id;
  state.text = HeadlessDialog::WithinLimit(state, step.text);
}

void Backend::SelectLine(HeadlessDialog& dialog, const Step& step) {
  ControlState& list = dialog.ListAt(step.id);
  if (HeadlessDialog::ValidLine(list, step.index) < 0)
    throw ScriptError(Describe(dialog.Tmpl()) + ": list " + std::to_string(step.id) +
                      " has no line " + std::to_string(step.index));
  if (!list.enabled) return;
  dialog.focus_ = step.id;
  HeadlessDialog::UserActs(list);
  dialog.UserSelected(list, step.index, true);
  dialog.DrainPosted();
  if (step.kind == Step::Kind::DoubleClick && (list.control->style & style::kNotify))
    dialog.Receive(Message::Command(step.id, Notify::DblClick));
}

void Backend::PressKey(HeadlessDialog& dialog, Key key) {
  ControlState* focused = dialog.focus_ != kNoId ? &dialog.At(dialog.focus_) : nullptr;
  switch (key) {
    case Key::Enter:
      if (const ControlState* target = dialog.EnterTarget(focused))
        Click(dialog, target->control->id);
      return;
    case Key::Escape:
      dialog.Cancel();
      dialog.DrainPosted();
      return;
    case Key::Tab:
    case Key::ShiftTab:
      dialog.UserTab(focused, key == Key::ShiftTab);
      return;
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right: {
      if (focused == nullptr) return;
      const bool forward = key == Key::Down || key == Key::Right;
      if (focused->control->kind == Kind::ListBox)
        dialog.ArrowInList(*focused, forward);
      else
        dialog.UserArrow(*focused, forward);
      dialog.DrainPosted();
      return;
    }
  }
}

void Backend::Apply(HeadlessDialog& dialog, const Step& step) {
  switch (step.kind) {
    case Step::Kind::Type: return Type(dialog, step);
    case Step::Kind::Click: return Click(dialog, step.id);
    case Step::Kind::Select:
    case Step::Kind::DoubleClick: return SelectLine(dialog, step);
    case Step::Kind::Press: return PressKey(dialog, step.key);
    case Step::Kind::PressCtrl:
      dialog.UserAccelerator(step.text.empty() ? '\0' : step.text[0], step.index == 1);
      dialog.DrainPosted();
      return;
    case Step::Kind::Close:
      dialog.CloseRequested();
      dialog.DrainPosted();
      return;
    case Step::Kind::Focus:
      dialog.SetFocus(step.id);
      return;
    case Step::Kind::Inspect:
      step.inspect(dialog);
      return;
    case Step::Kind::Drop:
      dialog.Dropped(step.text);
      dialog.DrainPosted();
      return;
    case Step::Kind::Answer:
    case Step::Kind::Choose:
    case Step::Kind::ChooseInexact:
    case Step::Kind::CancelChooser:
      throw ScriptError("step " + StepName(step.kind) + " came while " +
                        Describe(dialog.Tmpl()) +
                        " was on top, but neither a message box nor a file chooser was shown");
  }
}

int Backend::ShowMessage(Dialog* owner, std::string_view text, std::string_view caption,
                         Icon icon, Buttons buttons) {
  messages_.push_back({owner ? std::string(owner->Tmpl().name) : std::string(),
                       std::string(text), std::string(caption), icon, buttons});
  const std::string what = "the message box \"" + std::string(text) + "\"";
  const Step& step = NextStepAfterDrops(what);
  if (step.kind != Step::Kind::Answer)
    throw ScriptError("step " + StepName(step.kind) + " came while " + what + " was shown");
  const int button = step.id;
  bool has = false;
  switch (buttons) {
    case Buttons::Ok: has = button == kIdOk; break;
    case Buttons::OkCancel: has = button == kIdOk || button == kIdCancel; break;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: has = button == kIdYes || button == kIdNo; break;
    case Buttons::YesNoCancel: has = button == kIdYes || button == kIdNo || button == kIdCancel; break;
  }
  if (!has)
    throw ScriptError(what + " has no button " + std::to_string(button));
  return button;
}

std::optional<OpenFileResult> Backend::ChooseFile(const OpenFileRequest& request) {
  chooser_requests_.push_back(request);
  const Step& step = NextStepAfterDrops("the file chooser");
  if (step.kind == Step::Kind::CancelChooser) return std::nullopt;
  if (step.kind == Step::Kind::ChooseInexact) {
    const std::size_t name = common::FileNameOf(step.text).size();
    // The second value is where the file name starts: for dir/a.txt it is 9 - 5 = 4. The path is
    // not looked up on disk.
    return OpenFileResult{step.text, step.text.size() - name, false};
  }
  if (step.kind != Step::Kind::Choose)
    throw ScriptError("step " + StepName(step.kind) + " came while the file chooser was shown");
  // The text names the file as the program's paths do (UTF-8 on Windows too).
  const std::filesystem::path path = common::PathFromText(step.text);
  std::error_code error;
  // With the error code a failed lookup counts as no file and ends in the ScriptError below, not
  // in a filesystem exception. A directory is refused too.
  if (!std::filesystem::is_regular_file(path, error))
    throw ScriptError("the file chooser only returns existing files, not " + step.text);
  // Measured on the converted text, since the offset counts bytes of step.text and a path may hold
  // wider characters.
  const std::size_t name = common::TextFromPath(path.filename()).size();
  return OpenFileResult{step.text, step.text.size() - name};
}

}  // namespace toolkit::headless
