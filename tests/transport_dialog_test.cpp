/*
 * Runs the transport picker that editor::ChTrans opens, on the headless toolkit, against a small
 * patterned file image. Script queues the user's steps, Open runs the dialog through them, and the
 * image is then compared with what it held before. A result of 1 means that the two transport
 * bytes were written, 0 that nothing was. What OK writes comes from the text of the selected line,
 * looked up in the catalogue, so the number is that of the first entry with that name. Catalogue
 * and image are global, which is why the fixture fills them anew and resets them afterwards.
 */
#include "dialogs/editor/transport_dialog.h"
#include "dialogs/editor/transport_dialog_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "model/equipment/catalogue.h"
#include "tests/support/headless_test.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/pattern_image.h"
#include "tests/support/template_lists.h"

namespace {

namespace user = toolkit::headless::user;
using toolkit::headless::HeadlessDialog;

using namespace editor::transport_ids;
using toolkit::kIdCancel;
using toolkit::kIdOk;

constexpr std::uint32_t kImageSize = 300;
constexpr std::uint32_t kPos = 100;  // the unit's record
constexpr std::uint32_t kLow = kPos + 23;
constexpr std::uint32_t kHigh = kPos + 24;
// Set but not expected to change: ExpectTransport excepts the two transport bytes alone, so
// clearing this flag would fail the tests.
constexpr std::uint32_t kMounted = kPos + 34;

// "Type 000" to "Type 423".
std::string NameOf(int index) { return "Type " + std::to_string(1000 + index).substr(1); }

// Entry i is named "Type i" and has class i mod 17, so every class holds
// entries; a class shows entry i on line i / 17 + 1, after "<None>".
int LineInClass(int index) { return index / equipment::kClasses + 1; }
int LineInAll(int index) { return index + 1; }

// One pick and the bytes it must leave: low + 256 * high is the number written, which is an
// entry's index plus 1 since 0 means no transport.
struct Choice {
  int button;  // class shown
  int line;
  int low, high;
};

class TransportPicker : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetProgramState();
    for (int i = 0; i < equipment::kTypes; ++i) {
      stats::eqpStr[static_cast<std::size_t>(i)] = NameOf(i);
      stats::eqpClass[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(i % equipment::kClasses);
    }
    ResetImage();
  }
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // Every byte differs from its neighbours; the unit carries transport 261
  // and is mounted.
  static void ResetImage() {
    LoadPatternImage(kImageSize);
    editor::DStr.SetByte(kLow, 5);
    editor::DStr.SetByte(kHigh, 1);
    editor::DStr.SetByte(kMounted, 1);
  }

  int Open(std::uint32_t pos = kPos) { return editor::ChTrans(nullptr, pos); }

  // The image must equal `before` except for the two transport bytes.
  static void ExpectTransport(const std::vector<std::uint8_t>& before, int low, int high) {
    ASSERT_EQ(editor::DStr.Size(), before.size());
    EXPECT_EQ(editor::DStr.Byte(kLow), low);
    EXPECT_EQ(editor::DStr.Byte(kHigh), high);
    for (std::uint32_t i = 0; i < before.size(); ++i) {
      if (i == kLow || i == kHigh) continue;
      EXPECT_EQ(editor::DStr.Byte(i), before[i]) << "byte " << i;
    }
  }
  // Picks line `c.line` of the class shown by `c.button` in a fresh image and
  // presses OK: `c.low` and `c.high` must be the only bytes written.
  void ExpectChoiceWritten(const Choice& c) {
    ResetImage();
    const std::vector<std::uint8_t> before = Held();
    // The class button comes first because it refills the list and drops any selection made before
    // it.
    Script({user::Click(c.button), user::Select(kList, c.line), user::Click(kIdOk)});
    EXPECT_EQ(Open(), 1);
    ExpectTransport(before, c.low, c.high);
  }
};

TEST_F(TransportPicker, OpensOnInfantryAndNoneWhateverTheUnitCarries) {
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_TRUE(d.IsChecked(kInfantry));
            for (int id = kInfantry + 1; id <= kAllClasses; ++id)
              EXPECT_FALSE(d.IsChecked(id)) << id;
            std::vector<std::string> infantry{"<None>"};
            // Infantry is class 0, so its entries are 0, 17, 34 and so on up to 408: 25 names
            // after "<None>".
            for (int i = 0; i < equipment::kTypes; i += equipment::kClasses)
              infantry.push_back(NameOf(i));
            EXPECT_EQ(d.Lines(kList), infantry);
            EXPECT_EQ(d.ListSelection(kList), 0);
            EXPECT_EQ(d.Focus(), kInfantry);  // the first stop: the run, at its checked button
          }),
          user::Click(kIdCancel)});
  EXPECT_EQ(Open(), 0);
}

TEST_F(TransportPicker, NoneWritesZeroToBothBytesWhateverClassIsShown) {
  // Button ids are 120 plus the class, so 132 shows class 12. The image starts with 5 and 1 in the
  // two bytes, so zeros prove a write.
  for (int button : {kInfantry, 132, kAllClasses}) {
    SCOPED_TRACE(button);
    ResetImage();
    const std::vector<std::uint8_t> before = Held();
    Script({user::Click(button), user::Click(kIdOk)});
    EXPECT_EQ(Open(), 1);
    ExpectTransport(before, 0, 0);
  }
}

TEST_F(TransportPicker, TheChosenEntryIsWrittenAsItsNumberLowByteFirst) {
  const std::vector<Choice> cases{
      {kAllClasses, LineInAll(0), 1, 0},      // entry 0 is number 1
      {kAllClasses, LineInAll(255), 0, 1},    // number 256
      {kAllClasses, LineInAll(423), 168, 1},  // number 424
      {kInfantry, LineInClass(0), 1, 0},
      {kInfantry, LineInClass(408), 153, 1},  // entry 408 is infantry: number 409
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " line " << c.line);
    ExpectChoiceWritten(c);
  }
}

TEST_F(TransportPicker, AnEntryOfAnyClassCanBeChosenAndItsNumberDoesNotDependOnTheClassShown) {
  // Entry k is of class k mod 17: a destroyer, a fighter, a submarine, an air
  // transport and a land transport, each through its own class and through "All".
  for (int entry : {12, 8, 28, 16, 15, 7}) {
    const int button = 120 + entry % equipment::kClasses;
    for (const Choice& c : {Choice{button, LineInClass(entry), entry + 1, 0},
                            Choice{kAllClasses, LineInAll(entry), entry + 1, 0}}) {
      SCOPED_TRACE(testing::Message() << "entry " << entry << " button " << c.button);
      ExpectChoiceWritten(c);
    }
  }
}

TEST_F(TransportPicker, ANameGivenTwiceWritesTheNumberOfItsFirstEntry) {
  stats::eqpStr[10] = "Twin";   // class 10, level bomber
  stats::eqpStr[300] = "Twin";  // class 11, submarine
  stats::eqpStr[40] = "";
  stats::eqpStr[200] = "";
  // Entry 300 is picked, yet 11 is written and not 301. The search covers the whole catalogue, as
  // entry 10 is not in the list under button 131.
  const std::vector<Choice> cases{
      {131, LineInClass(300), 11, 0},  // the submarine, shown under its own class
      {kAllClasses, LineInAll(300), 11, 0},
      {kAllClasses, LineInAll(200), 41, 0},  // an empty line: the first empty name
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " line " << c.line);
    ExpectChoiceWritten(c);
  }
}

TEST_F(TransportPicker, NoneMeansNoTransportEvenWhenAnEntryIsCalledSo) {
  // A plain search by name would find entry 5 and write 6.
  stats::eqpStr[5] = stats::kNoTransport;
  const std::vector<std::uint8_t> before = Held();
  Script({user::Click(kAllClasses), user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  ExpectTransport(before, 0, 0);
}

TEST_F(TransportPicker, ALineThatNamesNoCatalogueEntryWritesZero) {
  const std::vector<std::uint8_t> before = Held();
  // The list is filled with the old name before the entry is renamed, so the line still reads
  // "Type 007" when OK looks for it and finds no match.
  Script({user::Click(kAllClasses),
          user::Inspect([](HeadlessDialog&) { stats::eqpStr[7] = "Renamed"; }),
          user::Select(kList, LineInAll(7)), user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  ExpectTransport(before, 0, 0);
}

TEST_F(TransportPicker, AClassButtonRefillsTheListAndPutsTheSelectionBackOnNone) {
  const std::vector<std::uint8_t> before = Held();
  Script({user::Click(kAllClasses), user::Select(kList, 5), user::Click(121),
          user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.ListSelection(kList), 0);
            // Class 1 holds entries 1, 18 and so on up to 409, which makes 25, plus "<None>".
            EXPECT_EQ(d.ListCount(kList), 1 + 25);
            EXPECT_EQ(d.ListLine(kList, 1), NameOf(1));
          }),
          user::Select(kList, 3), user::Click(121),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.ListSelection(kList), 0); }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  ExpectTransport(before, 0, 0);
}

TEST_F(TransportPicker, AClassWithoutEntriesStillOffersNone) {
  // Moves the entries of class 14 to class 0, which leaves button 134 with nothing to list.
  for (auto& code : stats::eqpClass)
    if (code == 14) code = 0;
  const std::vector<std::uint8_t> before = Held();
  Script({user::Click(134), user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Lines(kList), std::vector<std::string>{"<None>"});
            EXPECT_EQ(d.ListSelection(kList), 0);
          }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  ExpectTransport(before, 0, 0);
}

TEST_F(TransportPicker, EveryWayOfCancellingLeavesTheRecordAlone) {
  for (const auto& close : EveryWayOfCancelling()) {
    ResetImage();
    const std::vector<std::uint8_t> before = Held();
    Script({user::Click(kAllClasses), user::Select(kList, 10), close});
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(Held(), before);
  }
}

TEST_F(TransportPicker, ADoubleClickChoosesNothing) {
  const std::vector<std::uint8_t> before = Held();
  Script({user::DoubleClick(kList, 2), user::Inspect([](HeadlessDialog& d) {
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(d.ListSelection(kList), 2);
          }),
          user::Click(kIdCancel)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Held(), before);
}

TEST_F(TransportPicker, OkWithNoLineSelectedLeavesTheTransportAsItWas) {
  const std::vector<std::uint8_t> before = Held();
  // Differs from choosing "<None>", which writes zeros and returns 1.
  Script({user::Inspect([](HeadlessDialog& d) { d.ListSelect(kList, -1); }), user::Click(kIdOk)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Held(), before);
}

// A record takes 49 bytes. At 252 it would end one byte past the image although its transport
// bytes, at 275 and 276, are inside, so the whole record counts. The last position tests overflow:
// 0xFFFFFFFF + 49 wraps to 48 in 32 bits and would pass a check on the sum.
TEST_F(TransportPicker, ARecordNotWhollyInTheImageIsNeverWritten) {
  // The last position whose record fits is kImageSize - 49.
  for (std::uint32_t pos :
       {kImageSize - 48, kImageSize - 24, kImageSize, kImageSize + 100, 0xFFFFFFFFu}) {
    SCOPED_TRACE(pos);
    const std::vector<std::uint8_t> before = Held();
    Script({user::Click(kAllClasses), user::Select(kList, 1), user::Click(kIdOk)});
    EXPECT_EQ(Open(pos), 0);
    EXPECT_EQ(Held(), before);
  }
}

TEST_F(TransportPicker, TheLastRecordOfTheImageCanBeWritten) {
  const std::uint32_t pos = kImageSize - 49;
  Script({user::Click(kAllClasses), user::Select(kList, LineInAll(299)), user::Click(kIdOk)});
  EXPECT_EQ(Open(pos), 1);
  // 300 is 1 * 256 + 44, so both bytes are non-zero and a swap would show.
  EXPECT_EQ(editor::DStr.Byte(pos + 23), 300 % 256);
  EXPECT_EQ(editor::DStr.Byte(pos + 24), 300 / 256);
}

TEST_F(TransportPicker, ARecordRunningPastTheImageEndIsLeftAsItWas) {
  // 140 bytes, where the record at 100 would need 149; the transport bytes at 123 and 124 are
  // still inside.
  LoadPatternImage(kPos + 40);  // the record runs past the image's end
  const std::vector<std::uint8_t> before = Held();
  Script({user::Click(kIdOk)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Held(), before);
}

TEST_F(TransportPicker, TemplateOffersEveryClassInOneGroupAndTabStopsOnTheRunTheListOkAndCancel) {
  const toolkit::Template* tmpl = toolkit::FindTemplate("Transport");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->caption, "Transport");
  EXPECT_EQ(tmpl->rect, (toolkit::Rect{114, 43, 247, 201}));
  EXPECT_EQ(tmpl->frame & toolkit::frame::kSystemMenu, 0u);

  std::vector<int> radios;
  std::size_t first_radio = tmpl->controls.size();
  for (std::size_t i = 0; i < tmpl->controls.size(); ++i) {
    const toolkit::Control& c = tmpl->controls[i];
    if (c.kind != toolkit::Kind::RadioButton) continue;
    if (radios.empty()) first_radio = i;
    // Each radio button must sit directly after the one before: the count so far is its distance
    // from the first.
    EXPECT_EQ(i, first_radio + radios.size()) << "radio buttons not in one run";
    radios.push_back(c.id);
    const int code = c.id - kInfantry;
    EXPECT_EQ(c.text, code == stats::kAll ? "All" : equipment::ClassName(code)) << c.id;
  }
  // Template order alternates between 120 to 128 and 129 to 137, so the ids are compared as a
  // sequence and not sorted.
  EXPECT_EQ(radios, (std::vector<int>{120, 129, 121, 130, 122, 131, 123, 132, 124, 133, 125, 134,
                                      126, 135, 127, 136, 128, 137}));
  // The run of class buttons is one stop, at its first button.
  EXPECT_EQ(TabStops(*tmpl), (std::vector<int>{kInfantry, kList, kIdOk, kIdCancel}));

  const toolkit::Control* list = toolkit::FindControl(*tmpl, kList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, toolkit::Kind::ListBox);
  // Compared as a whole, so an extra style bit fails as much as a missing one.
  EXPECT_EQ(list->style,
            toolkit::style::kNotify | toolkit::style::kVScroll | toolkit::style::kBorder |
                toolkit::style::kTabStop);
  EXPECT_EQ(toolkit::FindControl(*tmpl, 119)->text, "Pick a transport vehicle");
  // 0xB4 is the acute accent in Windows-1252, not an apostrophe.
  const std::string_view rule = "It\xB4s possible to choose any unit as a transport";
  EXPECT_TRUE(std::ranges::any_of(tmpl->controls, [&](const toolkit::Control& c) {
    return c.kind == toolkit::Kind::Static && c.text == rule;
  }));
}

}  // namespace
