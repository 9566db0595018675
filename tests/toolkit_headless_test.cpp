#include <gtest/gtest.h>

#include <array>

#include "tests/support/headless_test.h"
#include "tests/support/probe_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

using toolkit::Message;
using toolkit::Notify;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;
using toolkit::headless::ScriptError;
namespace user = toolkit::headless::user;

class HeadlessToolkit : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    probe::Record() = {};
    probe::Record().end_on = {1, 2};
  }
  int Open(std::string_view name = "probe", std::intptr_t param = 0) {
    return toolkit::DialogBoxParam(name, nullptr, probe::PROBEDLGPROC, param);
  }
  std::vector<Message> Commands() const {
    std::vector<Message> out;
    for (const Message& m : probe::Record().messages)
      if (m.type == Message::Type::Command) out.push_back(m);
    return out;
  }
};

TEST_F(HeadlessToolkit, OpeningDeliversTheParameterAndTheResultReturnsToTheOpener) {
  Script({user::Click(1)});
  EXPECT_EQ(Open("Probe", 4711), 1);
  const auto& messages = probe::Record().messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].type, Message::Type::Init);
  EXPECT_EQ(messages[0].param, 4711);
  EXPECT_EQ(messages[1].id, 1);
  EXPECT_EQ(messages[1].code, Notify::Clicked);
}

TEST_F(HeadlessToolkit, TemplatesAreFoundWithoutRegardToCase) {
  EXPECT_EQ(toolkit::FindTemplate("pRoBe"), &probe::kProbe);
  EXPECT_EQ(toolkit::FindTemplate("nothing"), nullptr);
  EXPECT_EQ(toolkit::DialogBoxParam("nothing", nullptr, probe::PROBEDLGPROC), -1);
}

TEST_F(HeadlessToolkit, AutoRadioButtonsStayExclusiveAndChangeBeforeTheCommand) {
  Script({user::Click(probe::kRadioOne), user::Click(probe::kRadioTwo),
          user::Click(probe::kRadioThree), user::Inspect([](HeadlessDialog& d) {
            EXPECT_FALSE(d.IsChecked(probe::kRadioOne));
            EXPECT_FALSE(d.IsChecked(probe::kRadioTwo));
            EXPECT_TRUE(d.IsChecked(probe::kRadioThree));
          }),
          user::Click(2)});
  Open();
  EXPECT_EQ(probe::Record().radio_two_at_command, (std::vector<bool>{false, true, false}));
}

TEST_F(HeadlessToolkit, CheckBoxTogglesBeforeItsCommand) {
  Script({user::Click(probe::kTick), user::Click(probe::kTick), user::Click(2)});
  Open();
  EXPECT_EQ(probe::Record().tick_state_at_command, (std::vector<bool>{true, false}));
}

TEST_F(HeadlessToolkit, OnlyTheUsersListSelectionNotifies) {
  Script({user::Inspect([](HeadlessDialog& d) {
            d.ListAdd(probe::kList, "alpha");
            d.ListAdd(probe::kList, "beta");
            d.ListSelect(probe::kList, 1);  // programmatic: no notification
          }),
          user::Select(probe::kList, 0), user::Select(probe::kList, 0),
          user::DoubleClick(probe::kList, 0),
          user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.ListSelection(probe::kList), 0);
            EXPECT_EQ(d.ListLine(probe::kList, 1), "beta");
          }),
          user::Click(2)});
  Open();
  std::vector<std::pair<int, Notify>> commands;
  for (const Message& m : Commands()) commands.emplace_back(m.id, m.code);
  // Every click on a line is reported, on the line already selected too; a
  // double-click is its first click and then the double-click.
  EXPECT_EQ(commands, (std::vector<std::pair<int, Notify>>{{probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::SelChange},
                                                           {probe::kList, Notify::DblClick},
                                                           {2, Notify::Clicked}}));
}

TEST_F(HeadlessToolkit, ListEditingKeepsTheSelectionOnItsLine) {
  Script({user::Inspect([](HeadlessDialog& d) {
            for (const char* line : {"a", "b", "c"}) d.ListAdd(probe::kList, line);
            d.ListSelect(probe::kList, 1);
            d.ListDelete(probe::kList, 1);
            EXPECT_EQ(d.ListSelection(probe::kList), -1);
            d.ListInsert(probe::kList, 1, "B");
            d.ListSelect(probe::kList, 2);
            d.ListInsert(probe::kList, 0, "first");
            EXPECT_EQ(d.ListSelection(probe::kList), 3);
            EXPECT_EQ(d.Lines(probe::kList), (std::vector<std::string>{"first", "a", "B", "c"}));
            d.ListReset(probe::kList);
            EXPECT_EQ(d.ListCount(probe::kList), 0);
            EXPECT_EQ(d.ListSelection(probe::kList), -1);
          }),
          user::Click(2)});
  Open();
}

TEST_F(HeadlessToolkit, EscapeAndCloseReachTheProcedureAsCommandTwo) {
  probe::Record().end_on = {};
  Script({user::Press(Key::Escape), user::Close(), user::Click(1)});
  probe::Record().end_on = {1};
  Open();
  auto commands = Commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].id, 2);
  EXPECT_EQ(commands[1].id, 2);
}

TEST_F(HeadlessToolkit, EnterPressesTheFocusedButtonElseTheDefaultButton) {
  probe::Record().end_on = {1};
  Script({user::Focus(probe::kPress), user::Press(Key::Enter), user::Type(probe::kEdit, "x"),
          user::Press(Key::Enter)});
  EXPECT_EQ(Open(), 1);
  auto commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].id, probe::kPress);
  EXPECT_EQ(commands[1].id, 1);
}

TEST_F(HeadlessToolkit, EnterInAFieldOfADialogWithoutDefaultButtonSendsNothing) {
  probe::Record().end_on = {1};
  Script({user::Type(probe::kEdit, "x"), user::Press(Key::Enter), user::Click(1)});
  toolkit::DialogBoxParam("bare", nullptr, probe::PROBEDLGPROC);
  auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, 1);
}

TEST_F(HeadlessToolkit, DisabledAndReadOnlyControlsTakeNoInput) {
  Script({user::Inspect([](HeadlessDialog& d) { d.Enable(probe::kPress, false); }),
          user::Click(probe::kPress), user::Type(probe::kReadOnly, "typed"),
          user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Text(probe::kReadOnly), "fixed");
            EXPECT_FALSE(d.IsEnabled(probe::kPress));
          }),
          user::Click(2)});
  Open();
  EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(HeadlessToolkit, TypedTextIsReadBackAndCutToTheAskedLength) {
  Script({user::Type(probe::kEdit, "00000000300"), user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Text(probe::kEdit), "00000000300");
            EXPECT_EQ(d.Text(probe::kEdit, 7), "0000000");
            EXPECT_EQ(d.Focus(), probe::kEdit);
          }),
          user::Click(2)});
  Open();
}

TEST_F(HeadlessToolkit, TheFirstTabStopHasTheFocusWhenTheDialogOpens) {
  Script({user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), probe::kEdit); }),
          user::Click(2)});
  Open();
}

TEST_F(HeadlessToolkit, TheDefaultButtonRatherThanAnotherPushButtonTakesTheOpeningFocus) {
  static constexpr std::array kControls{
      toolkit::Control{probe::kPress, toolkit::Kind::PushButton, "Press", {10, 30, 40, 14},
                       toolkit::style::kTabStop},
      toolkit::Control{1, toolkit::Kind::DefPushButton, "OK", {60, 30, 40, 14},
                       toolkit::style::kTabStop},
  };
  static const toolkit::Template kButtons{"BUTTONS", "Buttons", {0, 0, 110, 50}, "MS Sans Serif",
                                          8, toolkit::frame::kCaption, "", kControls};
  toolkit::RegisterTemplate(kButtons);
  probe::Record().end_on = {1};
  Script({user::Press(Key::Enter)});
  EXPECT_EQ(toolkit::DialogBoxParam("buttons", nullptr, probe::PROBEDLGPROC), 1);
}

TEST_F(HeadlessToolkit, TabMovesThroughTabStopsInTemplateOrder) {
  Script({user::Focus(probe::kEdit), user::Press(Key::Tab), user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Focus(), probe::kList);
          }),
          user::Press(Key::Tab), user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Focus(), probe::kTick);
          }),
          user::Click(2)});
  Open();
}

TEST_F(HeadlessToolkit, APostedCommandArrivesAfterTheCurrentMessage) {
  probe::Record().post_on_init = true;
  Script({user::Click(2)});
  Open();
  const auto& messages = probe::Record().messages;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].type, Message::Type::Init);
  EXPECT_EQ(messages[1].id, probe::kPress);
  EXPECT_EQ(messages[2].id, 2);
}

TEST_F(HeadlessToolkit, MessageBoxIsRecordedAndAnswered) {
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(toolkit::MessageBox(&d, "Sure?", "Note", toolkit::Icon::Exclamation,
                                          toolkit::Buttons::OkCancel),
                      toolkit::kIdCancel);
          }),
          user::Answer(toolkit::kIdCancel), user::Click(2)});
  Open();
  ASSERT_EQ(backend.messages().size(), 1u);
  const auto& shown = backend.messages()[0];
  EXPECT_EQ(shown.owner, "PROBE");
  EXPECT_EQ(shown.text, "Sure?");
  EXPECT_EQ(shown.caption, "Note");
  EXPECT_EQ(shown.icon, toolkit::Icon::Exclamation);
}

TEST_F(HeadlessToolkit, AYesNoBoxTakesYesOrNoAndNothingElse) {
  const auto ask = [](int expected) {
    return user::Inspect([expected](HeadlessDialog& d) {
      EXPECT_EQ(toolkit::MessageBox(&d, "Go?", "Ask", toolkit::Icon::Question,
                                    toolkit::Buttons::YesNo),
                expected);
    });
  };
  Script({ask(toolkit::kIdYes), user::Answer(toolkit::kIdYes), ask(toolkit::kIdNo),
          user::Answer(toolkit::kIdNo), user::Click(2)});
  Open();
  ASSERT_EQ(backend.messages().size(), 2u);
  EXPECT_EQ(backend.messages()[0].buttons, toolkit::Buttons::YesNo);
  Script({user::Inspect([](HeadlessDialog& d) {
    toolkit::MessageBox(&d, "Go?", "Ask", toolkit::Icon::Question, toolkit::Buttons::YesNo);
  }), user::Answer(toolkit::kIdOk)});
  EXPECT_THROW(Open(), ScriptError);
}

TEST_F(HeadlessToolkit, NestedDialogsTakeStepsInTheInnermostLoop) {
  // The inner dialog opens from a command of the outer one.
  static int inner_result = 0;
  static bool (*outer)(toolkit::Dialog&, const Message&) = [](toolkit::Dialog& d,
                                                              const Message& m) {
    if (m.type == Message::Type::Command && m.id == probe::kPress)
      inner_result = toolkit::DialogBoxParam("bare", &d, probe::PROBEDLGPROC);
    if (m.type == Message::Type::Command && m.id == 2) d.End(5);
    return true;
  };
  probe::Record().end_on = {1};
  Script({user::Click(probe::kPress), user::Type(probe::kEdit, "inner"), user::Click(1),
          user::Click(2)});
  EXPECT_EQ(toolkit::DialogBoxParam("probe", nullptr, outer), 5);
  EXPECT_EQ(inner_result, 1);
  EXPECT_EQ(backend.last_closed("BARE")->Text(probe::kEdit), "inner");
  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"PROBE", "BARE"}));
}

TEST_F(HeadlessToolkit, ScriptFaultsFailLoudly) {
  Script({user::Click(999)});
  EXPECT_THROW(Open(), ScriptError);
  Script({});
  EXPECT_THROW(Open(), ScriptError);  // the dialog is still open when the script ends
  Script({user::Answer()});
  EXPECT_THROW(Open(), ScriptError);  // no message box is shown
  EXPECT_EQ(backend.open_dialogs(), 0u);
}

TEST_F(HeadlessToolkit, ChooserReturnsTheFileAndWhereItsNameStarts) {
  const TempDir dir;
  const std::string path = (dir / "chosen.sav").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  Script({user::Choose(path), user::CancelChooser()});
  toolkit::OpenFileRequest request{{{"Saved Games (*.sav)", "*.sav"}}, "/somewhere"};
  auto chosen = toolkit::GetOpenFileName(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->path, path);
  EXPECT_EQ(chosen->path.substr(chosen->name_offset), "chosen.sav");
  EXPECT_FALSE(toolkit::GetOpenFileName(request).has_value());
  ASSERT_EQ(backend.chooser_requests().size(), 2u);
  EXPECT_EQ(backend.chooser_requests()[0].initial_dir, "/somewhere");
}

TEST_F(HeadlessToolkit, SecondClaimOfTheInstanceActivatesTheFirst) {
  EXPECT_TRUE(toolkit::ClaimSingleInstance("Muro"));
  EXPECT_FALSE(toolkit::ClaimSingleInstance("Muro"));
  EXPECT_EQ(backend.activations(), (std::vector<std::string>{"Muro"}));
}

}  // namespace
