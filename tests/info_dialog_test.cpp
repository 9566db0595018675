/*
 * Drives the unit information dialog with a scripted user and checks both what it shows and which
 * bytes it stores. Each test shapes a unit's record in the globally held image, queues the user's
 * steps, and then opens the dialog, which plays those steps until it closes. The script therefore
 * has to be queued before the dialog opens. A result of 1 means OK stored the flags, and 0 means
 * that nothing was written. Afterwards the tests read single bytes back or compare the whole image
 * with a copy taken before.
 */
#include "dialogs/editor/info_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "tests/support/headless_test.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/pattern_image.h"
#include "tests/support/template_lists.h"

namespace {

namespace user = toolkit::headless::user;
using toolkit::headless::HeadlessDialog;

using namespace editor::info_ids;
using toolkit::kIdCancel;
using toolkit::kIdOk;

// A record takes 49 bytes, so the one at 60 ends at 108. That leaves bytes on both sides in which
// a stray write would show.
constexpr std::uint32_t kImageSize = 200;
constexpr std::uint32_t kPos = 60;  // the unit's record

// Record offsets the dialog reads or writes.
constexpr std::uint32_t kCountryCode = 20, kTransportLow = 23, kTransportHigh = 24;
// The dialog reads its ticks from kVisibleByte and kHasMovedByte. The two copies are not consulted
// for display, but OK writes them along with the bytes they mirror.
constexpr std::uint32_t kVisibleCopy = 32, kVisibleByte = 33, kMountedByte = 34;
constexpr std::uint32_t kHasMovedByte = 42, kHasMovedCopy = 44, kKillsByte = 46;
// These are the bytes OK may write. The list serves both to clear the flags and to leave them out
// of the whole-image comparison, so a further byte written by the dialog has to be added here.
constexpr std::array kFlagBytes{kVisibleCopy, kVisibleByte, kMountedByte, kHasMovedByte,
                                kHasMovedCopy};

// At and Put count from kPos. A test that opens another position has to address DStr itself.
std::uint8_t At(std::uint32_t offset) { return editor::DStr.Byte(kPos + offset); }
void Put(std::uint32_t offset, std::uint8_t value) { editor::DStr.SetByte(kPos + offset, value); }

class InfoDialog : public HeadlessTest {
 protected:
  void SetUp() override {
    // The image is global, so it is reset before and after each test to keep one test's bytes from
    // reaching the next. The base class is set up first and torn down last.
    HeadlessTest::SetUp();
    ResetProgramState();
    ResetImage();
  }
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // Bytes that differ from their neighbours around a unit "Scout" of
  // Belgium with no transport, all flags 0 and 3 kills.
  static void ResetImage() {
    // The pattern has to be loaded first, because the lines below write into the image it
    // provides.
    LoadPatternImage(kImageSize);
    SetName("Scout");
    Put(kCountryCode, 2);
    Put(kTransportLow, 0);
    Put(kTransportHigh, 0);
    for (std::uint32_t flag : kFlagBytes) Put(flag, 0);
    Put(kKillsByte, 3);
  }
  static void SetName(const std::string& name) {
    // All 20 bytes are written, with zeros after a short name. A name of exactly 20 characters
    // gets no zero byte, and a longer one is cut so that it can't run into the country code at
    // offset 20.
    for (std::uint32_t i = 0; i < 20; ++i)
      Put(i, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  }

  int Open(std::uint32_t pos = kPos) { return editor::InfoDlg(nullptr, pos); }

  // Opens the dialog, reads one control's text, cancels.
  std::string Shown(int id) {
    std::string text;
    Script({user::Inspect([&](HeadlessDialog& d) { text = d.Text(id); }), user::Click(kIdCancel)});
    // Cancelling leaves the image as it was, so a test can call this repeatedly and change only
    // the byte it is about.
    EXPECT_EQ(Open(), 0);
    return text;
  }
};

TEST_F(InfoDialog, ShowsTheNameUpToItsZeroByteWithinTheNameField) {
  struct Case {
    std::string stored, shown;
  };
  const std::vector<Case> cases{
      {"1st Ranger Company", "1st Ranger Company"},
      {"Nineteen characters", "Nineteen characters"},
      {"Twenty characters!!!", "Twenty characters!!!"},  // no zero byte: the field ends it
      {"Caf\xE9 Guard", "Caf\xE9 Guard"},                // Windows-1252 bytes pass unchanged
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ResetImage();
    // After a 20-character name the next byte is the country code 2, not zero. Reading on past the
    // field would add a character to the text.
    SetName(c.stored);
    EXPECT_EQ(Shown(kName), c.shown);
  }
}

TEST_F(InfoDialog, ShowsTheCountryOfTheCode) {
  // The unknown codes include values next to known ones: 1 lies below Belgium's 2, 33 above the
  // Netherlands' 32, and 4 and 12 fall in gaps.
  const std::vector<std::pair<std::uint8_t, const char*>> cases{
      {2, "Belgium"},      {32, "Netherlands"},  {0, "Unidentified"},  {1, "Unidentified"},
      {4, "Unidentified"}, {12, "Unidentified"}, {33, "Unidentified"}, {255, "Unidentified"},
  };
  for (const auto& [code, country] : cases) {
    SCOPED_TRACE(static_cast<int>(code));
    Put(kCountryCode, code);
    EXPECT_EQ(Shown(kCountry), country);
  }
}

TEST_F(InfoDialog, CountryNamesCoverTheKnownCodesAndNothingElse) {
  const std::vector<std::pair<int, const char*>> known{
      {2, "Belgium"},  {3, "Bulgaria"},       {7, "France"},       {8, "Germany"},
      {9, "Greece"},   {10, "United States"}, {11, "Hungary"},     {13, "Italy"},
      {15, "Norway"},  {16, "Poland"},        {18, "Romania"},     {20, "Russia"},
      {23, "England"}, {24, "Yugoslavia"},    {32, "Netherlands"},
  };
  // One object takes every result, so a short name also has to replace all of a longer one before
  // it. The longest, "United States", has 13 characters.
  common::FixedText<14> name;
  // The range goes beyond a byte on both sides. Code 258 would become 2, Belgium, if it were cut
  // to eight bits, and so would -254.
  for (int code = -300; code <= 300; ++code) {
    std::string expected = "Unidentified";
    for (const auto& [known_code, known_name] : known)
      if (known_code == code) expected = known_name;
    editor::GetCountry(name, code);
    EXPECT_EQ(name, expected) << code;
  }
}

TEST_F(InfoDialog, ShowsTheKillsAsASignedNumber) {
  // From 128 up the byte stands for its value less 256, so 200 is shown as 200 - 256 = -56.
  const std::vector<std::pair<std::uint8_t, const char*>> cases{
      {0, "0"}, {127, "127"}, {128, "-128"}, {200, "-56"}, {255, "-1"}};
  for (const auto& [kills, shown] : cases) {
    SCOPED_TRACE(static_cast<int>(kills));
    Put(kKillsByte, kills);
    EXPECT_EQ(Shown(kKills), shown);
  }
}

struct MountedCase {
  std::uint8_t low, high, mounted;
  bool enabled, ticked;
  std::uint8_t written;  // after a click on the box and OK
};

TEST_F(InfoDialog, MountedCanBeChangedOnlyWithATransportButAlwaysShowsItsState) {
  // The transport number is high * 256 + low. The first row has a low byte of 0 but still counts
  // as having a transport, which a test of the low byte alone would miss.
  const std::vector<MountedCase> cases{
      {0, 1, 0, true, false, 1},  // transport 256
      {5, 0, 1, true, true, 0},
      {0, 0, 1, false, true, 1},  // no transport, still mounted: kept
      {0, 0, 0, false, false, 0},
  };
  for (const MountedCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "transport " << (c.high * 256 + c.low) << " mounted " << int{c.mounted});
    ResetImage();
    Put(kTransportLow, c.low);
    Put(kTransportHigh, c.high);
    Put(kMountedByte, c.mounted);
    // The box is clicked in each case. When it is disabled the click does nothing, so OK writes
    // back the state it showed.
    Script({user::Inspect([&c](HeadlessDialog& d) {
              EXPECT_EQ(d.IsEnabled(kMounted), c.enabled);
              EXPECT_EQ(d.IsChecked(kMounted), c.ticked);
            }),
            user::Click(kMounted), user::Click(kIdOk)});
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(At(kMountedByte), c.written);
    EXPECT_EQ(At(kTransportLow), c.low);
    EXPECT_EQ(At(kTransportHigh), c.high);
  }
}

struct FlagCase {
  const char* what;
  std::uint8_t visible_copy, visible, mounted, has_moved, has_moved_copy;
  std::vector<int> clicks;
  bool visible_shown, has_moved_shown;
  // One expected value serves for a flag and its copy, since OK makes the two equal.
  std::uint8_t visible_written, mounted_written, has_moved_written;
};

TEST_F(InfoDialog, OkWritesBothCopiesOfEachFlagAsZeroOrOne) {
  // In the first row the visible copy is 0 and the visible byte 1: the box is ticked and both
  // become 1. In the second, 2 and 255 count as ticked and are stored as 1.
  const std::vector<FlagCase> cases{
      {"copies differ", 0, 1, 0, 0, 1, {}, true, false, 1, 0, 0},
      {"non-zero values", 7, 2, 255, 2, 9, {}, true, true, 1, 1, 1},
      {"boxes changed", 1, 0, 0, 1, 0, {kVisible, kHasMoved}, false, true, 1, 0, 0},
      {"all ticked, then cleared",
       1,
       1,
       1,
       1,
       1,
       {kVisible, kHasMoved, kMounted},
       true,
       true,
       0,
       0,
       0},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetImage();
    Put(kTransportLow, 3);  // so that "Mounted" can change
    Put(kVisibleCopy, c.visible_copy);
    Put(kVisibleByte, c.visible);
    Put(kMountedByte, c.mounted);
    Put(kHasMovedByte, c.has_moved);
    Put(kHasMovedCopy, c.has_moved_copy);
    const std::vector<std::uint8_t> before = Held();

    toolkit::headless::Script script{user::Inspect([&c](HeadlessDialog& d) {
      EXPECT_EQ(d.IsChecked(kVisible), c.visible_shown);
      EXPECT_EQ(d.IsChecked(kHasMoved), c.has_moved_shown);
    })};
    for (int id : c.clicks) script.push_back(user::Click(id));
    script.push_back(user::Click(kIdOk));
    Script(std::move(script));
    EXPECT_EQ(Open(), 1);

    EXPECT_EQ(At(kVisibleCopy), c.visible_written);
    EXPECT_EQ(At(kVisibleByte), c.visible_written);
    EXPECT_EQ(At(kMountedByte), c.mounted_written);
    EXPECT_EQ(At(kHasMovedByte), c.has_moved_written);
    EXPECT_EQ(At(kHasMovedCopy), c.has_moved_written);
    // Nothing but the five flag bytes changes.
    for (std::uint32_t flag : kFlagBytes) editor::DStr.SetByte(kPos + flag, before[kPos + flag]);
    EXPECT_EQ(Held(), before);
  }
}

TEST_F(InfoDialog, EveryWayOfCancellingWritesNothing) {
  for (const auto& close : EveryWayOfCancelling()) {
    ResetImage();
    // The transport lets "Mounted" change, and the flags are bytes OK would alter even without
    // clicks, such as a visible byte of 2. Any write on cancelling would therefore show.
    Put(kTransportLow, 1);
    Put(kVisibleCopy, 0);
    Put(kVisibleByte, 2);
    Put(kHasMovedByte, 1);
    Put(kHasMovedCopy, 0);
    const std::vector<std::uint8_t> before = Held();
    Script({user::Click(kMounted), user::Click(kVisible), user::Click(kHasMoved), close});
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(Held(), before);
  }
}

TEST_F(InfoDialog, ARecordNotWhollyInTheImageIsShownEmptyAndNeverWritten) {
  // The last position whose record fits is kImageSize - 49.
  for (std::uint32_t pos : {kImageSize - 48, kImageSize - 1, kImageSize, 0xFFFFFFFFu}) {
    // Position 152 needs bytes up to 200, one past the last. For 0xFFFFFFFF, adding 49 in 32 bits
    // wraps to 48, so a limit checked by that sum would let it through.
    SCOPED_TRACE(pos);
    const std::vector<std::uint8_t> before = Held();
    Script({user::Inspect([](HeadlessDialog& d) {
              EXPECT_EQ(d.Text(kName), "");
              EXPECT_EQ(d.Text(kCountry), "Unidentified");
              EXPECT_EQ(d.Text(kKills), "0");
              EXPECT_FALSE(d.IsEnabled(kMounted));
              for (int id : {kMounted, kVisible, kHasMoved}) EXPECT_FALSE(d.IsChecked(id));
            }),
            user::Click(kVisible), user::Click(kIdOk)});
    EXPECT_EQ(Open(pos), 0);
    EXPECT_EQ(Held(), before);
  }
}

TEST_F(InfoDialog, TheLastRecordOfTheImageIsShownAndWritten) {
  // That is position 151, whose record ends exactly on byte 199, the last of the image.
  const std::uint32_t pos = kImageSize - 49;
  editor::DStr.SetByte(pos, 'Z');
  editor::DStr.SetByte(pos + 1, 0);
  editor::DStr.SetByte(pos + kHasMovedByte, 1);
  // The copy starts at 0 while the byte read is 1, so finding 1 here afterwards proves that OK
  // wrote the record.
  editor::DStr.SetByte(pos + kHasMovedCopy, 0);
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Text(kName), "Z");
            EXPECT_TRUE(d.IsChecked(kHasMoved));
          }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(pos), 1);
  EXPECT_EQ(editor::DStr.Byte(pos + kHasMovedCopy), 1);
}

TEST_F(InfoDialog, ARecordRunningPastTheImageEndReadsAsEmptyAndOkWritesNothing) {
  LoadPatternImage(kPos + 40);  // the record runs past the image's end
  // The image has 100 bytes and the record would need 109. This byte, at 93, is inside, yet the
  // box stays unticked because the record is taken whole or not at all.
  Put(kVisibleByte, 1);
  const std::vector<std::uint8_t> before = Held();
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Text(kName), "");
            EXPECT_FALSE(d.IsChecked(kVisible));
          }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Held(), before);
}

TEST_F(InfoDialog, TemplateHasTheControlsInTabOrderWithoutSystemMenu) {
  const toolkit::Template* tmpl = toolkit::FindTemplate("Info");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->caption, "Information");
  EXPECT_EQ(tmpl->rect, (toolkit::Rect{193, 120, 146, 146}));
  EXPECT_EQ(tmpl->frame & toolkit::frame::kSystemMenu, 0u);

  const int none = toolkit::kNoId;
  // The ids are written as numbers, so renumbering or reordering the controls fails here even if
  // the named constants change along with the template.
  EXPECT_EQ(ControlIds(*tmpl),
            (std::vector<int>{none, 101, none, 102, 103, 104, 105, none, 106, 1, 2}));
  std::vector<std::string_view> labels;
  for (const toolkit::Control& c : tmpl->controls)
    if (c.id == toolkit::kNoId) labels.push_back(c.text);
  EXPECT_EQ(labels, (std::vector<std::string_view>{"Name :", "Country :", "Nr of kills :"}));
  const toolkit::Control* kills = toolkit::FindControl(*tmpl, kKills);
  ASSERT_NE(kills, nullptr);
  EXPECT_EQ(kills->kind, toolkit::Kind::Edit);
  EXPECT_EQ(kills->style, toolkit::style::kReadOnly);  // no border, no tab stop
}

}  // namespace
