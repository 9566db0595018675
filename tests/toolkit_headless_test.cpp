// What only the headless back end has: its record of what was shown, its
// chooser and the script's own faults; and the edges of the placement rule.
// The behaviour every back end shares is in tests/toolkit_behaviour.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/headless_test.h"
#include "tests/support/probe_dialog.h"
#include "tests/support/temp_dir.h"
#include "toolkit/dialog_core.h"

namespace {

using toolkit::Message;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::ScriptError;
namespace user = toolkit::headless::user;

class HeadlessToolkit : public HeadlessTest {
 protected:
  // The record is shared by the whole program, so it is emptied before each test. Commands 1 and 2
  // then end a probe dialog with their own number as its result.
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

TEST_F(HeadlessToolkit, MessageBoxIsRecordedAndAnswered) {
  // The box opens inside the Inspect step and does not return until it is answered. The Answer
  // step is therefore taken while Inspect is still running, and Click(2) closes the dialog only
  // after both are done.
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
  // Builds a step that asks and checks the reply, so an Answer step has to follow each one
  // directly.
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
  // Ok is not a button of a Yes/No box, so this answer has to surface as a ScriptError out of Open
  // instead of becoming a result.
  Script({user::Inspect([](HeadlessDialog& d) {
    toolkit::MessageBox(&d, "Go?", "Ask", toolkit::Icon::Question, toolkit::Buttons::YesNo);
  }), user::Answer(toolkit::kIdOk)});
  EXPECT_THROW(Open(), ScriptError);
}

TEST_F(HeadlessToolkit, NestedDialogsTakeStepsInTheInnermostLoop) {
  // The inner dialog opens from a command of the outer one.
  static int inner_result = 0;
  // A lambda without captures converts to the plain function pointer a dialog procedure is, which
  // is why inner_result is static and not captured.
  static bool (*outer)(toolkit::Dialog&, const Message&) = [](toolkit::Dialog& d,
                                                              const Message& m) {
    if (m.type == Message::Type::Command && m.id == probe::kPress)
      inner_result = toolkit::DialogBoxParam("bare", &d, probe::PROBEDLGPROC);
    if (m.type == Message::Type::Command && m.id == 2) d.End(5);
    return true;
  };
  // Applies to the inner dialog alone, since the outer one runs its own procedure and ends with 5
  // on command 2.
  probe::Record().end_on = {1};
  // The first click opens "bare" from within its own command. The typing and Click(1) then go to
  // "bare", which returns 1, and Click(2) reaches the outer dialog once that command has finished.
  Script({user::Click(probe::kPress), user::Type(probe::kEdit, "inner"), user::Click(1),
          user::Click(2)});
  EXPECT_EQ(toolkit::DialogBoxParam("probe", nullptr, outer), 5);
  EXPECT_EQ(inner_result, 1);
  // Closed dialogs are looked up by the template's upper-case name, although the dialog was opened
  // as "bare", and their text can still be read.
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
  // All three errors passed through a dialog that was up, and none of those dialogs may still
  // count as open.
  EXPECT_EQ(backend.open_dialogs(), 0u);
}

// The rule the back ends place their dialogs by (the behaviour suite sees it
// applied); here its edges, on a work area that does not start at 0.
TEST(Placement, AWindowIsMovedBackOntoTheWorkAreaAndALargerOneKeepsItsTopLeftCornerOnIt) {
  const toolkit::Rect area{100, 50, 800, 600};
  const toolkit::Rect owner{300, 200, 0, 0};
  struct Case {
    toolkit::Rect window;
    bool owned;
    toolkit::Rect placed;
  };
  const Case cases[] = {
      {{10, 20, 200, 100}, true, {310, 220, 200, 100}},     // inside: where the owner says
      {{-250, -180, 200, 100}, true, {100, 50, 200, 100}},  // past the top-left corner
      {{500, 400, 200, 100}, true, {700, 550, 200, 100}},   // past the bottom-right corner
      {{10, 20, 900, 700}, true, {100, 50, 900, 700}},      // larger than the area
      {{10, 20, 200, 101}, false, {400, 299, 200, 101}},    // centred, whatever its position
      {{10, 20, 900, 700}, false, {100, 50, 900, 700}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolkit::PlaceWindow(c.window, c.owned ? std::optional(owner) : std::nullopt, area),
              c.placed)
        << c.window.x << "," << c.window.y << " " << c.window.w << "x" << c.window.h
        << (c.owned ? " owned" : "");
}

TEST_F(HeadlessToolkit, ChooserReturnsTheFileAndWhereItsNameStarts) {
  const TempDir dir;
  const std::string path = (dir / "chosen.sav").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // One step for each GetOpenFileName call below, taken in this order.
  Script({user::Choose(path), user::CancelChooser()});
  toolkit::OpenFileRequest request{{{"Saved Games (*.sav)", "*.sav"}}, "/somewhere"};
  auto chosen = toolkit::GetOpenFileName(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->path, path);
  // The offset counts from the start of the path: in "/tmp/x/chosen.sav" it would be 7, the length
  // of "/tmp/x/".
  EXPECT_EQ(chosen->path.substr(chosen->name_offset), "chosen.sav");
  EXPECT_FALSE(toolkit::GetOpenFileName(request).has_value());
  // A cancelled chooser is recorded as well as one that returned a file.
  ASSERT_EQ(backend.chooser_requests().size(), 2u);
  EXPECT_EQ(backend.chooser_requests()[0].initial_dir, "/somewhere");
}

TEST_F(HeadlessToolkit, SecondClaimOfTheInstanceActivatesTheFirst) {
  EXPECT_TRUE(toolkit::ClaimSingleInstance("Muro"));
  EXPECT_FALSE(toolkit::ClaimSingleInstance("Muro"));
  // One entry only: the successful first claim activates nothing, and the refused one records the
  // name it asked for.
  EXPECT_EQ(backend.activations(), (std::vector<std::string>{"Muro"}));
}

}  // namespace
