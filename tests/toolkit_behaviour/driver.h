// The toolkit's behaviour, written once and run on every back end: a test
// opens a dialog and plays its user through a Driver, which each back end's
// test program implements with what that back end has (headless: the
// scripted user; Qt: real widgets driven by QTest events; Win32: the
// system's windows, driven from a second thread by window messages and the
// real mouse).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"

namespace behaviour {

enum class Key { Enter, Escape, Tab, ShiftTab, Up, Down };

// One act of the user's on the dialog on top (or its message box), or a
// look at that dialog through its handle.
struct Act {
  enum class Kind { Click, Type, Press, PressCtrl, Select, DoubleClick, Close, Focus, Answer,
                    Inspect, Drop };
  Kind kind = Kind::Inspect;
  int id = toolkit::kNoId;
  int line = -1;
  std::string text;  // Type: UTF-8, as typed; PressCtrl: the letter
  bool shift = false;  // PressCtrl: with Shift held too
  std::vector<std::string> files;  // Drop: the paths, UTF-8
  Key key = Key::Enter;
  std::function<void(toolkit::Dialog&)> inspect;
};

namespace user {
Act Click(int id);                     // a button, check box or radio button, with the mouse
Act Type(int id, std::string utf8);    // replaces an edit's text by typing
Act Press(Key key);                    // to the control with the focus
Act PressCtrl(char letter, bool shift = false);  // Ctrl (and Shift) with a letter key, to the
                                                 // control with the focus
Act Select(int id, int line);          // a click on a list's line
Act DoubleClick(int id, int line);
Act Close();                           // the window system's close request
Act Focus(int id);                     // moves the focus there
Act Answer(int button = toolkit::kIdOk);  // the message box showing
Act Inspect(std::function<void(toolkit::Dialog&)> look);
Act Drop(std::vector<std::string> files);  // files dragged from the desktop onto the dialog
}  // namespace user

// A message box as the user saw it.
struct Box {
  std::string text;     // as the toolkit got it (TextKind::FileName)
  std::string caption;
  std::string owner;    // the template name of the dialog it showed over; empty: none
  bool modal = false;   // the owner took no input while it showed
};

// Where a dialog stands on the screen, in pixels.
struct Placement {
  toolkit::Rect window;  // the whole window, its frame included
  toolkit::Rect client;  // its client area, where the positions of owned dialogs count from
  toolkit::Rect screen;  // the work area of its screen
};

class Driver {
 public:
  virtual ~Driver() = default;
  // Opens the template with the procedure and plays the acts, in order, as
  // the user; returns what the opener got. An act that cannot be played,
  // or a dialog still open when the acts ran out, fails the test.
  virtual int Run(std::string_view template_name, toolkit::DialogProc proc,
                  std::vector<Act> acts, std::intptr_t param) = 0;
  // Every message box answered so far, in order.
  virtual const std::vector<Box>& boxes() const = 0;
  // Where the dialog stands; in a look at it.
  virtual Placement Where(toolkit::Dialog& dialog) const = 0;
};

// A fresh driver with its back end installed, until it goes; defined by
// each back end's test program.
std::unique_ptr<Driver> MakeDriver();

}  // namespace behaviour
