/*
 * Scripts user actions against the options dialog on a headless backend and checks what reaches
 * the global settings. The tests that open the dialog queue their whole script first, because
 * Open() returns only once the dialog has closed, with 1 after an accepted OK and 0 after a
 * cancel. They then compare the settings with a snapshot or with literal values, and sometimes
 * read the messages and chooser requests the backend recorded. As the settings are globals, the
 * fixture puts them back to known values before each test, and loops over cases do so again for
 * each case.
 */
#include "dialogs/options/options_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file.h"
#include "dialogs/options/options_dialog_ids.h"
#include "settings/settings.h"
#include "tests/support/headless_test.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/template_lists.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using toolkit::headless::HeadlessDialog;

using namespace options::options_ids;
using toolkit::kIdCancel;
using toolkit::kIdOk;

constexpr const char* kOldPath = "c:\\game\\data\\panzequp.eqp";
constexpr const char* kOldDir = "c:\\game\\data";

// Everything the dialog may change.
struct Settings {
  // Held as text rather than numbers, so that a change from "0015" to "15" counts as a difference.
  std::vector<std::string> presets;
  std::array<std::int16_t, settings::kFlags> flags;
  std::string eqp_name;
  // Compares all three members, so one check also catches a change to a slot or flag the test did
  // not mean to touch. The chooser's directory, szDirName, is not part of the snapshot, since
  // browsing changes it even when the dialog is then cancelled.
  friend bool operator==(const Settings&, const Settings&) = default;
};

Settings Current() {
  Settings s{{}, settings::MaxTrue, settings::szEqpName.str()};
  for (const auto& preset : settings::MaxArr) s.presets.push_back(preset.str());
  return s;
}

// Writes the globals directly, past the dialog's own checks, so a test can start from values an
// accepted OK would not store, such as "0015" or a flag of -3.
void SetPresets(const std::array<const char*, settings::kPresets>& texts,
                const std::array<std::int16_t, settings::kFlags>& flags) {
  for (std::size_t i = 0; i < texts.size(); ++i) settings::MaxArr[i] = texts[i];
  settings::MaxTrue = flags;
}

class OptionsDialog : public HeadlessTest {
 protected:
  // The settings are filled last, so the known values stand whatever the earlier resets touch.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetProgramState();
    ResetSettings();
  }
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // A real equipment file for the chooser to return.
  std::string MakeEquipmentFile() {
    const fs::path file = dir_ / "panzequp.eqp";
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete on disk before its path is returned.
    std::ofstream(file, std::ios::binary) << "x";
    return file.string();
  }

  // The presets are plain numbers within their limits and the flags are 0 or 1, so an OK without
  // edits leaves them as they are. Tests that expect just one changed slot depend on this.
  static void ResetSettings() {
    settings::szEqpName = kOldPath;
    settings::szDirName = kOldDir;
    SetPresets({"599", "15", "255", "255", "8", "5"}, {1, 1, 1, 1, 1, 1, 0});
  }

  int Open() { return options::Option(nullptr); }

  TempDir dir_;
};

TEST_F(OptionsDialog, OpensWithThePresetsUnchangedThePathAndTheFocusOnOk) {
  // The texts must appear exactly as stored, even "" and "abc", because opening does not
  // normalise. Any flag other than 0 shows as ticked, so 2 and -3 both do.
  SetPresets({"0015", "", "abc", "255", "8", "5"}, {1, 0, 2, 0, -3, 0, 1});
  Script({user::Inspect([](HeadlessDialog& d) {
            const std::array<const char*, 6> shown{"0015", "", "abc", "255", "8", "5"};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Text(kFirstValue + i), shown[i]) << i;
            EXPECT_EQ(d.Text(kPath), kOldPath);
            const std::array<bool, 7> ticked{true, false, true, false, true, false, true};
            for (int i = 0; i < 7; ++i) EXPECT_EQ(d.IsChecked(kFirstFlag + i), ticked[i]) << i;
            EXPECT_EQ(d.Focus(), kIdOk);
          }),
          user::Click(kIdCancel)});
  EXPECT_EQ(Open(), 0);
}

TEST_F(OptionsDialog, LimitsAreSetAgainAtEveryOpening) {
  // Neither planted number is 599 or 255, so the checks on max below hold only if opening the
  // dialog sets the limits anew.
  options::MaxLim.fill({1000, 0});
  Script({user::Type(kFirstValue, "600"), user::Click(kIdOk), user::Answer(),
          user::Click(kIdCancel)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(options::MaxLim[0].max, 599);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(options::MaxLim[i].max, 255) << i;
  for (const auto& limit : options::MaxLim) EXPECT_EQ(limit.min, 0);
}

struct Accepted {
  int slot;
  const char* typed;
  const char* stored;
};

TEST_F(OptionsDialog, ValuesInRangeAreStoredAsTheirNormalisedText) {
  // A value is read as a leading number and stored back as plain decimal text, with 0 where there
  // are no digits. "0000000599" gives 0 because at most the first seven characters count, all
  // zeros here; an eighth would already give 5.
  std::vector<Accepted> cases{
      {0, "599", "599"}, {0, "0", "0"},          {0, "abc", "0"},        {3, "", "0"},
      {0, "042", "42"},  {1, "+42", "42"},       {2, "42abc", "42"},     {4, " 42", "42"},
      {5, "42", "42"},   {0, "0000000599", "0"}, {5, "0000000599", "0"},
  };
  // Adds the upper bound of slots 1 to 5; that of slot 0, 599, is in the table above.
  for (int slot = 1; slot < 6; ++slot) cases.push_back({slot, "255", "255"});
  for (const Accepted& c : cases) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + " typed \"" + c.typed + "\"");
    ResetSettings();
    // Starts from the defaults and changes one slot, so the comparison also proves that the other
    // presets, the flags and the path stayed put.
    Settings expected = Current();
    expected.presets[static_cast<std::size_t>(c.slot)] = c.stored;
    Script({user::Type(kFirstValue + c.slot, c.typed), user::Click(kIdOk)});
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(Current(), expected);
  }
  EXPECT_TRUE(backend.messages().empty());
}

struct Refused {
  int slot;
  const char* typed;
};

TEST_F(OptionsDialog, ValuesOutOfRangeAreRefusedWithTheFocusOnTheirField) {
  // "12345678" is refused even if cut to seven characters, as 1234567 is still far above 599 and
  // 255.
  std::vector<Refused> cases{{0, "600"}, {0, "12345678"}, {3, "12345678"}};
  for (int slot = 1; slot < 6; ++slot) cases.push_back({slot, "256"});
  for (int slot = 0; slot < 6; ++slot) cases.push_back({slot, "-1"});
  // Messages pile up in the backend over all cases of the loop, so each refusal must add exactly
  // one to this count.
  std::size_t shown = 0;
  for (const Refused& c : cases) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + " typed \"" + c.typed + "\"");
    ResetSettings();
    const Settings before = Current();
    const int field = kFirstValue + c.slot;
    // A refused OK leaves the dialog open. The message has to be answered before the focus can be
    // inspected, and a cancel is needed to end the run.
    Script({user::Type(field, c.typed), user::Click(kIdOk), user::Answer(),
            user::Inspect([field](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), field); }),
            user::Click(kIdCancel)});
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(Current(), before);
    // Stops the test if the count is wrong, so that back() is not called on an empty list.
    ASSERT_EQ(backend.messages().size(), ++shown);
    const auto& message = backend.messages().back();
    EXPECT_EQ(message.owner, "OPTIONS");
    EXPECT_EQ(message.text, "Illegal Value!");
    EXPECT_EQ(message.caption, "Error");
    EXPECT_EQ(message.icon, toolkit::Icon::Exclamation);
    EXPECT_EQ(message.buttons, toolkit::Buttons::Ok);
  }
}

TEST_F(OptionsDialog, OnlyTheFirstBadFieldIsReportedUntilTheUserCorrectsIt) {
  // Both fields are out of range at the first OK, yet only the strength is reported. Once it is
  // 20, the second OK reports the -5, and the third stores everything, which makes two messages in
  // all.
  Script({user::Type(kStrengthValue, "256"), user::Type(kEntrenchmentValue, "-5"),
          user::Click(kIdOk), user::Answer(),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), kStrengthValue); }),
          user::Type(kStrengthValue, "20"), user::Click(kIdOk), user::Answer(),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), kEntrenchmentValue); }),
          user::Type(kEntrenchmentValue, "7"), user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(backend.messages().size(), 2u);
  EXPECT_EQ(Current().presets, (std::vector<std::string>{"599", "20", "255", "255", "7", "5"}));
}

TEST_F(OptionsDialog, ARefusedOkStoresNeitherValuesNorFlagsNorPath) {
  const std::string chosen = MakeEquipmentFile();
  const Settings before = Current();
  // Only the 300 is out of range. The path, the flags and the strength of 20 would be acceptable
  // alone, so this shows that one bad field holds back the whole set.
  Script({user::Click(kBrowse), user::Choose(chosen), user::Click(kFirstFlag),
          user::Click(kUnmoved), user::Type(kStrengthValue, "20"), user::Type(kMovesValue, "300"),
          user::Click(kIdOk), user::Answer(), user::Click(kIdCancel)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Current(), before);
}

TEST_F(OptionsDialog, OkStoresTheTickedFlagsAsOneAndZero) {
  SetPresets({"599", "15", "255", "255", "8", "5"}, {2, 0, 1, -3, 1, 0, 0});
  // The first flag goes from 2 (ticked) to 0, the second from 0 to 1 and the last from 0 to 1. The
  // untouched -3 is stored as 1.
  Script({user::Click(kFirstFlag), user::Click(kFirstFlag + 1), user::Click(kUnmoved),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(settings::MaxTrue, (std::array<std::int16_t, 7>{0, 1, 1, 1, 1, 0, 1}));
}

TEST_F(OptionsDialog, OkWithoutChangesStillNormalisesEveryPreset) {
  SetPresets({"0015", "+7", "", "255abc", " 8", "5"}, {2, 1, 1, 1, 1, 1, 2});
  Script({user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(Current().presets, (std::vector<std::string>{"15", "7", "0", "255", "8", "5"}));
  EXPECT_EQ(settings::MaxTrue, (std::array<std::int16_t, 7>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(settings::szEqpName, kOldPath);
}

TEST_F(OptionsDialog, EveryWayOfCancellingStoresNothing) {
  for (const auto& close : EveryWayOfCancelling()) {
    ResetSettings();
    const Settings before = Current();
    Script({user::Type(kFirstValue, "100"), user::Type(kAmmoValue, "12"),
            user::Click(kFirstFlag + 2), user::Click(kUnmoved), close});
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(Current(), before);
  }
}

TEST_F(OptionsDialog, CancelAfterBrowseKeepsThePathWhileTheChooserKeepsItsDirectory) {
  const std::string chosen = MakeEquipmentFile();
  // The chooser's directory is stored as soon as a file is chosen, whereas the path waits in the
  // field for OK.
  Script({user::Click(kBrowse), user::Choose(chosen),
          user::Inspect([&](HeadlessDialog& d) { EXPECT_EQ(d.Text(kPath), chosen); }),
          user::Click(kIdCancel)});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(settings::szEqpName, kOldPath);
  EXPECT_EQ(settings::szDirName, dir_.path().string());
}

TEST_F(OptionsDialog, OkAfterBrowseStoresTheChosenPath) {
  const std::string chosen = MakeEquipmentFile();
  Script({user::Click(kBrowse), user::Choose(chosen), user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(settings::szEqpName, chosen);
  EXPECT_EQ(settings::szDirName, dir_.path().string());
}

TEST_F(OptionsDialog, APathBeyondAsciiIsShownAndStoredAsTheFileSystemNamesIt) {
  // Each accented letter is a two-byte UTF-8 sequence. The hex escapes end where they should
  // because the letters after them, n and r, are not hex digits.
  const fs::path folder = dir_ / common::PathFromText("G\xC3\xA9n\xC3\xA9ral");
  fs::create_directory(folder);
  const std::string chosen = common::TextFromPath(folder / "panzequp.eqp");
  std::ofstream(folder / "panzequp.eqp", std::ios::binary) << "x";
  Script({user::Click(kBrowse), user::Choose(chosen), user::Inspect([&](HeadlessDialog& d) {
            EXPECT_EQ(toolkit::TextKindOf(*toolkit::FindControl(d.Tmpl(), kPath)),
                      toolkit::TextKind::FileName);
            EXPECT_EQ(d.Text(kPath), chosen);
          }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(settings::szEqpName, chosen);
  EXPECT_EQ(settings::szDirName, common::TextFromPath(folder));
}

// 79 characters, not bytes: 79 accented letters are stored whole, 80 refused.
TEST_F(OptionsDialog, APathOf79CharactersIsStoredWholeAndOneOf80Refused) {
  const std::string fits = AccentedPath(dir_.path(), 79, ".eqp");
  const std::string too_long = AccentedPath(dir_.path(), 80, ".eqp");
  for (const std::string& path : {fits, too_long})
    std::ofstream(common::PathFromText(path), std::ios::binary) << "x";
  // The path that is too long comes first, to show that its refusal leaves the old path in the
  // field and the dialog ready for another browse.
  Script({user::Click(kBrowse), user::Choose(too_long), user::Answer(),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kPath), kOldPath); }),
          user::Click(kBrowse), user::Choose(fits),
          user::Inspect([&](HeadlessDialog& d) { EXPECT_EQ(d.Text(kPath), fits); }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(settings::szEqpName, fits);
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_NE(backend.messages()[0].text.find("is too long to be used (at most 79 characters)."),
            std::string::npos)
      << backend.messages()[0].text;
}

TEST_F(OptionsDialog, ACancelledChooserLeavesThePathFieldAndEveryBrowseOffersEquipmentFiles) {
  Script({user::Click(kBrowse), user::CancelChooser(), user::Click(kBrowse), user::CancelChooser(),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kPath), kOldPath); }),
          user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(settings::szEqpName, kOldPath);
  EXPECT_EQ(settings::szDirName, kOldDir);
  const std::vector<toolkit::FileFilter> eqp{{"Panzeqp (*.eqp)", "*.eqp"}};
  ASSERT_EQ(backend.chooser_requests().size(), 2u);
  for (const auto& request : backend.chooser_requests()) EXPECT_EQ(request.filters, eqp);
}

TEST_F(OptionsDialog, ThePathFieldCannotBeTypedInto) {
  // The typed text must have no effect, so OK still succeeds and stores the old path.
  Script({user::Type(kPath, "d:\\other.eqp"), user::Click(kIdOk)});
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(settings::szEqpName, kOldPath);
}

TEST_F(OptionsDialog, TemplateHasTheControlsInTabOrderWithoutSystemMenu) {
  const toolkit::Template* tmpl = toolkit::FindTemplate("Options");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->caption, "Options");
  EXPECT_EQ(tmpl->rect, (toolkit::Rect{156, 90, 181, 165}));
  EXPECT_EQ(tmpl->font, "MS Sans Serif");
  EXPECT_EQ(tmpl->points, 8);
  EXPECT_EQ(tmpl->frame & toolkit::frame::kSystemMenu, 0u);

  const int none = toolkit::kNoId;
  // The order of this list is the tab order. Flags 109 to 114 alternate with value fields 102 to
  // 107, while 115, the seventh flag, has no value. Both ranges must stay consecutive, since the
  // tests reach them as kFirstFlag + i and kFirstValue + i. The two entries without an id are the
  // static labels checked below.
  EXPECT_EQ(ControlIds(*tmpl), (std::vector<int>{none, 109, 102, 110, 103, 111, 104, 112, 105, 113,
                                                 106, 114, 107, 115, none, 101, 108, 1, 2}));
  std::vector<std::string_view> labels;
  for (const toolkit::Control& c : tmpl->controls)
    if (c.kind == toolkit::Kind::Static) labels.push_back(c.text);
  EXPECT_EQ(labels, (std::vector<std::string_view>{
                        "Set val to be used by \"Max\"",
                        "Location of panzequp.eqp : \n (should be in the \"dat\" directory on "
                        "your CD)"}));
  EXPECT_EQ(toolkit::FindControl(*tmpl, kIdOk)->kind, toolkit::Kind::DefPushButton);
  EXPECT_EQ(toolkit::FindControl(*tmpl, 110)->text, "Strenght :");
}

}  // namespace
