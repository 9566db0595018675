/*
 * Builds the acts a test hands to a Driver: Make sets the kind, id and line, and a builder adds
 * just the payload its kind needs, leaving the other fields at their defaults. Nothing is played
 * here; an act takes effect only once a driver's Run gets it.
 */
#include "tests/toolkit_behaviour/driver.h"

#include <utility>

namespace behaviour::user {
namespace {
Act Make(Act::Kind kind, int id = toolkit::kNoId, int line = -1) {
  Act act;
  act.kind = kind;
  act.id = id;
  act.line = line;
  return act;
}
}  // namespace

Act Click(int id) { return Make(Act::Kind::Click, id); }
Act Type(int id, std::string utf8) {
  Act act = Make(Act::Kind::Type, id);
  act.text = std::move(utf8);
  return act;
}
Act Press(Key key) {
  Act act = Make(Act::Kind::Press);
  act.key = key;
  return act;
}
Act PressCtrl(char letter, bool shift) {
  Act act = Make(Act::Kind::PressCtrl);
  // Exactly one character, so the drivers can read text[0].
  act.text = std::string(1, letter);
  act.shift = shift;
  return act;
}
Act Select(int id, int line) { return Make(Act::Kind::Select, id, line); }
Act DoubleClick(int id, int line) { return Make(Act::Kind::DoubleClick, id, line); }
Act Close() { return Make(Act::Kind::Close); }
Act Focus(int id) { return Make(Act::Kind::Focus, id); }
// The button's number travels in id, where the drivers look for it; it names no control of the
// dialog.
Act Answer(int button) { return Make(Act::Kind::Answer, button); }
Act Inspect(std::function<void(toolkit::Dialog&)> look) {
  Act act = Make(Act::Kind::Inspect);
  act.inspect = std::move(look);
  return act;
}

Act Drop(std::vector<std::string> files) {
  Act act = Make(Act::Kind::Drop);
  act.files = std::move(files);
  return act;
}

}  // namespace behaviour::user
