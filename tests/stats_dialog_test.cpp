/*
 * Runs the statistics dialog on a headless toolkit and compares its fields, the image in memory
 * and the file on disk with a fixture file built in memory. A test installs a fixture, queues user
 * actions and message answers with Script, then calls Open, which plays that script until the
 * dialog closes. Inspect steps look at the dialog while it is open, and checks after Open look at
 * the disk and the recorded messages. The image, the shown position, the read-only flag and the
 * file opener are globals of stats, so the test class resets program state around each test. The
 * expected content is usually a copy of the fixture with the same edits, so comparing bytes also
 * catches a stray write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/file.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/backups/store.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/support/backups_root.h"
#include "tests/support/headless_test.h"
#include "tests/support/program_state.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/template_lists.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using stats::eqpImage;
using equipment::RecordPos;
using fixtures::EquipmentFile;
using fixtures::Stat;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;

using namespace stats::stat_ids;

// The statistic fields and the record bytes they stand for.
struct Field {
  // The control id in the template, used to type into the field and to read it.
  int id;
  // Also the byte offset inside a record: tests add it to RecordPos to look into the image.
  Stat stat;
};
// Listed by rising id, 103 to 116, which is also the order in which the dialog checks the fields.
// The date is absent because it fills two bytes, and the target type because it is read-only.
constexpr Field kFields[] = {
    {103, Stat::Val}, {104, Stat::Mvt}, {105, Stat::Spt}, {106, Stat::Fuel}, {107, Stat::Amm},
    {108, Stat::Int}, {109, Stat::Rng}, {110, Stat::Sa},  {111, Stat::Ha},   {112, Stat::Aa},
    {113, Stat::Na},  {114, Stat::Gd},  {115, Stat::Ad},  {116, Stat::Cd},
};

// Compared as a whole string, so both line breaks and the space after the first one count.
constexpr const char* kConfirm =
    "Saving these stats will modify the panzequp.eqp file.\n Are you sure you want to do this?\n";

// The fixture's classes cycle through 0 to 16, so line n of a class list is
// catalogue index code + 17 n.
constexpr int Index(int class_code, int line) { return class_code + EquipmentFile::kClasses * line; }

// A file that cannot be opened gives an empty vector, so a lost file shows up as a byte mismatch.
// The stream-buffer iterators keep whitespace bytes, which formatted reading would skip.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the place of stats::eqpOpen to imitate a read-only file. A mode with '+', such as "r+b",
// fails, while "rb" goes through to fopen, so the content can still be read.
std::FILE* RefuseWriting(const char* path, const char* mode) {
  if (std::string_view(mode).find('+') != std::string_view::npos) return nullptr;
  return std::fopen(path, mode);
}

// What the fields show for record `index` of `file`.
std::string ShownDate(const EquipmentFile& file, int index) {
  // Both parts are written without padding: month 6 and year 41 give "6/41", as the dialog shows
  // them.
  return std::to_string(file.Get(index, Stat::Month)) + "/" +
         std::to_string(file.Get(index, Stat::Year));
}

// Compares the date, the fourteen number fields and the shown position. The target type is left
// out, so tests that care about it check kTarget themselves.
void ExpectShows(const HeadlessDialog& d, const EquipmentFile& file, int index) {
  SCOPED_TRACE("record " + std::to_string(index));
  EXPECT_EQ(d.Text(kDate), ShownDate(file, index));
  for (const Field& field : kFields)
    EXPECT_EQ(d.Text(field.id), std::to_string(file.Get(index, field.stat))) << field.id;
  // Fields alone could match another record with equal values; the position proves which record a
  // later store would go to.
  EXPECT_EQ(stats::statPos, RecordPos(index));
}

// Relies on the ids from kDate to kTarget being consecutive, so the loop also covers the read-only
// target field.
void ExpectEmpty(const HeadlessDialog& d) {
  for (int id = kDate; id <= kTarget; ++id) EXPECT_EQ(d.Text(id), "") << id;
  // 0 means that no record is shown. It cannot be mistaken for a record, since record 0 starts
  // further into the file.
  EXPECT_EQ(stats::statPos, 0u);
}

// Gives each test its own directory, equipment file and backup root, with the program's global
// state reset before and after.
class StatsDialog : public HeadlessTest {
 protected:
  // The base is set up first and torn down last, so program state is reset while the headless
  // backend is in place.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetProgramState();
    // The settings hold the path in a text of fixed capacity. Checking here makes a temporary
    // directory with too long a name fail at once, not somewhere inside a test.
    ASSERT_LE(path_.string().size(), settings::PathText::kCapacity);
  }
  // Tests replace stats::eqpOpen and settings::szEqpName and mostly leave them so; this reset
  // keeps that from reaching the next test.
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // Writes `file` as the equipment file, reads the catalogue from it and
  // names it in the settings, as start-up does.
  void Install(const EquipmentFile& file) {
    // The file has to be on disk before LoadEQP reads it. An ASSERT that fails in this helper
    // leaves only the helper, not the calling test.
    ASSERT_TRUE(file.Write(path_));
    ASSERT_EQ(stats::LoadEQP(path_.string()), 1);
    // The dialog takes its path from here at each opening. A test may therefore rewrite path_
    // after Install to give the dialog another image while the list keeps the names read above.
    settings::szEqpName = path_.string();
  }
  // Reads the file again at each call, so it can be used inside a script to see the disk before
  // and after a save.
  std::vector<std::uint8_t> OnDisk() const { return ReadBytes(path_); }
  // Returns once the dialog has closed, so Script has to be called first. Objects that the
  // script's lambdas hold by reference must live until then.
  int Open() { return stats::View(nullptr); }

  // Counts exact matches among the messages of the whole test. After two openings the number
  // covers both.
  int Shown(std::string_view text) const {
    return static_cast<int>(std::ranges::count_if(
        backend.messages(), [&](const auto& m) { return m.text == text; }));
  }

  // Declared before the two members below because both are built from it; members are destroyed in
  // reverse, so the directory goes last. The backup root lies inside it, which keeps test backups
  // out of the user's own.
  TempDir dir_;
  BackupsInside backups_{dir_};
  const fs::path path_ = dir_ / "panzequp.eqp";
};

// ---- The template ----------------------------------------------------------

TEST_F(StatsDialog, TemplateStatHasTheControlsInTheirOrderAndPlaces) {
  // Asked for as "Stat" but named "STAT": the lookup does not depend on letter case.
  const toolkit::Template* stat = toolkit::FindTemplate("Stat");
  ASSERT_NE(stat, nullptr);
  EXPECT_EQ(stat->name, "STAT");
  EXPECT_EQ(stat->caption, "Edit statistics");
  // Rectangles are x, y, width and height. The right-hand fields start at 316 and are 26 wide, so
  // they end at 342, inside the width of 353.
  EXPECT_EQ(stat->rect, (toolkit::Rect{70, 87, 353, 212}));
  EXPECT_EQ(stat->font, "MS Sans Serif");
  EXPECT_EQ(stat->points, 8);
  EXPECT_EQ(stat->frame, toolkit::frame::kCaption | toolkit::frame::kModalFrame);

  // Class buttons row by row (left column class 0 to 8, right column 9 to 16
  // and "All"), the list, Save, the group, each field after its label, Exit,
  // and Changes in the room beside Exit.
  using toolkit::Kind;
  using toolkit::kNoId;
  using namespace toolkit::style;
  // A class button's id is 120 plus the class code, so going row by row mixes the columns: 120,
  // 129, 121, 130. Rows are 17 units apart: code 8 stands at 21 + 8 * 17 = 157. The order is part
  // of what is checked, since keyboard movement follows the order of the controls.
  constexpr toolkit::Control kExpected[] = {
      {120, Kind::RadioButton, "Infantry", {10, 21, 51, 12}, kTabStop},  // the run's stop
      {129, Kind::RadioButton, "Tact. Bomber", {67, 21, 55, 12}, 0},
      {121, Kind::RadioButton, "Tank", {10, 38, 51, 12}, 0},
      {130, Kind::RadioButton, "Level bomber", {67, 38, 55, 12}, 0},
      {122, Kind::RadioButton, "Recon", {10, 55, 51, 12}, 0},
      {131, Kind::RadioButton, "Submarine", {67, 55, 55, 12}, 0},
      {123, Kind::RadioButton, "Anti-tank", {10, 72, 51, 12}, 0},
      {132, Kind::RadioButton, "Destroyer", {67, 72, 55, 12}, 0},
      {124, Kind::RadioButton, "Artillery", {10, 89, 51, 12}, 0},
      {133, Kind::RadioButton, "Capital ship", {67, 89, 55, 12}, 0},
      {125, Kind::RadioButton, "Anti-aircraft", {10, 106, 51, 12}, 0},
      {134, Kind::RadioButton, "Carrier", {67, 106, 55, 12}, 0},
      {126, Kind::RadioButton, "Air-defense", {10, 123, 51, 12}, 0},
      {135, Kind::RadioButton, "Land transp", {67, 123, 55, 12}, 0},
      {127, Kind::RadioButton, "Fortification", {10, 140, 51, 12}, 0},
      {136, Kind::RadioButton, "Air transp", {67, 140, 55, 12}, 0},
      {128, Kind::RadioButton, "Fighter", {10, 157, 51, 12}, 0},
      {137, Kind::RadioButton, "All", {67, 157, 55, 12}, 0},
      {kGroup, Kind::GroupBox, "View", {6, 6, 120, 172}, 0},
      {kList, Kind::ListBox, "", {134, 10, 83, 173}, kNotify | kVScroll | kBorder | kTabStop},
      {kNoId, Kind::Static, "Date :", {225, 12, 21, 12}, 0},
      {kDate, Kind::Edit, "", {247, 10, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Val :", {225, 34, 21, 12}, 0},
      {103, Kind::Edit, "", {247, 32, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Mvt :", {225, 56, 21, 12}, 0},
      {104, Kind::Edit, "", {247, 54, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Spt :", {225, 78, 21, 12}, 0},
      {105, Kind::Edit, "", {247, 76, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Fuel :", {225, 100, 21, 12}, 0},
      {106, Kind::Edit, "", {247, 98, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Amm :", {225, 122, 21, 12}, 0},
      {107, Kind::Edit, "", {247, 120, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Int :", {225, 144, 21, 12}, 0},
      {108, Kind::Edit, "", {247, 142, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Rng :", {225, 166, 21, 12}, 0},
      {109, Kind::Edit, "", {247, 164, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Sa :", {294, 12, 21, 12}, 0},
      {110, Kind::Edit, "", {316, 10, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Ha :", {294, 34, 21, 12}, 0},
      {111, Kind::Edit, "", {316, 32, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Aa :", {294, 56, 21, 12}, 0},
      {112, Kind::Edit, "", {316, 54, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Na :", {294, 78, 21, 12}, 0},
      {113, Kind::Edit, "", {316, 76, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Gd :", {294, 100, 21, 12}, 0},
      {114, Kind::Edit, "", {316, 98, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Ad :", {294, 122, 21, 12}, 0},
      {115, Kind::Edit, "", {316, 120, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Cd :", {294, 144, 21, 12}, 0},
      {116, Kind::Edit, "", {316, 142, 26, 12}, kBorder | kTabStop},
      {kNoId, Kind::Static, "Tt :", {294, 166, 21, 12}, 0},
      {kTarget, Kind::Edit, "", {316, 164, 26, 12}, kBorder | kTabStop | kReadOnly},
      {kSave, Kind::DefPushButton, "Save", {118, 192, 50, 14}, kTabStop},
      {kExit, Kind::PushButton, "Exit", {185, 192, 50, 14}, kTabStop},
      {kChanges, Kind::PushButton, "Changes", {252, 192, 50, 14}, kTabStop},
  };
  ExpectControls(*stat, kExpected);
  // The buttons name the classes as the catalogue does.
  for (int code = 0; code < stats::kAll; ++code)
    EXPECT_EQ(toolkit::FindControl(*stat, kFirstClass + code)->text, equipment::ClassName(code));
}

// ---- Opening, showing and moving -------------------------------------------

TEST_F(StatsDialog, OpeningListsTheInfantryAndShowsTheFirstTypeUntilExitReleasesTheImage) {
  EquipmentFile file;
  // Values that differ from field to field, with 255 as the largest a byte holds, show that no
  // field reads its neighbour's byte or shows it as a signed number.
  file.Date(0, 6, 41).Set(0, Stat::Val, 123).Set(0, Stat::Cd, 255).Set(0, Stat::Tt, 3);
  Install(file);
  // The lambda runs later, inside Open, and refers to the local fixture, which outlives that call.
  Script({user::Inspect([&](HeadlessDialog& d) {
            EXPECT_TRUE(d.IsChecked(kInfantry));
            for (int id = 121; id <= 137; ++id) EXPECT_FALSE(d.IsChecked(id)) << id;
            std::vector<std::string> infantry;
            // Infantry is class 0, so its records are 0, 17, 34 and so on; the list has to keep
            // that order.
            for (int i = 0; i < equipment::kTypes; i += EquipmentFile::kClasses)
              infantry.push_back(EquipmentFile::DefaultName(i));
            EXPECT_EQ(d.Lines(kList), infantry);
            EXPECT_EQ(d.ListSelection(kList), 0);
            EXPECT_EQ(stats::sI, 0);
            EXPECT_EQ(d.Text(kDate), "6/41");
            EXPECT_EQ(d.Text(kVal), "123");
            EXPECT_EQ(d.Text(kLastStat), "255");
            EXPECT_EQ(d.Text(kTarget), "Naval");
            ExpectShows(d, file, 0);
            EXPECT_TRUE(d.IsEnabled(kSave));
            // The image is the complete file, not just the record shown, because a save writes it
            // back as a whole.
            EXPECT_TRUE(SameBytes(eqpImage.Bytes(), file.Bytes()));
          }),
          user::Click(kExit)});
  // With nothing edited, Exit closes without a question, which is why the script has no answer
  // after the click.
  EXPECT_EQ(Open(), 1);
  EXPECT_TRUE(eqpImage.Empty());
  EXPECT_TRUE(backend.messages().empty());
}

TEST_F(StatsDialog, TargetTypeShowsItsNameOrElseItsNumber) {
  struct Case {
    std::uint8_t code;
    const char* shown;
  };
  // 0 to 3 have names; 4 is the first code without one and 255 the last, and both appear as plain
  // numbers.
  constexpr Case kCases[] = {{0, "Soft"}, {1, "Hard"}, {2, "Air"}, {3, "Naval"}, {4, "4"}, {255, "255"}};
  EquipmentFile file;
  for (int line = 0; line < std::ssize(kCases); ++line)
    file.Set(Index(0, line), Stat::Tt, kCases[line].code);
  Install(file);
  toolkit::headless::Script script;
  for (int line = 0; line < std::ssize(kCases); ++line) {
    if (line > 0) script.push_back(user::Select(kList, line));
    // The line is captured by value because the step runs after this loop has ended; a reference
    // to it would dangle.
    script.push_back(user::Inspect([&, line](HeadlessDialog& d) {
      EXPECT_EQ(d.Text(kTarget), kCases[line].shown) << int(kCases[line].code);
    }));
  }
  // Stored records keep their target type, whatever it is.
  script.push_back(user::Click(kSave));
  // Only the question before the save needs an answer. Moving through the lines stored each record
  // with its own values, so there is no change to ask about at Exit.
  script.push_back(user::Answer(toolkit::kIdOk));
  script.push_back(user::Click(kExit));
  Script(std::move(script));
  Open();
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));
}

TEST_F(StatsDialog, ClassButtonsChooseTheTypesListed) {
  EquipmentFile file;
  Install(file);
  Script({user::Click(kTank), user::Inspect([&](HeadlessDialog& d) {
            // 424 types spread over 17 classes: class 1 holds 1, 18 and so on up to 409, which is
            // 25 lines. Class 16 ends at 407, as 424 would be past the last index, so it has 24.
            EXPECT_EQ(d.ListCount(kList), 25);
            EXPECT_EQ(d.ListLine(kList, 1), EquipmentFile::DefaultName(Index(1, 1)));
            EXPECT_EQ(d.ListSelection(kList), 0);
            ExpectShows(d, file, Index(1, 0));
          }),
          user::Click(kAirTransport), user::Inspect([&](HeadlessDialog& d) {
            EXPECT_EQ(d.ListCount(kList), 24);
            ExpectShows(d, file, Index(16, 0));
          }),
          user::Click(kAllClasses), user::Select(kList, 423), user::Inspect([&](HeadlessDialog& d) {
            EXPECT_EQ(d.ListCount(kList), equipment::kTypes);
            ExpectShows(d, file, 423);
            EXPECT_EQ(stats::sI, 423);
          }),
          user::Click(kExit)});
  Open();
}

TEST_F(StatsDialog, ClickingTheCheckedClassButtonStoresRefillsAndShowsTheFirstLine) {
  EquipmentFile file;
  Install(file);
  Script({user::Select(kList, 3), user::Type(kVal, "77"), user::Click(kInfantry),
          user::Inspect([&](HeadlessDialog& d) {
            EXPECT_TRUE(d.IsChecked(kInfantry));
            EXPECT_EQ(d.ListCount(kList), 25);
            EXPECT_EQ(d.ListSelection(kList), 0);
            EXPECT_EQ(stats::sI, 0);
            ExpectShows(d, file, 0);
            // The typed value went into the image under the old record before the list was
            // refilled. It is not on disk yet, so Exit asks, and the No below drops it.
            EXPECT_EQ(eqpImage.Byte(RecordPos(Index(0, 3)) + std::size_t(Stat::Val)), 77);
          }),
          user::Click(kExit), user::Answer(toolkit::kIdNo)});
  Open();
}

TEST_F(StatsDialog, DuplicateNamesShowAndStoreTheFirstRecordOfThatName) {
  EquipmentFile file;
  file.Name(Index(0, 1), "Twin").Name(Index(0, 2), "Twin");
  file.Set(Index(0, 1), Stat::Val, 11).Set(Index(0, 2), Stat::Val, 22);
  Install(file);
  Script({user::Select(kList, 2), user::Inspect([&](HeadlessDialog& d) {
            EXPECT_EQ(d.ListLine(kList, 2), "Twin");
            EXPECT_EQ(d.Text(kVal), "11");
            ExpectShows(d, file, Index(0, 1));
          }),
          user::Type(kVal, "99"), user::Select(kList, 0), user::Click(kSave),
          user::Answer(toolkit::kIdOk), user::Click(kExit)});
  Open();
  EquipmentFile expected = file;
  // Record 34 keeps its 22: only the first record of the name may change.
  expected.Set(Index(0, 1), Stat::Val, 99);
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
}

TEST_F(StatsDialog, EachOpeningReadsTheFileTheSettingsNameNow) {
  // Two files with different values tell whether an opening reads the disk again or reuses the
  // image of the one before.
  EquipmentFile first;
  first.Set(0, Stat::Val, 111);
  Install(first);
  EquipmentFile second;
  second.Set(0, Stat::Val, 222).Name(0, "Renamed");  // the catalogue is not read again
  const fs::path other = dir_ / "other.eqp";
  ASSERT_TRUE(second.Write(other));
  Script({user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(kVal), "111"); }),
          user::Click(kExit)});
  Open();
  settings::szEqpName = other.string();
  Script({user::Inspect([&](HeadlessDialog& d) {
            EXPECT_EQ(d.ListLine(kList, 0), EquipmentFile::DefaultName(0));
            EXPECT_EQ(d.Text(kVal), "222");
            ExpectShows(d, second, 0);
          }),
          user::Click(kExit)});
  Open();
}

// ---- Validation ------------------------------------------------------------

struct DateCase {
  // Typed into the date field as it stands, blanks included.
  const char* typed;
  int month;  // 0: refused
  // Has no meaning when the month is 0.
  int year;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DateCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class DateField : public StatsDialog, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateField, IsStoredOnlyWithAMonthOf1To12AndAYearOf30To45) {
  const DateCase c = GetParam();
  SCOPED_TRACE(c.typed);
  EquipmentFile file;
  Install(file);
  EquipmentFile expected = file;
  // An accepted date leads to the confirmation, and Exit then closes quietly. A refused one gives
  // an error box in place of the confirmation, and Exit asks about the text still waiting in the
  // field.
  if (c.month != 0) {
    Script({user::Type(kDate, c.typed), user::Click(kSave), user::Answer(toolkit::kIdOk),
            user::Click(kExit)});
    expected.Date(0, std::uint8_t(c.month), std::uint8_t(c.year));
  } else {
    Script({user::Type(kDate, c.typed), user::Click(kSave), user::Answer(),
            user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), kDate); }),
            user::Click(kExit), user::Answer(toolkit::kIdNo)});
  }
  Open();
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
  // Exactly one of the two messages appears in each case: the check comes before the question, so
  // a bad date does not reach it.
  EXPECT_EQ(Shown("Illegal Value!"), c.month == 0 ? 1 : 0);
  EXPECT_EQ(Shown(kConfirm), c.month == 0 ? 0 : 1);
}

// Each limit is tried with its neighbour: 1/30 and 12/45 pass, while months 0 and 13 and years 29
// and 46 fail. "6/41/2" ends at the second slash, blanks around a number are skipped, and "6/"
// reads as year 0, which is out of range.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateField,
    ::testing::Values(DateCase{"12/45", 12, 45}, DateCase{"1/30", 1, 30},
                      DateCase{"6/41/2", 6, 41}, DateCase{" 3 / 33", 3, 33},
                      DateCase{"13/40", 0, 0}, DateCase{"0/40", 0, 0}, DateCase{"6/29", 0, 0},
                      DateCase{"6/46", 0, 0}, DateCase{"641", 0, 0}, DateCase{"", 0, 0},
                      DateCase{"6/", 0, 0}));

struct NumberCase {
  const char* typed;
  // 0 is a value that can be stored, so -1 marks a refusal.
  int stored;  // -1: refused
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class StatisticField : public StatsDialog, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(StatisticField, IsStoredAsItsLeadingNumberWhenThatIs0To255) {
  const NumberCase c = GetParam();
  SCOPED_TRACE(c.typed);
  EquipmentFile file;
  Install(file);
  EquipmentFile expected = file;
  // As for the date, the refused path answers an error box, finds the focus in the bad field and
  // is asked about the unsaved text at Exit.
  if (c.stored >= 0) {
    Script({user::Type(kVal, c.typed), user::Click(kSave), user::Answer(toolkit::kIdOk),
            user::Click(kExit)});
    expected.Set(0, Stat::Val, std::uint8_t(c.stored));
  } else {
    Script({user::Type(kVal, c.typed), user::Click(kSave), user::Answer(),
            user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), kVal); }),
            user::Click(kExit), user::Answer(toolkit::kIdNo)});
  }
  Open();
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
  EXPECT_EQ(Shown("Illegal Value!"), c.stored < 0 ? 1 : 0);
}

// Text without a leading number counts as 0, so "" and "abc" are stored and not refused. 256 and
// -1 must be refused: cut down to a byte they would become 0 and 255.
INSTANTIATE_TEST_SUITE_P(
    Numbers, StatisticField,
    ::testing::Values(NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"12abc", 12},
                      NumberCase{"   7", 7}, NumberCase{"255", 255}, NumberCase{"0", 0},
                      NumberCase{"256", -1}, NumberCase{"-1", -1}, NumberCase{"1000", -1},
                      NumberCase{"12345678", -1}));

TEST_F(StatsDialog, TheFirstBadFieldFrom103To116ThenTheDateGetsTheFocusAndNothingIsStored) {
  EquipmentFile file;
  Install(file);
  const std::vector<std::uint8_t> before = file.Bytes();
  // Makes a step that compares the whole image. A good field next to a bad one must not be stored
  // either, such as the 50 typed first below.
  auto unchanged = [&] {
    return user::Inspect([&](HeadlessDialog&) { EXPECT_TRUE(SameBytes(eqpImage.Bytes(), before)); });
  };
  // The id is captured by value because the parameter is gone by the time the step runs.
  auto focus_on = [](int id) {
    return user::Inspect([id](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), id); });
  };
  // Three fields are bad at once: 300 in 105, -4 in 110, and the date. Save stops at 105; once
  // that is mended, selecting a line stops at 110, then a class button stops at the date. The
  // focus is first put on kVal, so finding it on kSpt proves that the check moved it.
  Script({user::Type(kVal, "50"), user::Type(kSpt, "300"), user::Type(kSa, "-4"),
          user::Type(kDate, "13/40"), user::Focus(kVal),
          user::Click(kSave), user::Answer(), focus_on(kSpt), unchanged(),
          user::Type(kSpt, "5"), user::Select(kList, 1), user::Answer(), focus_on(kSa), unchanged(),
          user::Type(kSa, "4"), user::Click(kTank), user::Answer(), focus_on(kDate), unchanged(),
          user::Type(kDate, "1/40"), user::Click(kSave), user::Answer(toolkit::kIdOk),
          user::Click(kExit)});
  Open();
  EXPECT_EQ(Shown("Illegal Value!"), 3);
  // Two kinds of message may appear here, the error and the confirmation, and each has its own
  // caption and buttons.
  for (const auto& m : backend.messages()) {
    EXPECT_EQ(m.owner, "STAT");
    EXPECT_EQ(m.icon, toolkit::Icon::Exclamation);
    if (m.text == "Illegal Value!") {
      EXPECT_EQ(m.caption, "Error");
      EXPECT_EQ(m.buttons, toolkit::Buttons::Ok);
    } else {
      EXPECT_EQ(m.text, kConfirm);
      EXPECT_EQ(m.caption, "Note");
      EXPECT_EQ(m.buttons, toolkit::Buttons::OkCancel);
    }
  }
  EquipmentFile expected = file;
  // The refused moves left record 0 shown, so the mended values are stored there and not in the
  // record or class that was chosen.
  expected.Set(0, Stat::Val, 50).Set(0, Stat::Spt, 5).Set(0, Stat::Sa, 4).Date(0, 1, 40);
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
}

TEST_F(StatsDialog, AStoredMonthOfZeroHoldsTheRecordUntilAValidDateIsTyped) {
  EquipmentFile file;
  // A month of 0 can come from the file itself. The dialog shows it as "0/40" but refuses to store
  // it, so the record cannot be left even though nothing was typed.
  file.Date(0, 0, 40);
  Install(file);
  // The same state is expected after a refused selection, class change and save. The names in the
  // list are checked too, since a class change must not refill it before the record is stored.
  auto still_on_first = [&] {
    return user::Inspect([&](HeadlessDialog& d) {
      EXPECT_EQ(d.Lines(kList)[0], EquipmentFile::DefaultName(0));
      EXPECT_EQ(d.ListSelection(kList), 0);
      EXPECT_EQ(d.Text(kDate), "0/40");
      EXPECT_EQ(d.Focus(), kDate);
      EXPECT_EQ(stats::statPos, RecordPos(0));
    });
  };
  // The clicked class button stays checked while the infantry is still listed. After "3/40" is
  // typed, the selection goes through and the list is still the old one.
  Script({user::Select(kList, 1), user::Answer(), still_on_first(),
          user::Click(kTank), user::Answer(), still_on_first(),
          user::Inspect([](HeadlessDialog& d) { EXPECT_TRUE(d.IsChecked(kTank)); }),
          user::Click(kSave), user::Answer(), still_on_first(),
          user::Type(kDate, "3/40"), user::Select(kList, 1),
          user::Inspect([&](HeadlessDialog& d) {
            ExpectShows(d, file, Index(0, 1));
            EXPECT_EQ(stats::sI, 1);
          }),
          user::Click(kExit), user::Answer(toolkit::kIdNo)});
  Open();
  EXPECT_EQ(Shown("Illegal Value!"), 3);
  // Save met the bad date before it could ask, so no confirmation was shown.
  EXPECT_EQ(Shown(kConfirm), 0);
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));
}

TEST_F(StatsDialog, AStoredMonthOfZeroDoesNotHoldAReadOnlyFile) {
  EquipmentFile file;
  file.Date(0, 0, 40);
  Install(file);
  // Set after Install and before Open, because opening the dialog is when it finds out whether the
  // file can be written.
  stats::eqpOpen = RefuseWriting;
  // In a read-only file leaving a record stores nothing, so the month of 0 is not checked and both
  // the list and the class buttons move on.
  Script({user::Select(kList, 1),
          user::Inspect([&](HeadlessDialog& d) { ExpectShows(d, file, Index(0, 1)); }),
          user::Select(kList, 0), user::Click(kTank),
          user::Inspect([&](HeadlessDialog& d) { ExpectShows(d, file, Index(1, 0)); }),
          user::Click(kExit)});
  Open();
  EXPECT_TRUE(backend.messages().empty());
}

TEST_F(StatsDialog, ARefusedSelectionGoesBackToTheLineShownWithoutASecondCheck) {
  EquipmentFile file;
  Install(file);
  Script({user::Select(kList, 2), user::Type(kMvt, "999"), user::Select(kList, 5), user::Answer(),
          user::Inspect([&](HeadlessDialog& d) {
            EXPECT_EQ(d.ListSelection(kList), 2);
            EXPECT_EQ(stats::sI, 2);
            EXPECT_EQ(d.Text(kMvt), "999");  // what the user typed stays
            EXPECT_EQ(d.Focus(), kMvt);
            EXPECT_EQ(stats::statPos, RecordPos(Index(0, 2)));
          }),
          user::Click(kExit), user::Answer(toolkit::kIdNo)});
  Open();
  EXPECT_EQ(backend.messages().size(), 2u);  // and the question at Exit
}

// ---- Saving ----------------------------------------------------------------

TEST_F(StatsDialog, ConfirmedSaveWritesEachFieldToItsOwnByteAndNeverTheTargetType) {
  EquipmentFile file;
  // The bytes after the last record belong to no type, and a save has to carry them over
  // unchanged.
  file.Set(0, Stat::Tt, 1).Trailing({0x5A, 0xA5, 0x00, 0xFF});
  Install(file);
  toolkit::headless::Script script;
  // The values 200 to 213 are all different and fit a byte, so two fields stored in each other's
  // place would be noticed.
  for (std::size_t i = 0; i < std::size(kFields); ++i)
    script.push_back(user::Type(kFields[i].id, std::to_string(200 + i)));
  script.push_back(user::Type(kDate, "11/44"));
  script.push_back(user::Type(kTarget, "Air"));  // read-only: takes no typing
  script.push_back(user::Inspect([](HeadlessDialog& d) {
    EXPECT_EQ(d.Text(kTarget), "Hard");
    d.SetText(kTarget, "Naval");  // even a changed text is not read back
  }));
  script.push_back(user::Click(kSave));
  script.push_back(user::Answer(toolkit::kIdOk));
  script.push_back(user::Click(kExit));
  Script(std::move(script));
  Open();
  // The target type keeps its 1 from the fixture, whatever text the read-only field was given
  // above.
  EquipmentFile expected = file;
  for (std::size_t i = 0; i < std::size(kFields); ++i)
    expected.Set(0, kFields[i].stat, std::uint8_t(200 + i));
  expected.Date(0, 11, 44);
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
}

TEST_F(StatsDialog, ExitWithoutAConfirmedSaveLeavesTheFileAsItWas) {
  EquipmentFile file;
  Install(file);
  // By the button, then by Escape, each told No when it asks; the second
  // opening reads the file afresh.
  Script({user::Type(kVal, "77"), user::Select(kList, 1), user::Type(kVal, "88"),
          user::Click(kExit), user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(Open(), 1);
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));
  // The first step shows that the values refused in the first opening were dropped with its image.
  Script({user::Inspect([&](HeadlessDialog& d) { ExpectShows(d, file, 0); }),
          user::Type(kVal, "77"), user::Select(kList, 1), user::Press(Key::Escape),
          user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(Open(), 1);
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));
  EXPECT_TRUE(eqpImage.Empty());
  // One question for each opening, even though two records were edited in the first.
  EXPECT_EQ(Shown("Save the changes to panzequp.eqp?"), 2);
}

TEST_F(StatsDialog, CancelledSaveKeepsTheChangesForALaterConfirmedSave) {
  EquipmentFile file;
  Install(file);
  const std::vector<std::uint8_t> before = file.Bytes();
  Script({user::Type(kVal, "77"), user::Select(kList, 1), user::Type(kVal, "66"),
          user::Click(kSave), user::Answer(toolkit::kIdCancel),
          user::Inspect([&](HeadlessDialog& d) {
            EXPECT_TRUE(SameBytes(OnDisk(), before));
            EXPECT_EQ(eqpImage.Byte(RecordPos(0) + std::size_t(Stat::Val)), 77);
            EXPECT_EQ(eqpImage.Byte(RecordPos(Index(0, 1)) + std::size_t(Stat::Val)), 66);
            EXPECT_EQ(d.Text(kVal), "66");
          }),
          user::Press(Key::Enter), user::Answer(toolkit::kIdOk), user::Click(kExit)});
  Open();
  EXPECT_EQ(Shown(kConfirm), 2);
  EquipmentFile expected = file;
  expected.Set(0, Stat::Val, 77).Set(Index(0, 1), Stat::Val, 66);
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
}

TEST_F(StatsDialog, AReadOnlyFileIsOnlyBrowsedForTheRestOfTheRun) {
  EquipmentFile file;
  Install(file);
  // Kept so that the file can be made writable again later in this test.
  const equipment::FileOpener normal = stats::eqpOpen;
  stats::eqpOpen = RefuseWriting;
  Script({user::Inspect([](HeadlessDialog& d) { EXPECT_FALSE(d.IsEnabled(kSave)); }),
          user::Type(kVal, "77"), user::Type(kDate, "nonsense"), user::Select(kList, 1),
          user::Select(kList, 0),
          user::Inspect([&](HeadlessDialog& d) {
            ExpectShows(d, file, 0);
            EXPECT_TRUE(SameBytes(eqpImage.Bytes(), file.Bytes()));
          }),
          user::Type(kVal, "77"), user::Press(Key::Enter), user::Click(kSave),
          user::Click(kExit)});
  Open();
  // The flag outlives the dialog, and the next opening finds Save disabled although the opener
  // works again.
  EXPECT_EQ(stats::RDONLY, 1);
  EXPECT_TRUE(backend.messages().empty());
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));

  // The file is writable again, but not for this run.
  stats::eqpOpen = normal;
  Script({user::Inspect([](HeadlessDialog& d) { EXPECT_FALSE(d.IsEnabled(kSave)); }),
          user::Click(kExit)});
  Open();

  // Stands for a new run: the flag is cleared, and the next opening tries the file afresh.
  stats::ResetStatsEditor();
  Script({user::Inspect([](HeadlessDialog& d) { EXPECT_TRUE(d.IsEnabled(kSave)); }),
          user::Click(kExit)});
  Open();
  EXPECT_EQ(stats::RDONLY, 0);
}

TEST_F(StatsDialog, AFileWithoutWritePermissionOpensReadOnly) {
  EquipmentFile file;
  Install(file);
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Tries the same kind of opening for update as a probe. Root may write in spite of the
  // permission bits, and the test would then have nothing to show.
  if (std::FILE* f = common::OpenFile(common::TextFromPath(path_).c_str(), "r+b")) {
    std::fclose(f);
    GTEST_SKIP() << "permissions do not keep this user from writing (root)";
  }
  Script({user::Inspect([&](HeadlessDialog& d) {
            EXPECT_FALSE(d.IsEnabled(kSave));
            ExpectShows(d, file, 0);
          }),
          user::Click(kExit)});
  Open();
  EXPECT_EQ(stats::RDONLY, 1);
}

// ---- Files that cannot be used ---------------------------------------------

TEST_F(StatsDialog, AFileThatCannotBeReadIsNamedAndTheDialogClosesAtOnce) {
  EquipmentFile file;
  Install(file);
  const fs::path missing = dir_ / "missing.eqp";
  // A directory exists but is no readable file. On Linux fopen may open one for reading and only
  // the read fails, so this covers a later failure than the missing path.
  for (const fs::path& path : {missing, dir_.path()}) {
    SCOPED_TRACE(path.string());
    settings::szEqpName = path.string();
    // Messages add up over both rounds, so the count is compared with the one from before this
    // opening.
    const std::size_t shown = backend.messages().size();
    // The error box is the only thing answered. No Exit is queued, because the dialog has to close
    // by itself.
    Script({user::Answer()});
    Open();
    ASSERT_EQ(backend.messages().size(), shown + 1);  // no confirmation: Save never ran
    const auto& message = backend.messages().back();
    EXPECT_NE(message.text.find(path.string()), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("cannot be opened"), std::string::npos) << message.text;
    EXPECT_EQ(message.caption, "Error");
    EXPECT_EQ(message.icon, toolkit::Icon::Exclamation);
    EXPECT_EQ(message.buttons, toolkit::Buttons::Ok);
    // The dialog closes before an Inspect step could run, so its final state is taken from the
    // backend.
    const auto closed = backend.last_closed("STAT");
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->IsChecked(kInfantry));
    EXPECT_EQ(closed->ListCount(kList), 0);
    ExpectEmpty(*closed);
    EXPECT_TRUE(eqpImage.Empty());
    // A file that cannot be opened at all must not turn the rest of the run read-only.
    EXPECT_EQ(stats::RDONLY, 0);
  }
  // Neither the failed opening nor the closing may create the file that was asked for.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));
}

TEST_F(StatsDialog, AFileOverTheLimitIsRefusedAsTooLargeAndOneAtTheLimitOpens) {
  EquipmentFile file;
  Install(file);
  const std::size_t limit = equipment::kMaxFileSize;
  // Growing the file adds zero bytes at its end. The records in front stay as they were, so a file
  // of exactly 16 MiB opens normally.
  fs::resize_file(path_, limit);
  Script({user::Click(kExit)});
  Open();
  EXPECT_TRUE(backend.messages().empty());

  fs::resize_file(path_, limit + 1);
  Script({user::Answer()});
  Open();
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_EQ(backend.messages()[0].text, "The equipment file \"" + path_.string() +
                                            "\" is too large to be edited (more than 16 MiB).");
  EXPECT_TRUE(eqpImage.Empty());
  // The refused file has not been cut to the limit.
  EXPECT_EQ(fs::file_size(path_), limit + 1);
}

TEST_F(StatsDialog, SaveThatCannotOpenTheFileSaysSoCreatesNothingAndKeepsTheChanges) {
  EquipmentFile file;
  Install(file);
  // The file is deleted while the dialog is open, so the image is all that is left of it. The
  // first answer confirms the save and the second closes the error box.
  Script({user::Type(kVal, "77"), user::Inspect([&](HeadlessDialog&) { fs::remove(path_); }),
          user::Click(kSave), user::Answer(toolkit::kIdOk), user::Answer(),
          user::Inspect([&](HeadlessDialog&) {
            EXPECT_FALSE(fs::exists(path_));
            EXPECT_EQ(eqpImage.Byte(RecordPos(0) + std::size_t(Stat::Val)), 77);
            // Puts the original content back, so the second save can open the file and write the
            // edit still held in the image.
            ASSERT_TRUE(file.Write(path_));
            WrittenLater(path_);
          }),
          user::Click(kSave), user::Answer(toolkit::kIdOk),  // the same bytes anew: no question
          user::Click(kExit)});
  Open();
  // The confirmation, the failure and the second confirmation. Exit adds none, since the image has
  // reached the disk by then.
  ASSERT_EQ(backend.messages().size(), 3u);
  const auto& failure = backend.messages()[1];
  EXPECT_NE(failure.text.find("was not saved"), std::string::npos) << failure.text;
  EXPECT_NE(failure.text.find(path_.string()), std::string::npos) << failure.text;
  EXPECT_EQ(failure.caption, "Error");
  EXPECT_EQ(failure.icon, toolkit::Icon::Exclamation);
  EXPECT_EQ(failure.buttons, toolkit::Buttons::Ok);
  EquipmentFile expected = file;
  expected.Set(0, Stat::Val, 77);
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));
}

// Save and OK with nothing edited: no write, no backup, nothing said.
TEST_F(StatsDialog, SaveAndOkWithoutAnEditWriteNothing) {
  Install(EquipmentFile());
  const auto modified = fs::last_write_time(path_) - std::chrono::hours(1);  // a write would show
  // Set before the dialog opens, so the moved time is the one it finds and not a change made
  // behind its back.
  fs::last_write_time(path_, modified);
  Script({user::Click(kSave), user::Answer(toolkit::kIdOk), user::Click(kExit)});
  Open();
  EXPECT_EQ(backend.messages().size(), 1u) << "only the question before a save";
  EXPECT_EQ(fs::last_write_time(path_), modified);
  // A backup belongs to a write, so a save with nothing to write must not leave one.
  EXPECT_TRUE(backups::List(backups_.root().string(), path_.string()).empty());
}

TEST_F(StatsDialog, SaveThatWritesTooFewBytesSaysTheFileWasNotSavedCompletely) {
  EquipmentFile file;
  Install(file);
  // The backup is written whole, then the file only in part.
  const common::WriteFault fault{static_cast<std::int64_t>(file.Bytes().size()) + 100, -1};
  Script({user::Type(kVal, "77"),
          user::Inspect([&](HeadlessDialog&) { common::SetWriteFault(fault); }),
          user::Click(kSave), user::Answer(toolkit::kIdOk), user::Answer(),
          user::Inspect([&](HeadlessDialog&) {
            common::SetWriteFault({});
            EXPECT_EQ(eqpImage.Byte(RecordPos(0) + std::size_t(Stat::Val)), 77);  // the edit stays
          }),
          user::Click(kExit), user::Answer(toolkit::kIdNo)});
  Open();
  // The fault is global. Clearing it again here covers a script that ended before its own clearing
  // step.
  common::SetWriteFault({});
  ASSERT_EQ(backend.messages().size(), 3u);  // and the question at Exit
  const auto listed = backups::List(backups_.root().string(), path_.string());
  ASSERT_EQ(listed.size(), 1u);
  // The backup is made before the file is touched, so it holds the old content in full.
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), file.Bytes()));
  EXPECT_EQ(backend.messages()[1].text,
            "panzequp.eqp could not be saved completely. Its previous content is in " +
                listed[0].path + ".");
  EXPECT_EQ(backend.messages()[1].caption, "Error");
}

// The parameter is the length in bytes to which the file is cut.
class ShortFile : public StatsDialog, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ShortFile, EmptiesTheFieldsOfMissingRecordsAndIsSavedAsItIs) {
  EquipmentFile file;
  Install(file);  // the catalogue comes from the whole file
  EquipmentFile cut = file;
  // The list still has its 25 names from the whole file, but no record is complete in the image,
  // so each line shows empty fields.
  cut.TruncateTo(GetParam());
  ASSERT_TRUE(cut.Write(path_));
  // "999" and "x" would be refused in a shown record. With no record shown there is nowhere to
  // store them, so they block neither a move, a class change nor the save.
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.ListCount(kList), 25);
            EXPECT_EQ(d.ListSelection(kList), 0);
            ExpectEmpty(d);
          }),
          user::Type(kVal, "999"), user::Type(kDate, "x"), user::Select(kList, 1),
          user::Inspect([](HeadlessDialog& d) { ExpectEmpty(d); }),
          user::Type(kVal, "999"), user::Click(kTank),
          user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.ListLine(kList, 0), EquipmentFile::DefaultName(1));
            ExpectEmpty(d);
          }),
          user::Type(kVal, "999"), user::Click(kSave), user::Answer(toolkit::kIdOk),
          user::Click(kExit)});
  Open();
  EXPECT_EQ(Shown(kConfirm), 1);
  EXPECT_EQ(backend.messages().size(), 1u);
  // The file keeps its cut length: saving does not fill it up to a full set of records.
  EXPECT_TRUE(SameBytes(OnDisk(), cut.Bytes()));
}

// Record 0 ends at byte 102: these files hold none of it, or only part.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortFile,
                         ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{51},
                                           std::size_t{52}, std::size_t{101}));

TEST_F(StatsDialog, ARecordEndingAtTheEndOfTheFileIsEditedAndOneByteLessHidesIt) {
  EquipmentFile file;
  Install(file);
  // The first byte after record 17. A file of exactly this length still holds the record whole.
  const std::size_t end = RecordPos(Index(0, 1)) + EquipmentFile::kRecordSize;
  EquipmentFile cut = file;
  cut.TruncateTo(end);
  ASSERT_TRUE(cut.Write(path_));
  Script({user::Select(kList, 1),
          user::Inspect([&](HeadlessDialog& d) { ExpectShows(d, file, Index(0, 1)); }),
          user::Type(kVal, "77"), user::Select(kList, 2),
          user::Inspect([](HeadlessDialog& d) { ExpectEmpty(d); }),
          user::Click(kSave), user::Answer(toolkit::kIdOk), user::Click(kExit)});
  Open();
  EquipmentFile expected = cut;
  expected.Set(Index(0, 1), Stat::Val, 77);
  EXPECT_TRUE(SameBytes(OnDisk(), expected.Bytes()));

  // Now the record lacks its last byte, and a record held only in part is treated like a missing
  // one.
  cut.TruncateTo(end - 1);
  ASSERT_TRUE(cut.Write(path_));
  Script({user::Select(kList, 1), user::Inspect([](HeadlessDialog& d) { ExpectEmpty(d); }),
          user::Click(kExit)});
  Open();
}

TEST_F(StatsDialog, AnEmptyClassShowsNothingAndBlocksNothing) {
  EquipmentFile file;
  // Class 11 is the submarines, button 131. Moving its records to class 0 leaves it without a
  // type, while record 0 stays the first infantry line.
  for (int line = 0; Index(11, line) < equipment::kTypes; ++line) file.Class(Index(11, line), 0);
  Install(file);
  Script({user::Click(kSubmarine), user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.ListCount(kList), 0);
            // -1 means that no line is selected, which is the normal state of an empty list.
            EXPECT_EQ(d.ListSelection(kList), -1);
            ExpectEmpty(d);
          }),
          user::Type(kVal, "999"), user::Type(kDate, "x"), user::Click(kSave),
          user::Answer(toolkit::kIdOk), user::Click(kSubmarine), user::Click(kInfantry),
          user::Inspect([&](HeadlessDialog& d) { ExpectShows(d, file, 0); }),
          user::Click(kExit)});
  Open();
  EXPECT_EQ(backend.messages().size(), 1u);
  EXPECT_TRUE(SameBytes(OnDisk(), file.Bytes()));
}

TEST_F(StatsDialog, RandomFilesOfAnyLengthAreBrowsedWithinTheImage) {
  // A fixed seed gives the same files in each run, so a failure can be repeated.
  std::mt19937 random(424);
  for (int round = 0; round < 6; ++round) {
    // Lengths run from 0 to 99 bytes beyond a full file, so a file may end inside a record or
    // carry extra bytes.
    std::vector<std::uint8_t> bytes(random() % (EquipmentFile::kFullSize + 100));
    std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random()); });
    {
      // The inner block closes the stream, and so flushes it, before LoadEQP reads the file.
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    SCOPED_TRACE(bytes.size());
    // Clears the read-only flag left by the round before.
    stats::ResetStatsEditor();
    ASSERT_EQ(stats::LoadEQP(path_.string()), 1);
    settings::szEqpName = path_.string();
    // Random dates and months are mostly out of range and would hold a writable record. Read-only
    // browsing stores nothing, so each line can be reached.
    stats::eqpOpen = RefuseWriting;
    toolkit::headless::Script script{user::Click(kAllClasses)};
    for (int line = 1; line < equipment::kTypes; ++line) script.push_back(user::Select(kList, line));
    script.push_back(user::Inspect([&](HeadlessDialog& d) {
      EXPECT_EQ(d.ListSelection(kList), equipment::kTypes - 1);
      // The last line shows the first record of its name, if the file holds it.
      const auto index = stats::FindEqp(d.ListLine(kList, equipment::kTypes - 1));
      ASSERT_TRUE(index);
      const bool held = RecordPos(*index) + EquipmentFile::kRecordSize <= bytes.size();
      // A shown record gives some text here for any code, a name or a number, so an empty field
      // means that no record is shown.
      EXPECT_EQ(d.Text(kTarget).empty(), !held);
      EXPECT_EQ(stats::statPos, held ? RecordPos(*index) : 0u);
    }));
    script.push_back(user::Click(kExit));
    Script(std::move(script));
    Open();
  }
}

// ---- The file operations on their own --------------------------------------

TEST_F(StatsDialog, LoadAllEqpReadsTheWholeFileOrLeavesTheImageAlone) {
  EquipmentFile file;
  // More than one record's length of extra bytes: they must be loaded as they are and not taken
  // for another type.
  file.Trailing(std::vector<std::uint8_t>(70, 0xEE));
  Install(file);
  ASSERT_EQ(stats::LoadAllEqp(), 1);
  EXPECT_TRUE(SameBytes(eqpImage.Bytes(), file.Bytes()));
  EXPECT_EQ(stats::RDONLY, 0);
  // The failed load returns 0 and keeps both the earlier image and the flag, so the content read
  // before is not lost.
  settings::szEqpName = (dir_ / "missing.eqp").string();
  EXPECT_EQ(stats::LoadAllEqp(), 0);
  EXPECT_TRUE(SameBytes(eqpImage.Bytes(), file.Bytes()));
  EXPECT_EQ(stats::RDONLY, 0);
}

TEST_F(StatsDialog, SaveAllEqpLeavesExactlyTheImageAfterABackupWithoutCreatingTheFile) {
  EquipmentFile file;
  Install(file);
  ASSERT_EQ(stats::LoadAllEqp(), 1);
  // Edits the last record in the image directly, without a dialog.
  ASSERT_TRUE(stats::StoreStatistic(RecordPos(423), equipment::kStatistics[0], 77));
  {
    // Makes the file longer than the image after the image was read, as another program might.
    std::ofstream grow(path_, std::ios::binary | std::ios::app);
    grow << "tail";
  }
  const std::vector<std::uint8_t> grown = OnDisk();
  // Message boxes shown without a dialog take their answers from the script too.
  Script({user::Answer(toolkit::kIdYes)});  // it changed on disk since it was read
  ASSERT_EQ(stats::SaveAllEqp(nullptr), 1);
  // The added "tail" is gone: the file ends where the image ends and is not merely overwritten
  // from the front.
  EXPECT_TRUE(SameBytes(OnDisk(), EquipmentFile(file).Set(423, Stat::Val, 77).Bytes()));
  const auto listed = backups::List(backups_.root().string(), path_.string());
  ASSERT_FALSE(listed.empty());
  // The backup is taken from the disk at the time of saving, so it includes the "tail" that the
  // save removes.
  EXPECT_TRUE(SameBytes(ReadBytes(listed[0].path), grown));

  settings::szEqpName = (dir_ / "missing.eqp").string();
  // Answers the error box. The return value is 0, and no file is created under the missing name.
  Script({user::Answer()});
  EXPECT_EQ(stats::SaveAllEqp(nullptr), 0);
  EXPECT_FALSE(fs::exists(dir_ / "missing.eqp"));
}

TEST_F(StatsDialog, SaveStatsStoresOnlyAtTheStartOfARecordInsideTheImage) {
  EquipmentFile file;
  file.Trailing(std::vector<std::uint8_t>(60, 0xEE));  // room for one more "record"
  Install(file);
  ASSERT_EQ(stats::LoadAllEqp(), 1);
  // Built from the template without View, so SaveStats can be called with positions that the
  // dialog itself would not pass.
  HeadlessDialog dialog(backend, *toolkit::FindTemplate("STAT"), 0);
  dialog.SetText(kDate, "2/33");
  for (const Field& field : kFields) dialog.SetText(field.id, "9");
  // Covers the bytes beside a record's start and the end of the regular file, where the extra 60
  // bytes could hold one more record. The largest values would wrap past 0 if a record's length
  // were added to them in 32 bits.
  for (std::uint32_t pos : {0u, 1u, 51u, 53u, RecordPos(1) - 1, equipment::kFileSize,
                            equipment::kFileSize + 5, UINT32_MAX - 10, UINT32_MAX}) {
    // The result is 1 although nothing is stored: the fields themselves are valid, so no error is
    // shown and the caller may go on.
    EXPECT_EQ(stats::SaveStats(dialog, pos), 1) << pos;
    EXPECT_TRUE(SameBytes(eqpImage.Bytes(), file.Bytes())) << pos;
  }
  // 423 is the last record, so the same fields that were ignored above are stored here.
  EXPECT_EQ(stats::SaveStats(dialog, RecordPos(423)), 1);
  EquipmentFile expected = file;
  for (const Field& field : kFields) expected.Set(423, field.stat, 9);
  expected.Date(423, 2, 33);
  EXPECT_TRUE(SameBytes(eqpImage.Bytes(), expected.Bytes()));
  EXPECT_TRUE(backend.messages().empty());
}

}  // namespace
