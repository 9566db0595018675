// What every back end's dialogs do for their procedures and their users,
// the same on each: compiled once per back end with its driver.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/probe_dialog.h"
#include "tests/toolkit_behaviour/enter_cases.h"
#include "tests/toolkit_behaviour/driver.h"

namespace {

using behaviour::Act;
using behaviour::Key;
using toolkit::Kind;
using toolkit::Message;
using toolkit::Notify;
namespace user = behaviour::user;
namespace st = toolkit::style;

// A test hands the driver a list of user actions, runs a dialog to its end and then judges what
// the probe procedure recorded. That record is global and outlives the dialog, so SetUp empties it
// before each test.
class Behaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    probe::Record() = {};
    // Commands 1 and 2 end a probe dialog with their id as its result. A test that needs the
    // window to survive one of them sets another list before it calls Run.
    probe::Record().end_on = {1, 2};
    driver = behaviour::MakeDriver();
  }
  void TearDown() override { driver.reset(); }

  // Returns the dialog's result, and so only once the dialog has ended: the actions must lead to a
  // command in end_on or to EndWith, unless the procedure calls End by itself.
  int Run(std::string_view name, std::vector<Act> acts,
          toolkit::DialogProc proc = probe::PROBEDLGPROC, std::intptr_t param = 0) {
    return driver->Run(name, proc, std::move(acts), param);
  }
  // Leaves out the opening message and drops, and keeps the order of arrival. Called from within
  // an Inspect step it shows the commands up to that moment.
  static std::vector<std::pair<int, Notify>> Commands() {
    std::vector<std::pair<int, Notify>> out;
    for (const Message& m : probe::Record().messages)
      if (m.type == Message::Type::Command) out.emplace_back(m.id, m.code);
    return out;
  }
  static std::vector<int> CommandIds() {
    std::vector<int> ids;
    for (const auto& [id, code] : Commands()) ids.push_back(id);
    return ids;
  }

  std::unique_ptr<behaviour::Driver> driver;
};

// Ends the dialog without any command, so the expected lists hold nothing but what the test itself
// caused, and it works with an empty end_on too.
Act EndWith(int result) {
  return user::Inspect([result](toolkit::Dialog& d) { d.End(result); });
}

// ---- Opening and ending -----------------------------------------------------------

TEST_F(Behaviour, TheOpeningMessageCarriesTheParameterAndTheResultReturnsToTheOpener) {
  // The odd capitals are on purpose: templates are found whatever the case of the name, here and
  // in the FindTemplate call below.
  EXPECT_EQ(Run("pRoBe", {user::Click(1)}, probe::PROBEDLGPROC, 4711), 1);
  const auto& messages = probe::Record().messages;
  // The opening message and the click, nothing else. It is an ASSERT because the next lines index
  // the list.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].type, Message::Type::Init);
  EXPECT_EQ(messages[0].param, 4711);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, Notify>>{{1, Notify::Clicked}}));
  EXPECT_EQ(toolkit::FindTemplate("pRoBe"), &probe::kProbe);
  EXPECT_EQ(toolkit::FindTemplate("nothing"), nullptr);
  // Called without the driver, as no window opens for a user to act on: an unknown template gives
  // -1 at once.
  EXPECT_EQ(toolkit::DialogBoxParam("nothing", nullptr, probe::PROBEDLGPROC), -1);
}

// Does not pass its messages on to the probe procedure, so nothing is recorded and end_on plays no
// part; the result 5 can come from this End alone.
bool EndingAtOnceProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Init) dialog.End(5);
  return true;
}

// There are no actions on purpose. A dialog that entered its loop in spite of the early End would
// have nobody to close it.
TEST_F(Behaviour, ADialogEndedWhileItOpensReturnsAtOnce) {
  EXPECT_EQ(Run("probe", {}, EndingAtOnceProc), 5);
}

// ---- Buttons and edits --------------------------------------------------------------

std::string typed_at_press;
// Both texts are copied out while the command is handled, because the controls can no longer be
// asked once Run has returned. They are globals since the procedure is a plain function; the test
// clears the first before it starts.
std::string fixed_at_press;
bool ReadingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == probe::kPress) {
    typed_at_press = dialog.Text(probe::kEdit);
    fixed_at_press = dialog.Text(probe::kReadOnly);
  }
  // Handing the message on is what records it and ends the dialog on 1 or 2; the other procedures
  // here that wrap the probe's rely on the same.
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(Behaviour, ClicksAndTypingReachTheProcedureAndTheTypedTextReadsBack) {
  typed_at_press.clear();
  EXPECT_EQ(Run("probe",
                {user::Type(probe::kEdit, "00000000300"), user::Inspect([](toolkit::Dialog& d) {
                   EXPECT_EQ(d.Text(probe::kEdit), "00000000300");
                   // The second argument caps the length: of the eleven characters typed, the
                   // first seven come back, all of them zeros.
                   EXPECT_EQ(d.Text(probe::kEdit, 7), "0000000");
                   EXPECT_EQ(d.Focus(), probe::kEdit);
                 }),
                 user::Type(probe::kEdit, "12 abc"), user::Type(probe::kReadOnly, "typed"),
                 user::Click(probe::kPress), user::Click(1)},
                ReadingProc),
            1);
  // Typing replaces what was there, so nothing is left of the eleven digits. The read-only edit
  // still says "fixed" although the user typed into it.
  EXPECT_EQ(typed_at_press, "12 abc");
  EXPECT_EQ(fixed_at_press, "fixed");
  // Typing sends the procedure no command; only the two clicks do.
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kPress, 1}));
}

// Each way in is tried on a disabled control: a click, Enter for the default button, and typing.
// Focus goes to the list first so that Enter falls to the default button rather than to a focused
// push button.
TEST_F(Behaviour, DisabledControlsTakeNoInput) {
  Run("probe", {user::Inspect([](toolkit::Dialog& d) {
                  d.Enable(probe::kPress, false);
                  d.Enable(1, false);
                  d.Enable(probe::kEdit, false);
                  EXPECT_FALSE(d.IsEnabled(probe::kPress));
                  EXPECT_TRUE(d.IsEnabled(2));
                }),
                user::Click(probe::kPress), user::Focus(probe::kList),
                user::Press(Key::Enter),  // the default button is disabled
                user::Type(probe::kEdit, "x"), user::Inspect([](toolkit::Dialog& d) {
                  EXPECT_EQ(d.Text(probe::kEdit), "");
                  // Turned on again from the procedure's side, to show that the button then works
                  // as before.
                  d.Enable(probe::kPress, true);
                }),
                user::Click(probe::kPress), user::Click(2)});
  // kPress was clicked twice but is listed once, as the first click met a disabled button. A 1 in
  // the list would mean that Enter got through.
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kPress, 2}));
}

TEST_F(Behaviour, RadioButtonsListedTogetherAreExclusiveAndButtonsChangeBeforeTheirCommand) {
  Run("probe",
      {user::Click(probe::kRadioOne), user::Click(probe::kRadioTwo), user::Click(probe::kRadioTwo),
       user::Click(probe::kRadioThree), user::Inspect([](toolkit::Dialog& d) {
         EXPECT_FALSE(d.IsChecked(probe::kRadioOne));
         EXPECT_FALSE(d.IsChecked(probe::kRadioTwo));
         EXPECT_TRUE(d.IsChecked(probe::kRadioThree));
         // A procedure's check touches that button alone, as in the old manager.
         d.Check(probe::kRadioOne, true);
         EXPECT_TRUE(d.IsChecked(probe::kRadioThree));
         // Unlike Check, this clears the whole range from the first id to the second and leaves
         // only the third one checked, so the two buttons checked at this point become one.
         d.CheckRadio(probe::kRadioOne, probe::kRadioThree, probe::kRadioTwo);
         EXPECT_FALSE(d.IsChecked(probe::kRadioOne));
         EXPECT_TRUE(d.IsChecked(probe::kRadioTwo));
         EXPECT_FALSE(d.IsChecked(probe::kRadioThree));
       }),
       user::Click(probe::kTick), user::Click(probe::kTick), user::Click(2)});
  // Whether kRadioTwo was checked at each radio command: no after One, yes after Two, still yes
  // after the second click on Two, which is reported as well, and no after Three. There are four
  // entries for four clicks, so Check and CheckRadio send no command.
  EXPECT_EQ(probe::Record().radio_two_at_command, (std::vector<bool>{false, true, true, false}));
  // The box has its new state by the time its command arrives: the first click shows it checked,
  // the second cleared.
  EXPECT_EQ(probe::Record().tick_state_at_command, (std::vector<bool>{true, false}));
}

// ---- Keys and the focus -------------------------------------------------------------

class EnterKey : public Behaviour, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, PressesTheFocusedPushButtonElseTheDefaultButtonElseNothing) {
  const EnterCase& c = GetParam();
  // Enter may press button 1 or 2 here. With nothing in end_on the dialog stays open for the
  // second Enter, and EndWith closes it.
  probe::Record().end_on = {};
  Run(c.tmpl, {user::Focus(c.focus),
               user::Inspect([&c](toolkit::Dialog& d) { EXPECT_EQ(d.Focus(), c.focus); }),
               user::Press(Key::Enter), user::Press(Key::Enter), EndWith(0)});
  // Enter is pressed twice, so a case that lists {1} expects {1, 1} and an empty list stays empty.
  // This catches a first press that moves the focus or changes what the second one does.
  std::vector<int> twice = c.commands;
  twice.insert(twice.end(), c.commands.begin(), c.commands.end());
  EXPECT_EQ(CommandIds(), twice);
}

// The suffix of each test's name is taken from `what`, so these texts must differ from one another
// and hold only letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterKey,
    ::testing::ValuesIn(kEnterCases),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Behaviour, EscapeAndTheCloseRequestAreCommandTwoAndAnIgnoringProcedureKeepsTheWindow) {
  probe::Record().end_on = {1};
  EXPECT_EQ(Run("probe", {user::Press(Key::Escape), user::Close(),
                          user::Inspect([](toolkit::Dialog&) {
                            EXPECT_EQ(CommandIds(), (std::vector<int>{2, 2}));
                          }),
                          user::Click(1)}),
            1);
  // The close request says so, for a window that leaves on it but not on Escape.
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, Notify>>{
                            {2, Notify::Clicked}, {2, Notify::Close}, {1, Notify::Clicked}}));
}

// A window that takes dropped files, as the main window does.
constexpr std::array kDropsControls{
    toolkit::Control{1, Kind::PushButton, "Exit", {60, 30, 40, 14}, st::kTabStop},
};
// kAcceptFiles in the frame is what lets this window take dropped files. The registry hands out a
// pointer to the registered object itself, so a template has to live as long as the program.
const toolkit::Template kDrops{"DROPS", "Drops", {20, 20, 110, 50}, "MS Sans Serif", 8,
                               toolkit::frame::kCaption | toolkit::frame::kModalFrame |
                                   toolkit::frame::kAcceptFiles,
                               "", kDropsControls};
// Registers before main runs. It has to stand below kDrops, since such objects in one file are
// initialized from top to bottom.
const bool drops_registered = toolkit::RegisterTemplate(kDrops);

// A message whose `exact` flag is not set gets a prefix, so comparing the list with plain paths
// checks the flag along with the text.
std::vector<std::string> DroppedPaths() {
  std::vector<std::string> paths;
  for (const Message& m : probe::Record().messages)
    if (m.type == Message::Type::Drop) paths.push_back(m.exact ? m.text : "inexact " + m.text);
  return paths;
}

TEST_F(Behaviour, ADroppedFileReachesOnlyAWindowThatTakesFilesAndOfSeveralTheFirst) {
#ifdef _WIN32
  // A full path in the platform's own form.
  const std::string root = "C:\\Spiele\\";
#else
  const std::string root = "/spiele/";
#endif
  // The first name has accents in UTF-8 and a space, to show that both come through a drop
  // unchanged.
  const std::string one = root + "G\xc3\xa9n\xc3\xa9ral 1.sav", two = root + "ZWEI.SAV";
  // The second drop carries two files, ZWEI.SAV first, and only that one is reported.
  EXPECT_EQ(Run("drops", {user::Drop({one}), user::Drop({two, one}), user::Click(1)}), 1);
  EXPECT_EQ(DroppedPaths(), (std::vector<std::string>{one, two}));
  // Without this the drops of the first run would count for the second. The assignment empties
  // end_on too, so it has to be filled again.
  probe::Record() = {};
  probe::Record().end_on = {1};
  EXPECT_EQ(Run("bare", {user::Drop({one}), user::Click(1)}), 1);
  EXPECT_EQ(DroppedPaths(), std::vector<std::string>{});
  // The click still arrives after the refused drop, so the window went on working and merely
  // ignored the file.
  EXPECT_EQ(CommandIds(), std::vector<int>{1});
}

// An ordinary push button stands ahead of the default one, so the first tab stop and the default
// button are different controls.
constexpr std::array kButtonsControls{
    toolkit::Control{probe::kPress, Kind::PushButton, "Press", {10, 30, 40, 14}, st::kTabStop},
    toolkit::Control{1, Kind::DefPushButton, "OK", {60, 30, 40, 14}, st::kTabStop},
};
const toolkit::Template kButtons{"BUTTONS", "Buttons", {20, 20, 110, 50}, "MS Sans Serif", 8,
                                 toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                                 kButtonsControls};
// As in the main window: the group box comes after the radio buttons it frames.
constexpr std::array kFramedControls{
    toolkit::Control{probe::kRadioOne, Kind::RadioButton, "One", {10, 12, 40, 10}, 0},
    toolkit::Control{probe::kRadioTwo, Kind::RadioButton, "Two", {10, 24, 40, 10}, 0},
    toolkit::Control{probe::kGroup, Kind::GroupBox, "Show", {5, 2, 52, 36}, 0},
    toolkit::Control{2, Kind::PushButton, "Cancel", {60, 10, 40, 14}, st::kTabStop},
};
// Has no default button, and Cancel is its only tab stop.
const toolkit::Template kFramed{"FRAMED", "Framed", {20, 20, 110, 44}, "MS Sans Serif", 8,
                                toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                                kFramedControls};
// Starts with a radio button that is no tab stop, then an ordinary push button, then the default
// button: the focus has to pass over the first two.
constexpr std::array kLateControls{
    toolkit::Control{probe::kRadioOne, Kind::RadioButton, "One", {10, 34, 40, 10}, 0},
    toolkit::Control{probe::kPress, Kind::PushButton, "Press", {10, 10, 40, 14}, st::kTabStop},
    toolkit::Control{1, Kind::DefPushButton, "OK", {60, 10, 40, 14}, st::kTabStop},
};
const toolkit::Template kLate{"LATE", "Late", {20, 20, 110, 50}, "MS Sans Serif", 8,
                              toolkit::frame::kCaption | toolkit::frame::kModalFrame, "",
                              kLateControls};
const bool registered = toolkit::RegisterTemplate(kButtons) && toolkit::RegisterTemplate(kFramed) &&
                        toolkit::RegisterTemplate(kLate);

// Sets the focus during the opening message; the back end's own choice of a first control must not
// undo it afterwards.
bool FocusingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Init) dialog.SetFocus(probe::kTick);
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(Behaviour, TheFocusStartsOnTheFirstTabStopOrTheDefaultButtonRatherThanAnotherButton) {
  struct Case {
    std::string_view tmpl;
    toolkit::DialogProc proc;
    int focus;
  };
  // In "probe" the first tab stop is an edit and gets the focus. In "buttons" and "late" it is an
  // ordinary push button, so the default button 1 is preferred. "framed" has no default button, so
  // its one tab stop, 2, is taken. In the last case the procedure's own choice wins.
  for (const Case& c : {Case{"probe", probe::PROBEDLGPROC, probe::kEdit},
                        Case{"buttons", probe::PROBEDLGPROC, 1},
                        Case{"framed", probe::PROBEDLGPROC, 2},
                        Case{"late", probe::PROBEDLGPROC, 1},
                        Case{"probe", FocusingProc, probe::kTick}}) {
    SCOPED_TRACE(std::string(c.tmpl));
    // Starts as no control, so a reading that never took place fails the comparison below.
    int focus = toolkit::kNoId;
    Run(c.tmpl, {user::Inspect([&focus](toolkit::Dialog& d) { focus = d.Focus(); }), EndWith(0)},
        c.proc);
    EXPECT_EQ(focus, c.focus);
  }
}

TEST_F(Behaviour, TabGoesRoundTheTabStopsInTemplateOrder) {
  std::vector<int> focus;
  std::vector<Act> acts{
      user::Inspect([&focus](toolkit::Dialog& d) { focus.push_back(d.Focus()); })};
  // Six presses give seven readings with the one taken at the opening. There are six tab stops, so
  // the last Tab comes back to the edit.
  for (int i = 0; i < 6; ++i) {
    acts.push_back(user::Press(Key::Tab));
    acts.push_back(user::Inspect([&focus](toolkit::Dialog& d) { focus.push_back(d.Focus()); }));
  }
  acts.push_back(EndWith(0));
  Run("probe", std::move(acts));
  EXPECT_EQ(focus, (std::vector<int>{probe::kEdit, probe::kList, probe::kTick, probe::kPress, 1, 2,
                                     probe::kEdit}));
}

// A run of radio buttons that is one stop, and keys that press buttons.
constexpr std::array kKeysControls{
    toolkit::Control{probe::kEdit, Kind::Edit, "", {10, 10, 60, 12}, st::kBorder | st::kTabStop},
    toolkit::Control{probe::kRadioOne, Kind::RadioButton, "One", {80, 10, 40, 10}, st::kTabStop},
    toolkit::Control{probe::kRadioTwo, Kind::RadioButton, "Two", {80, 22, 40, 10}, 0},
    toolkit::Control{probe::kRadioThree, Kind::RadioButton, "Three", {80, 34, 40, 10}, 0},
    toolkit::Control{probe::kPress, Kind::PushButton, "Press", {10, 50, 40, 14}, st::kTabStop},
    toolkit::Control{1, Kind::DefPushButton, "OK", {60, 50, 40, 14}, st::kTabStop},
};
// 900 and 901 are commands of the window's own: no control has them.
constexpr std::array kKeysAccelerators{
    toolkit::Accelerator{'P', probe::kPress}, toolkit::Accelerator{'K', 1},
    toolkit::Accelerator{'Z', 900}, toolkit::Accelerator{'Z', 901, true}};
// Font, point size and frame are not named here, so they keep the defaults of Template.
const toolkit::Template kKeys{.name = "KEYS",
                              .caption = "Keys",
                              .rect = {20, 20, 130, 70},
                              .window_name = "",
                              .controls = kKeysControls,
                              .accelerators = kKeysAccelerators};
const bool keys_registered = toolkit::RegisterTemplate(kKeys);

// Builds a step rather than checking at once: the comparison runs when the dialog reaches that
// place in the list.
Act FocusIs(int id) {
  return user::Inspect([id](toolkit::Dialog& d) { EXPECT_EQ(d.Focus(), id); });
}
Act CheckedIs(int id) {
  // Looks at all three buttons, so a second one left checked fails as surely as the wrong one.
  return user::Inspect([id](toolkit::Dialog& d) {
    for (int radio : {probe::kRadioOne, probe::kRadioTwo, probe::kRadioThree})
      EXPECT_EQ(d.IsChecked(radio), radio == id) << radio;
  });
}

TEST_F(Behaviour, TabEntersARunOfRadioButtonsAtItsCheckedOneAndArrowsCheckTheirWayRoundIt) {
  // Tab enters at Two because it is checked, although One has the tab stop. Down goes to Three and
  // then wraps to One, and Up wraps back to Three. With One disabled, Down from Three skips it and
  // lands on Two. Tab then leaves the whole run for Press, Shift+Tab returns to Two, and two more
  // go to the edit and round to button 1.
  Run("keys",
      {user::Inspect([](toolkit::Dialog& d) { d.Check(probe::kRadioTwo, true); }),
       FocusIs(probe::kEdit), user::Press(Key::Tab), FocusIs(probe::kRadioTwo),
       CheckedIs(probe::kRadioTwo), user::Press(Key::Down), FocusIs(probe::kRadioThree),
       CheckedIs(probe::kRadioThree), user::Press(Key::Down), FocusIs(probe::kRadioOne),
       CheckedIs(probe::kRadioOne), user::Press(Key::Up), FocusIs(probe::kRadioThree),
       user::Inspect([](toolkit::Dialog& d) { d.Enable(probe::kRadioOne, false); }),
       user::Press(Key::Down), FocusIs(probe::kRadioTwo), CheckedIs(probe::kRadioTwo),
       user::Press(Key::Tab), FocusIs(probe::kPress), user::Press(Key::ShiftTab),
       FocusIs(probe::kRadioTwo), user::Press(Key::ShiftTab), FocusIs(probe::kEdit),
       user::Press(Key::ShiftTab), FocusIs(1), EndWith(0)});
  // One command for each of the four arrow presses, in the order of the buttons they reached.
  // Entering the run with Tab or Shift+Tab sends none, nor does the Check at the start.
  EXPECT_EQ(Commands(),
            (std::vector<std::pair<int, Notify>>{{probe::kRadioThree, Notify::Clicked},
                                                  {probe::kRadioOne, Notify::Clicked},
                                                  {probe::kRadioThree, Notify::Clicked},
                                                  {probe::kRadioTwo, Notify::Clicked}}));
}

TEST_F(Behaviour, ACtrlKeyOfTheTemplatePressesItsButtonUnlessTheButtonIsDisabled) {
  // Ctrl+P presses the button but leaves the focus in the edit. The second Ctrl+P meets a disabled
  // button, Ctrl+Q belongs to no button, and Ctrl+K presses 1, which ends the dialog.
  EXPECT_EQ(Run("keys", {user::PressCtrl('P'), FocusIs(probe::kEdit),
                         user::Inspect([](toolkit::Dialog& d) { d.Enable(probe::kPress, false); }),
                         user::PressCtrl('P'), user::PressCtrl('Q'), user::PressCtrl('K')}),
            1);
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kPress, 1}));
}

TEST_F(Behaviour, CtrlWithShiftIsAKeyOfItsOwnAndAKeyMaySendACommandOfTheWindowsOwn) {
  EXPECT_EQ(Run("keys", {user::PressCtrl('Z'), user::PressCtrl('Z', true),
                         user::PressCtrl('P', true), FocusIs(probe::kEdit), user::PressCtrl('K')}),
            1);
  EXPECT_EQ(CommandIds(), (std::vector<int>{900, 901, 1}));
}

// ---- List boxes -----------------------------------------------------------------------

Act Lines(int selected) {
  return user::Inspect([selected](toolkit::Dialog& d) {
    for (const char* line : {"alpha", "beta", "gamma"}) d.ListAdd(probe::kList, line);
    d.ListSelect(probe::kList, selected);  // programmatic: no notification
  });
}

TEST_F(Behaviour, EveryClickOnALineNotifiesAndOnlyTheUsersChanges) {
  Run("probe", {Lines(1), user::Inspect([](toolkit::Dialog& d) {
                  EXPECT_EQ(d.ListSelection(probe::kList), 1);
                  EXPECT_TRUE(Commands().empty());
                }),
                user::Select(probe::kList, 0),
                user::Select(probe::kList, 0),  // the same line: reported again
                user::DoubleClick(probe::kList, 2), user::Inspect([](toolkit::Dialog& d) {
                  EXPECT_EQ(d.ListSelection(probe::kList), 2);
                }),
                user::Click(2)});
  // A double click is its first click, then the double click.
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, Notify>>{{probe::kList, Notify::SelChange},
                                                             {probe::kList, Notify::SelChange},
                                                             {probe::kList, Notify::SelChange},
                                                             {probe::kList, Notify::DblClick},
                                                             {2, Notify::Clicked}}));
}

TEST_F(Behaviour, InsertingAndDeletingLinesKeepsTheSelectionOnItsLine) {
  Run("probe", {user::Inspect([](toolkit::Dialog& d) {
                  for (const char* line : {"a", "b", "c"}) d.ListAdd(probe::kList, line);
                  d.ListSelect(probe::kList, 1);
                  // Deleting the selected line leaves nothing selected; the selection does not
                  // pass to a neighbour. The list is now a, c.
                  d.ListDelete(probe::kList, 1);
                  EXPECT_EQ(d.ListSelection(probe::kList), -1);
                  d.ListInsert(probe::kList, 1, "B");
                  d.ListSelect(probe::kList, 2);
                  // The selection is on c at index 2. A line put in above it moves c to 3, and the
                  // selection goes with it.
                  d.ListInsert(probe::kList, 0, "first");
                  EXPECT_EQ(d.ListSelection(probe::kList), 3);
                  // An index past the end appends: first, a, B, c, last.
                  d.ListInsert(probe::kList, 99, "last");
                  // Takes away a, which stands above the selected c, so the selection drops from 3
                  // to 2 and is still on c.
                  d.ListDelete(probe::kList, 1);
                  EXPECT_EQ(d.ListSelection(probe::kList), 2);
                  d.ListDelete(probe::kList, 7);  // no such line
                  EXPECT_EQ(d.ListCount(probe::kList), 4);
                  const std::vector<std::string> want{"first", "B", "c", "last"};
                  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.ListLine(probe::kList, i), want[i]);
                  // Reading one past the last line gives an empty text, not an error.
                  EXPECT_EQ(d.ListLine(probe::kList, 4), "");
                  // Selecting a line that does not exist clears the selection instead of leaving
                  // the old one.
                  d.ListSelect(probe::kList, 9);
                  EXPECT_EQ(d.ListSelection(probe::kList), -1);
                  d.ListReset(probe::kList);
                  EXPECT_EQ(d.ListCount(probe::kList), 0);
                  EXPECT_EQ(d.ListSelection(probe::kList), -1);
                }),
                user::Click(2)});
  // None of the procedure's own changes to the list was notified; the click on 2 is the only
  // command.
  EXPECT_EQ(CommandIds(), (std::vector<int>{2}));
}

// As the main window does when the unit shown holds a bad value.
bool RefusingProc(toolkit::Dialog& dialog, const Message& message) {
  // Puts the selection back while the change is still being reported. As ListSelect sends no
  // notification, this does not call the procedure again.
  if (message.type == Message::Type::Command && message.id == probe::kList &&
      message.code == Notify::SelChange)
    dialog.ListSelect(probe::kList, 0);
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(Behaviour, AProcedureCanPutTheSelectionBackAndTheSameClickAgainIsReportedAgain) {
  Run("probe", {Lines(0), user::Select(probe::kList, 2), user::Inspect([](toolkit::Dialog& d) {
                  EXPECT_EQ(d.ListSelection(probe::kList), 0);
                }),
                user::Select(probe::kList, 2), user::Click(2)},
      RefusingProc);
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kList, probe::kList, 2}));
}

// The same with a message box, as the main window says why.
bool ComplainingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == probe::kList &&
      message.code == Notify::SelChange) {
    // The box runs its own event loop inside the handling of the click, so the refused line stays
    // selected until the user answers; only then does the next line put the selection back.
    toolkit::MessageBox(&dialog, "Illegal Value!", "Error", toolkit::Icon::Exclamation);
    dialog.ListSelect(probe::kList, 1);
  }
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(Behaviour, ALineRefusedWithAMessageBoxComplainsOnce) {
  // The answer follows the selection directly, because the box opens while that click is still
  // being handled and the steps after it need the dialog free again.
  Run("probe",
      {Lines(1), user::Select(probe::kList, 2), user::Answer(),
       user::Inspect([](toolkit::Dialog& d) { EXPECT_EQ(d.ListSelection(probe::kList), 1); }),
       user::Click(2)},
      ComplainingProc);
  EXPECT_EQ(driver->boxes().size(), 1u);
  EXPECT_EQ(CommandIds(), (std::vector<int>{probe::kList, 2}));
}

// ---- Text -------------------------------------------------------------------------------

TEST_F(Behaviour, TextComesBackAsSetAndTypedTextInTheControlsKind) {
  Run("probe", {user::Inspect([](toolkit::Dialog& d) {
                  // This control holds Windows-1252, one byte a character: E9 is an accented e, B4
                  // an acute accent and 80 the euro sign.
                  d.SetText(probe::kEdit, "Caf\xE9 \xB4\x80");
                  EXPECT_EQ(d.Text(probe::kEdit), "Caf\xE9 \xB4\x80");
                  d.SetText(probe::kPath, "/tmp/x\xE9y");  // not UTF-8: shown as best it can be
                  EXPECT_EQ(d.Text(probe::kPath), "/tmp/x\xE9y");
                  d.SetText(probe::kGroup, "\xC4rger");
                  EXPECT_EQ(d.Text(probe::kGroup), "\xC4rger");
                  std::string every_byte;
                  // Includes the five bytes that Windows-1252 leaves undefined (81, 8D, 8F, 90,
                  // 9D), which must come back unchanged as well. The counter is an int, as a char
                  // could not reach 256 to end the loop.
                  for (int b = 1; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
                  d.ListAdd(probe::kList, every_byte);
                  EXPECT_EQ(d.ListLine(probe::kList, 0), every_byte);
                  EXPECT_EQ(d.Caption(), "Probe");
                  // Here the accented e is the two UTF-8 bytes C3 A9, where the edit above has the
                  // single byte E9.
                  d.SetCaption("G\xC3\xA9n\xC3\xA9ral.SAV - Allies");
                  EXPECT_EQ(d.Caption(), "G\xC3\xA9n\xC3\xA9ral.SAV - Allies");
                }),
                // No omega in Windows-1252.
                user::Type(probe::kEdit, "Caf\xC3\xA9 \xC2\xB4\xCE\xA9!"),
                user::Type(probe::kPath, "/tmp/\xC3\x89t\xC3\xA9.eqp"),
                user::Inspect([](toolkit::Dialog& d) {
                  // Typed characters are turned into the control's encoding on reading: the
                  // accented e comes back as E9, the acute accent as B4, and the omega, which has
                  // no byte there, as a question mark.
                  EXPECT_EQ(d.Text(probe::kEdit), "Caf\xE9 \xB4?!");
                  // The path control keeps UTF-8, so the same kind of typing comes back with its
                  // two-byte letters intact.
                  EXPECT_EQ(d.Text(probe::kPath), "/tmp/\xC3\x89t\xC3\xA9.eqp");
                }),
                user::Click(2)});
}

// Takes a string rather than a char because one letter may be several bytes long.
std::string Repeated(std::string_view letter, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += letter;
  return text;
}

// A path's limit counts code points (not bytes, not UTF-16 units); game
// text's counts its Windows-1252 bytes. Keys past the limit do not get in.
TEST_F(Behaviour, AnEditTakesNoMoreCharactersThanItsLimitCountedInTheControlsKind) {
  const std::string e = "\xC3\xA9";          // é: two bytes of UTF-8
  const std::string map = "\xF0\x9F\x97\xBA";  // U+1F5FA: four bytes, two UTF-16 units
  // 79 code points in 158 bytes, so a limit that counted bytes would cut this text about halfway.
  const std::string accented_79 = Repeated(e, 79);
  // 77 + 1 + 1 = 79 code points, but 80 UTF-16 units: a limit that counted units would refuse the
  // last letter.
  const std::string astral_79 = Repeated(e, 77) + map + e;
  Run("probe", {user::Inspect([](toolkit::Dialog& d) {
                  d.LimitText(probe::kPath, 79);
                  d.LimitText(probe::kEdit, 3);
                }),
                user::Type(probe::kPath, accented_79 + e), user::Type(probe::kEdit, e + e + e + e),
                user::Inspect([&](toolkit::Dialog& d) {
                  // The eightieth letter was refused and the first 79 stayed.
                  EXPECT_EQ(d.Text(probe::kPath), accented_79);
                  EXPECT_EQ(d.Text(probe::kPath, 2), e + e);
                  // Four letters were typed against a limit of three. Each is two bytes as typed
                  // but one byte in this control, so three get in.
                  EXPECT_EQ(d.Text(probe::kEdit), "\xE9\xE9\xE9");
                }),
                user::Type(probe::kPath, astral_79 + map),
                user::Inspect([&](toolkit::Dialog& d) {
                  EXPECT_EQ(d.Text(probe::kPath), astral_79);
                  // The cap counts code points as well. Cutting after 78 UTF-16 units would split
                  // the pair that makes up the last character.
                  EXPECT_EQ(d.Text(probe::kPath, 78), Repeated(e, 77) + map);
                }),
                user::Click(2)});
}

// ---- Posted commands, message boxes, nesting ---------------------------------------------

std::vector<std::string> trace;
bool PostingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Init) {
    trace.push_back("init");
    // Posted during the opening message, so it is handled once that message has returned. This
    // starts the chain, as the user clicks nothing in this dialog.
    dialog.Post(probe::kPress);
  } else if (message.id == probe::kPress) {
    trace.push_back("press");
    // Posted before the box opens, whose event loop could deliver it too early. It has to wait
    // until this message has been dealt with, so "box closed" comes before "tick".
    dialog.Post(probe::kTick);
    toolkit::MessageBox(&dialog, "Wait", "Note");
    trace.push_back("box closed");
  } else if (message.id == probe::kTick) {
    trace.push_back("tick");
    dialog.End(7);
    dialog.Post(probe::kPress);  // too late: the dialog has ended
  }
  return true;
}

TEST_F(Behaviour, PostedCommandsComeAfterTheMessageUnderWayAndNoneAfterTheEnd) {
  trace.clear();
  EXPECT_EQ(Run("probe", {user::Answer()}, PostingProc), 7);
  // A second "press" at the end would mean that the command posted after End had still been
  // delivered.
  EXPECT_EQ(trace, (std::vector<std::string>{"init", "press", "box closed", "tick"}));
}

std::vector<int> answers;
bool AskingProc(toolkit::Dialog& dialog, const Message& message) {
  // MessageBox returns only when the user has answered, so the answers are stored in the order of
  // the clicks.
  if (message.type == Message::Type::Command && message.id == probe::kPress)
    answers.push_back(toolkit::MessageBox(&dialog, "Sure?", "Note", toolkit::Icon::Question,
                                          toolkit::Buttons::OkCancel));
  return probe::PROBEDLGPROC(dialog, message);
}

bool ThreeWayProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == probe::kPress)
    answers.push_back(toolkit::MessageBox(&dialog, "Save?", "Save", toolkit::Icon::Question,
                                          toolkit::Buttons::YesNoCancel));
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(Behaviour, AYesNoCancelBoxReturnsEachOfItsThreeAnswers) {
  answers.clear();
  Run("probe", {user::Click(probe::kPress), user::Answer(toolkit::kIdYes),
                user::Click(probe::kPress), user::Answer(toolkit::kIdNo),
                user::Click(probe::kPress), user::Answer(toolkit::kIdCancel), user::Click(2)},
      ThreeWayProc);
  EXPECT_EQ(answers, (std::vector<int>{toolkit::kIdYes, toolkit::kIdNo, toolkit::kIdCancel}));
}

TEST_F(Behaviour, MessageBoxesAreModalOverTheirDialogAndReturnTheAnswer) {
  answers.clear();
  // The same box is opened twice and answered differently, so a fixed or remembered answer would
  // fail.
  Run("probe", {user::Click(probe::kPress), user::Answer(toolkit::kIdCancel),
                user::Click(probe::kPress), user::Answer(toolkit::kIdOk), user::Click(2)},
      AskingProc);
  EXPECT_EQ(answers, (std::vector<int>{toolkit::kIdCancel, toolkit::kIdOk}));
  ASSERT_EQ(driver->boxes().size(), 2u);
  for (const behaviour::Box& box : driver->boxes()) {
    EXPECT_EQ(box.text, "Sure?");
    EXPECT_EQ(box.caption, "Note");
    // The owner is given by its template's name, in the template's own capitals.
    EXPECT_EQ(box.owner, "PROBE");
    EXPECT_TRUE(box.modal);
  }
}

bool NestingProc(toolkit::Dialog& dialog, const Message& message) {
  if (message.type == Message::Type::Command && message.id == probe::kPress) {
    // Blocks until the inner dialog ends. That dialog uses the probe procedure as well and so
    // obeys the same end_on: its button 1 ends it with 1 and leaves the outer one open.
    const int inner = toolkit::DialogBoxParam("bare", &dialog, probe::PROBEDLGPROC);
    dialog.SetText(probe::kEdit, std::to_string(inner));
    // Returns without passing the click on, so the probe procedure never sees this command. The
    // radio button's command below does go on to it after its box.
    return true;
  }
  if (message.type == Message::Type::Command && message.id == probe::kRadioOne)
    toolkit::MessageBox(&dialog, "Illegal Value!", "Error", toolkit::Icon::Exclamation);
  return probe::PROBEDLGPROC(dialog, message);
}

TEST_F(Behaviour, ANestedDialogTakesTheUserUntilItEndsAndReturnsToItsOpener) {
  // Actions go to the dialog on top: "inner" is typed and 1 clicked in BARE. Back in PROBE the
  // edit holds "1", the inner result written by the procedure, and not the typed word. The final
  // click on 2 gives the outer result.
  EXPECT_EQ(Run("probe",
                {user::Click(probe::kPress),
                 user::Inspect([](toolkit::Dialog& d) { EXPECT_EQ(d.Tmpl().name, "BARE"); }),
                 user::Type(probe::kEdit, "inner"), user::Click(1),
                 user::Inspect([](toolkit::Dialog& d) {
                   EXPECT_EQ(d.Tmpl().name, "PROBE");
                   EXPECT_EQ(d.Text(probe::kEdit), "1");
                 }),
                 user::Click(probe::kRadioOne), user::Answer(), user::Click(2)},
                NestingProc),
            2);
  ASSERT_EQ(driver->boxes().size(), 1u);
  EXPECT_EQ(driver->boxes()[0].text, "Illegal Value!");
  // With the inner dialog gone, the box belongs to the outer one again.
  EXPECT_EQ(driver->boxes()[0].owner, "PROBE");
}

// As the Windows dialog manager places them, on every back end.
TEST_F(Behaviour, ADialogWithoutAnOwnerOpensCentredAndAnOwnedOneAtItsTemplatePositionFromTheOwner) {
  behaviour::Placement outer, inner;
  Run("probe",
      {user::Inspect([&](toolkit::Dialog& d) { outer = driver->Where(d); }),
       user::Click(probe::kPress),
       user::Inspect([&](toolkit::Dialog& d) { inner = driver->Where(d); }), user::Click(1),
       user::Click(2)},
      NestingProc);
  const toolkit::Rect& window = outer.window;
  const toolkit::Rect& screen = outer.screen;
  ASSERT_GT(window.w, 0);
  // The margins on either side differ by the odd pixel at most.
  EXPECT_NEAR(window.x - screen.x, screen.x + screen.w - window.x - window.w, 1);
  EXPECT_NEAR(window.y - screen.y, screen.y + screen.h - window.y - window.h, 1);
  // The inner one's template position, in its own dialog units, from the
  // owner's client area to its own.
  const toolkit::Rect& units = probe::kBare.rect;
  EXPECT_NEAR(inner.client.x - outer.client.x, units.x * inner.client.w / units.w, 2);
  EXPECT_NEAR(inner.client.y - outer.client.y, units.y * inner.client.h / units.h, 2);
}

}  // namespace
