// The behaviour suite's user on the headless back end: the scripted user.
#include <gtest/gtest.h>

#include <utility>

#include "common/windows_1252.h"
#include "tests/toolkit_behaviour/driver.h"
#include "toolkit/headless/headless.h"

namespace behaviour {
namespace {

namespace headless = toolkit::headless;

// No default case, so a compiler can warn when a new key is left out; the return after the switch
// serves values outside the enumeration.
headless::Key KeyOf(Key key) {
  switch (key) {
    case Key::Enter: return headless::Key::Enter;
    case Key::Escape: return headless::Key::Escape;
    case Key::Tab: return headless::Key::Tab;
    case Key::ShiftTab: return headless::Key::ShiftTab;
    case Key::Up: return headless::Key::Up;
    case Key::Down: return headless::Key::Down;
  }
  return headless::Key::Enter;
}

// Translates the shared acts into the back end's own script before the dialog opens;
// DialogBoxParam then plays it. Boxes are copied once the dialog has closed, so a look taken
// during a Run does not yet find that run's boxes in boxes().
class HeadlessDriver : public Driver {
 public:
  HeadlessDriver() { toolkit::SetBackend(&backend_); }
  // The body runs before backend_ is destroyed, so the toolkit lets go of the pointer while it is
  // still valid.
  ~HeadlessDriver() override {
    toolkit::SetBackend(nullptr);
    EXPECT_EQ(backend_.steps_left(), 0u) << "acts were never played";
  }

  int Run(std::string_view name, toolkit::DialogProc proc, std::vector<Act> acts,
          std::intptr_t param) override {
    const toolkit::Template* tmpl = toolkit::FindTemplate(name);
    headless::Script script;
    for (Act& act : acts) script.push_back(StepOf(tmpl, std::move(act)));
    backend_.SetScript(std::move(script));
    // Boxes from an earlier run may already be listed: with 2 before and 3 after, only index 2 is
    // copied.
    const std::size_t shown = backend_.messages().size();
    const int result = toolkit::DialogBoxParam(name, nullptr, proc, param);
    for (std::size_t i = shown; i < backend_.messages().size(); ++i) {
      const headless::ShownMessage& m = backend_.messages()[i];
      // The script answers a box before anything else can act.
      boxes_.push_back({m.text, m.caption, m.owner, true});
    }
    return result;
  }

  const std::vector<Box>& boxes() const override { return boxes_; }

  Placement Where(toolkit::Dialog& dialog) const override {
    // The cast throws std::bad_cast for another back end's dialog. Window and client are the same
    // rectangle here.
    const toolkit::Rect& placed = dynamic_cast<headless::HeadlessDialog&>(dialog).placed();
    return {placed, placed, headless::kScreen};
  }

 private:
  // What is typed comes as characters; the edit keeps them as bytes of its kind.
  static std::string Typed(const toolkit::Template* tmpl, int id, const std::string& utf8) {
    const toolkit::Control* control = tmpl ? toolkit::FindControl(*tmpl, id) : nullptr;
    if (control != nullptr && toolkit::TextKindOf(*control) == toolkit::TextKind::FileName)
      return utf8;  // file names are UTF-8 inside the program
    // Byte counts can change: é is C3 A9 in UTF-8 but E9 in Windows-1252. An id the template lacks
    // ends up here too.
    return common::Utf8ToWindows1252(utf8);
  }

  static headless::Step StepOf(const toolkit::Template* tmpl, Act act) {
    namespace u = headless::user;
    switch (act.kind) {
      case Act::Kind::Click: return u::Click(act.id);
      case Act::Kind::Type: return u::Type(act.id, Typed(tmpl, act.id, act.text));
      case Act::Kind::Press: return u::Press(KeyOf(act.key));
      case Act::Kind::PressCtrl: return u::PressCtrl(act.text[0], act.shift);
      case Act::Kind::Select: return u::Select(act.id, act.line);
      case Act::Kind::DoubleClick: return u::DoubleClick(act.id, act.line);
      case Act::Kind::Close: return u::Close();
      case Act::Kind::Focus: return u::Focus(act.id);
      case Act::Kind::Answer: return u::Answer(act.id);
      // The scripted drop takes one string, so of several files the first goes in.
      case Act::Kind::Drop: return u::Drop(act.files.empty() ? std::string() : act.files.front());
      case Act::Kind::Inspect:
        // The look moves into the step, so it does not depend on the act's lifetime.
        return u::Inspect(
            [look = std::move(act.inspect)](headless::HeadlessDialog& d) { look(d); });
    }
    return u::Inspect([](headless::HeadlessDialog&) {});
  }

  headless::Backend backend_;
  std::vector<Box> boxes_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() { return std::make_unique<HeadlessDriver>(); }

}  // namespace behaviour
