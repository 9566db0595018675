/*
 * Checks how the bytes of an equipment file become names and class codes, and how these are
 * filtered into a list box, searched by name and read by number. Most tests build a file with
 * EquipmentFile, write it to a temporary folder and load it with LoadEQP into the globals
 * stats::eqpStr and stats::eqpClass. A small dialog on the headless back end then gives the list
 * builders and CheckR something to work on; its script has to be queued before DialogBoxParam runs
 * it. The globals outlive a test, so the fixture resets them before and after. ReadCatalogue is
 * tested as well, which returns a catalogue of its own and leaves the globals alone.
 */
#include "model/equipment/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/support/headless_test.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using fixtures::EquipmentFile;
using toolkit::headless::HeadlessDialog;
using Lines = std::vector<std::string>;

// A dialog with the class buttons and the list of the statistics editor.
using namespace stats::stat_ids;

// The position follows from the id: kFirstClass sits at y 10, the next id at 22, the one after at
// 34.
constexpr toolkit::Control Radio(int id) {
  return {id, toolkit::Kind::RadioButton, "class", {10, 10 + 12 * (id - kFirstClass), 50, 10}, 0};
}

// The class buttons run from 120 to 137 without a gap, because CheckR answers with a button's
// distance from the first id it is given: from 120, button 125 gives 5 and button 137 gives 17.
constexpr std::array kListsControls{
    Radio(120), Radio(121), Radio(122), Radio(123), Radio(124), Radio(125),
    Radio(126), Radio(127), Radio(128), Radio(129), Radio(130), Radio(131),
    Radio(132), Radio(133), Radio(134), Radio(135), Radio(136), Radio(137),
    toolkit::Control{kList, toolkit::Kind::ListBox, "", {70, 10, 80, 200},
                     toolkit::style::kBorder | toolkit::style::kVScroll | toolkit::style::kNotify},
    toolkit::Control{kExit, toolkit::Kind::PushButton, "Exit", {70, 215, 40, 14}, 0},
};
// The tests open this template as "Lists" while it is registered as "LISTS", so they rely on a
// lookup that ignores case.
constexpr toolkit::Template kLists{.name = "LISTS",
                                   .caption = "Lists",
                                   .rect = {0, 0, 160, 235},
                                   .font = "MS Sans Serif",
                                   .points = 8,
                                   .frame = toolkit::frame::kCaption | toolkit::frame::kModalFrame,
                                   .window_name = "",
                                   .controls = kListsControls};
// Runs while the program's globals are initialised, ahead of the tests. A failure can't be
// asserted at this point, so the result is kept for SetUp to check.
const bool registered = toolkit::RegisterTemplate(kLists);

// Only command 2 has an effect; it is how a script's click on kExit ends the modal loop. The
// buttons and the list need no handling here, since the tests fill and read them directly from
// Inspect steps.
bool LISTSDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Command && message.id == 2) dialog.End(0);
  return true;
}

using Builder = void (*)(toolkit::Dialog&, int, int);

struct Listed {
  Lines lines;
  // Differs from both selections the tests expect, 0 for the first line and -1 for none, so a
  // result that was never filled in can't pass as a real one.
  int selection = -2;
  friend bool operator==(const Listed&, const Listed&) = default;
};

// GoogleTest finds this overload by its argument type and uses it in failure messages. It prints
// the number of lines because a list can hold all 424 names.
void PrintTo(const Listed& listed, std::ostream* out) {
  *out << listed.lines.size() << " lines, selection " << listed.selection;
}

class Catalogue : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to open a
    // dialog that isn't registered.
    ASSERT_TRUE(registered);
    ResetProgramState();
  }
  // Undoes SetUp in reverse order: the program's state is reset while the headless base is still
  // set up.
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // Hands on LoadEQP's result, 1 for a file that was read and 0 for one that could not be opened.
  // The write is checked with EXPECT_TRUE because the ASSERT macros can't be used in a function
  // that returns a value. A later call in the same test overwrites the file.
  int Load(const EquipmentFile& file) {
    const fs::path path = dir_ / "panzequp.eqp";
    EXPECT_TRUE(file.Write(path));
    return stats::LoadEQP(path.string());
  }
  int LoadBytes(const std::vector<std::uint8_t>& bytes) {
    const fs::path path = dir_ / "bytes.eqp";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadEQP opens the file. Binary mode keeps bytes that look like line ends from being
    // translated.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return stats::LoadEQP(path.string());
  }

  // What `builder` puts into the list for `filter`.
  Listed List(Builder builder, int filter) {
    Listed listed;
    // The builder needs a live dialog, so it runs inside a step, and the results are copied out
    // before the click on kExit closes the dialog. Capturing by reference is sound because
    // DialogBoxParam returns only after the steps have run.
    Script({user::Inspect([&](HeadlessDialog& d) {
              builder(d, kList, filter);
              listed.lines = d.Lines(kList);
              listed.selection = d.ListSelection(kList);
            }),
            user::Click(kExit)});
    toolkit::DialogBoxParam("Lists", nullptr, LISTSDLGPROC);
    return listed;
  }

  TempDir dir_;
};

// The names of the builder's entries of class `code`, in file order.
Lines NamesOfClass(const EquipmentFile& file, int code) {
  Lines names;
  // Uses the default names even for entries that were renamed with Name(), so a test that renames
  // entries has to build its own expected list.
  for (int i = 0; i < EquipmentFile::kTypes; ++i)
    if (file.ClassOf(i) == code) names.push_back(EquipmentFile::DefaultName(i));
  return names;
}

// Names count from 1 and indices from 0: index 0 is "Type 001" and index 423 is "Type 424".
Lines AllDefaultNames() {
  Lines names;
  for (int i = 0; i < EquipmentFile::kTypes; ++i) names.push_back(EquipmentFile::DefaultName(i));
  return names;
}

TEST_F(Catalogue, ClassesHaveTheTextsOfTheirButtons) {
  const char* expected[] = {"Infantry",     "Tank",         "Recon",         "Anti-tank",
                            "Artillery",    "Anti-aircraft", "Air-defense",  "Fortification",
                            "Fighter",      "Tact. Bomber", "Level bomber",  "Submarine",
                            "Destroyer",    "Capital ship", "Carrier",       "Land transp",
                            "Air transp"};
  for (int code = 0; code < equipment::kClasses; ++code)
    EXPECT_EQ(equipment::ClassName(code), expected[code]) << code;
  // The codes just outside 0 to 16 on either side give an empty text, so a caller can pass a code
  // straight from a file.
  EXPECT_EQ(equipment::ClassName(-1), "");
  EXPECT_EQ(equipment::ClassName(17), "");
}

TEST_F(Catalogue, ARecordGivesItsNameAndClassAndIsListedUnderThatClass) {
  EquipmentFile file;
  file.Name(5, "Panzrex").Class(5, 1);
  ASSERT_EQ(Load(file), 1);
  EXPECT_EQ(stats::eqpStr[5], "Panzrex");
  EXPECT_EQ(stats::eqpClass[5], 1);
  // The other 423 entries have to keep their own names and classes; a record read at a shifted
  // position would show up here.
  for (int i = 0; i < EquipmentFile::kTypes; ++i) {
    if (i == 5) continue;
    ASSERT_EQ(stats::eqpStr[std::size_t(i)], EquipmentFile::DefaultName(i)) << i;
    ASSERT_EQ(stats::eqpClass[std::size_t(i)], file.ClassOf(i)) << i;
  }

  Lines tanks;
  for (int i = 0; i < EquipmentFile::kTypes; ++i)
    if (file.ClassOf(i) == 1) tanks.push_back(i == 5 ? "Panzrex" : EquipmentFile::DefaultName(i));
  // The comparison below is about order and filtering, which needs a list of several lines.
  ASSERT_GT(tanks.size(), 2u);
  int filter = -1;
  // The click checks the Tank button, and its place in the range is the class code given to entry
  // 5 above. The range ends at 131, the main window's All button, and not at 137, which is All in
  // the statistics editor.
  Script({user::Click(kTank),
          user::Inspect([&](HeadlessDialog& d) { filter = stats::CheckR(d, 120, 131); }),
          user::Click(kExit)});
  toolkit::DialogBoxParam("Lists", nullptr, LISTSDLGPROC);
  EXPECT_EQ(filter, 1);
  EXPECT_EQ(List(stats::GetList2, filter), (Listed{tanks, 0}));
  EXPECT_EQ(stats::FindEqp("Panzrex"), 5);
}

// The name field is 20 bytes long, but the twentieth byte never becomes part of the name. "Twenty
// characters!!!" fills the whole field without a zero byte and loses its last exclamation mark;
// "Nineteen characters" comes through whole.
TEST_F(Catalogue, NamesAreTakenUpToTheirZeroByteAndAtMost19Characters) {
  // The length 5 keeps the bytes after the zero, where a plain literal would end at "Ab". The
  // literal after \xDF is split because the letter e is a hex digit and would otherwise be read as
  // part of the escape.
  const struct {
    const char* what;
    std::string field;
    std::string expected;
  } cases[] = {
      {"19 characters", "Nineteen characters", "Nineteen characters"},
      {"20 characters without a zero byte", "Twenty characters!!!", "Twenty characters!!"},
      {"a zero byte inside", std::string("Ab\0Cd", 5), "Ab"},
      {"an empty name", "", ""},
      {"bytes of 128 and more", "Stra\xDF" "e \xE9\xFF", "Stra\xDF" "e \xE9\xFF"},
  };
  EquipmentFile file;
  for (std::size_t k = 0; k < std::size(cases); ++k) file.Name(int(k) * 7, cases[k].field);
  ASSERT_EQ(Load(file), 1);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    EXPECT_EQ(stats::eqpStr[k * 7], cases[k].expected);
    // The class byte comes directly after the name field, so a name that fills its field must
    // leave it as it was.
    EXPECT_EQ(stats::eqpClass[k * 7], file.ClassOf(int(k) * 7));
  }
}

TEST_F(Catalogue, AllInTheMainWindowListsEveryEntryWithTheClassesItHasNoButtonFor) {
  EquipmentFile file;
  ASSERT_EQ(Load(file), 1);
  // In the main window the place after class 10 is All, so classes 11 to 16 can't be picked there.
  // Each must have entries in the fixture, or the comparison below would say nothing about them.
  for (int code = 11; code <= 16; ++code) ASSERT_FALSE(NamesOfClass(file, code).empty());
  EXPECT_EQ(List(stats::GetList2, stats::kMainAll), (Listed{AllDefaultNames(), 0}));
}

TEST_F(Catalogue, ClassesFrom17OnAreListedOnlyUnderAll) {
  EquipmentFile file;
  // 17 is the first code without a class name and 255 the largest one a byte can hold.
  file.Name(3, "Oddity A").Class(3, 17).Name(4, "Oddity B").Class(4, 255);
  ASSERT_EQ(Load(file), 1);
  auto has_odd = [](const Listed& listed) {
    return std::ranges::count(listed.lines, "Oddity A") +
           std::ranges::count(listed.lines, "Oddity B");
  };
  for (int code = 0; code < equipment::kClasses; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(has_odd(List(stats::GetViewList, code)), 0);
    EXPECT_EQ(has_odd(List(stats::GetTransList, code)), 0);
    // GetList2 takes kMainAll to mean All although the same number is also a class code, so it is
    // asked only for the codes below it.
    if (code < stats::kMainAll) {
      EXPECT_EQ(has_odd(List(stats::GetList2, code)), 0);
    }
  }
  EXPECT_EQ(has_odd(List(stats::GetList2, stats::kMainAll)), 2);
  EXPECT_EQ(has_odd(List(stats::GetViewList, stats::kAll)), 2);
  EXPECT_EQ(has_odd(List(stats::GetTransList, stats::kAll)), 2);
}

TEST_F(Catalogue, EachBuilderFillsItsListInCatalogueOrder) {
  EquipmentFile file;
  // AllClasses comes first, since it would overwrite the single classes set after it. What remains
  // is class 15 at indices 2 and 40, the names "Type 003" and "Type 041", and class 16 at index 7,
  // "Type 008".
  file.AllClasses(0).Class(2, 15).Class(40, 15).Class(7, 16);
  ASSERT_EQ(Load(file), 1);
  const Lines land{"Type 003", "Type 041"};
  Lines with_none = AllDefaultNames();
  with_none.insert(with_none.begin(), stats::kNoTransport);
  // A class without entries leaves the lists of GetList2 and GetViewList empty with selection -1.
  // GetTransList puts "<None>" first whatever the filter, so its list has at least that line and
  // its selection is 0.
  const struct {
    const char* what;
    Builder builder;
    int filter;
    Listed expected;
  } cases[] = {
      {"main window, one class", stats::GetList2, 15, {land, 0}},
      {"main window, a class without entries", stats::GetList2, 5, {{}, -1}},
      {"statistics, one class", stats::GetViewList, 15, {land, 0}},
      {"statistics, a class without entries", stats::GetViewList, 5, {{}, -1}},
      {"statistics, All", stats::GetViewList, stats::kAll, {AllDefaultNames(), 0}},
      {"transport, one class", stats::GetTransList, 16, {{"<None>", "Type 008"}, 0}},
      {"transport, a class without entries", stats::GetTransList, 5, {{"<None>"}, 0}},
      {"transport, All", stats::GetTransList, stats::kAll, {with_none, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(List(c.builder, c.filter), c.expected);
  }
}

TEST_F(Catalogue, TheStatisticsListStartsAgainAtItsFirstLine) {
  EquipmentFile file;
  ASSERT_EQ(Load(file), 1);
  // Any value but 0 would do: it has to survive GetList2 and be set back to 0 by GetViewList,
  // which makes the reset part of filling the statistics list only.
  stats::sI = 7;
  List(stats::GetList2, 3);
  EXPECT_EQ(stats::sI, 7);
  List(stats::GetViewList, 3);
  EXPECT_EQ(stats::sI, 0);
}

TEST_F(Catalogue, ADuplicateNameIsListedTwiceButFoundAsTheFirst) {
  EquipmentFile file;
  file.AllClasses(4).Name(10, "Twin").Name(20, "Twin");
  ASSERT_EQ(Load(file), 1);
  EXPECT_EQ(std::ranges::count(List(stats::GetList2, 4).lines, "Twin"), 2);
  // The search goes by index and stops at the first match, so the second "Twin" at index 20 can't
  // be reached by its name.
  EXPECT_EQ(stats::FindEqp("Twin"), 10);
  EXPECT_EQ(stats::FindEqp("Type 001"), 0);
  EXPECT_EQ(stats::FindEqp("Type 424"), 423);
  // A match has to be exact: another case, a shorter text and an added space all fail. The empty
  // text finds nothing here because each entry of this file has a name.
  for (const char* other : {"twin", "Twi", "Twin ", ""}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(stats::FindEqp(other), std::nullopt);
  }
}

TEST_F(Catalogue, TheFirstCheckedButtonGivesTheFilter) {
  // The lowest checked id in the range decides: with 133 and 126 checked and a start of 120 the
  // answer is 126 - 120 = 6, not 13. If nothing in the range is checked the answer is 1, even when
  // a button outside it is. The last range runs to 140, past the ids the dialog has, and still
  // gives 136 - 130 = 6.
  const struct {
    const char* what;
    std::vector<int> checked;
    int first, last;
    int expected;
  } cases[] = {
      {"nothing checked", {}, 120, 137, 1},
      {"the first button", {120}, 120, 137, 0},
      {"a middle button", {125}, 120, 137, 5},
      {"All of the statistics editor", {137}, 120, 137, 17},
      {"All of the main window", {131}, 120, 131, 11},
      {"a checked button outside the range", {137}, 120, 131, 1},
      {"two checked buttons", {133, 126}, 120, 137, 6},
      {"a range reaching past the template", {136}, 130, 140, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Not a possible answer in this table, so a step that didn't run would show. Each case opens a
    // new dialog, so checks don't carry over.
    int filter = -1;
    Script({user::Inspect([&](HeadlessDialog& d) {
              for (int id : c.checked) d.Check(id, true);
              filter = stats::CheckR(d, c.first, c.last);
            }),
            user::Click(kExit)});
    toolkit::DialogBoxParam("Lists", nullptr, LISTSDLGPROC);
    EXPECT_EQ(filter, c.expected);
  }
}

TEST_F(Catalogue, BeforeAnyLoadEveryEntryIsAnEmptyNameOfClass0) {
  EquipmentFile file;
  ASSERT_EQ(Load(file), 1);
  // Clearing after a load shows that the loaded names and classes are really dropped.
  stats::ClearCatalogue();
  // An empty name still takes a line: class 0 and All both list 424 empty lines with the first one
  // selected, while class 1 has none.
  const Lines empty(EquipmentFile::kTypes, "");
  EXPECT_EQ(List(stats::GetList2, 0), (Listed{empty, 0}));
  EXPECT_EQ(List(stats::GetList2, stats::kMainAll), (Listed{empty, 0}));
  EXPECT_EQ(List(stats::GetList2, 1), (Listed{{}, -1}));
}

TEST_F(Catalogue, AShortFileFillsTheEntriesPastItsEndWithEmptyNamesOfClass0) {
  // Records start at 52 and are 50 bytes long, so record 10 starts at 552. Cutting at 557 leaves
  // the five characters "Type ", at 572 the whole name field but no class, and at 573 the class
  // byte too. One byte less than the full size cuts only the end of record 423, whose name and
  // class are still read.
  const struct {
    const char* what;
    std::size_t length;
    int complete;            // entries read in full
    std::string cut_name;    // the name of the entry after them
    bool cut_class;          // whether that entry's class byte was there
  } cases[] = {
      {"an empty file", 0, 0, "", false},
      {"the header alone, cut short", 30, 0, "", false},
      {"ten records and 5 bytes", EquipmentFile::RecordPos(10) + 5, 10, "Type ", false},
      {"ten records and a name", EquipmentFile::RecordPos(10) + 20, 10, "Type 011", false},
      {"ten records, a name and a class", EquipmentFile::RecordPos(10) + 21, 10, "Type 011", true},
      {"all but the last byte", EquipmentFile::kFullSize - 1, 423, "Type 424", true},
  };
  EquipmentFile file;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Truncates a copy, so the next case starts from the whole file again.
    ASSERT_EQ(Load(EquipmentFile(file).TruncateTo(c.length)), 1);
    for (int i = 0; i < EquipmentFile::kTypes; ++i) {
      const auto index = std::size_t(i);
      SCOPED_TRACE(i);
      if (i < c.complete) {
        ASSERT_EQ(stats::eqpStr[index], EquipmentFile::DefaultName(i));
        ASSERT_EQ(stats::eqpClass[index], file.ClassOf(i));
      } else if (i == c.complete) {
        ASSERT_EQ(stats::eqpStr[index], c.cut_name);
        ASSERT_EQ(stats::eqpClass[index], c.cut_class ? file.ClassOf(i) : 0);
      } else {
        ASSERT_EQ(stats::eqpStr[index], "");
        ASSERT_EQ(stats::eqpClass[index], 0);
      }
    }
  }
}

TEST_F(Catalogue, AFileThatCannotBeOpenedLeavesTheCatalogueAsItWas) {
  EquipmentFile file;
  file.Name(0, "Kept");
  ASSERT_EQ(Load(file), 1);
  const auto names = stats::eqpStr;
  const auto classes = stats::eqpClass;
  // One path has nothing behind it, the other exists but is a folder; both count as files that
  // can't be opened.
  for (const fs::path& path : {dir_ / "missing.eqp", dir_.path()}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(stats::LoadEQP(path.string()), 0);
    EXPECT_EQ(stats::eqpStr[0], "Kept");
    auto same = [](const auto& a, const auto& b) { return a.view() == b.view(); };
    EXPECT_TRUE(std::ranges::equal(stats::eqpStr, names, same));
    EXPECT_EQ(stats::eqpClass, classes);
  }
}

TEST_F(Catalogue, RandomFilesGiveTheirBytesAndNothingMore) {
  // The fixed seed gives the same files on each run, so a failure can be repeated from its round
  // and entry.
  std::mt19937 random(99);
  for (int round = 0; round < 40; ++round) {
    // Lengths run from 0 to 199 bytes past a full file, so both cut files and files with extra
    // bytes at the end occur.
    std::vector<std::uint8_t> bytes(random() % (equipment::kFileSize + 200));
    // Extra zeros, about one byte in three, make many names end inside their field instead of at
    // the limit of 19.
    for (auto& b : bytes) b = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random());
    ASSERT_EQ(LoadBytes(bytes), 1);
    for (int i = 0; i < equipment::kTypes; ++i) {
      const std::size_t pos = equipment::RecordPos(i);
      std::string name;
      // Works out the expected name independently of the loader: it stops at the first zero, after
      // 19 bytes or at the end of the file. The class below is 0 when the file ends before its
      // byte.
      for (std::size_t p = pos; p < bytes.size() && p < pos + 19 && bytes[p] != 0; ++p)
        name.push_back(static_cast<char>(bytes[p]));
      const std::uint8_t code = pos + 20 < bytes.size() ? bytes[pos + 20] : 0;
      ASSERT_EQ(stats::eqpStr[std::size_t(i)], name) << "round " << round << ", entry " << i;
      ASSERT_EQ(stats::eqpClass[std::size_t(i)], code) << "round " << round << ", entry " << i;
    }
  }
}

TEST_F(Catalogue, AValueReadFromBytesLooksUpNumbersAndNames) {
  EquipmentFile file;
  file.Name(0, "First").Class(0, 9).Name(423, "Last").Class(423, 16).Name(7, "First");
  const equipment::Catalogue catalogue = equipment::ReadCatalogue(file.Bytes());
  // Numbers start at 1, with 0 and anything above 424 giving an empty name and no class. Find
  // answers with an index from 0 instead, so "Last" is number 424 here but 423 below. Number 8
  // reaches the second "First", which Find never returns.
  const struct {
    std::uint16_t number;
    std::string_view name;
    std::optional<std::uint8_t> code;
  } numbers[] = {
      {0, "", std::nullopt},    {1, "First", 9},           {8, "First", file.ClassOf(7)},
      {424, "Last", 16},        {425, "", std::nullopt},   {65535, "", std::nullopt},
  };
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.number);
    EXPECT_EQ(catalogue.NameOf(n.number), n.name);
    EXPECT_EQ(catalogue.ClassOf(n.number), n.code);
  }
  EXPECT_EQ(catalogue.Find("First"), 0);
  EXPECT_EQ(catalogue.Find("Last"), 423);
  EXPECT_EQ(catalogue.Find("Type 002"), 1);
  EXPECT_EQ(catalogue.Find("first"), std::nullopt);
  // A value of its own: the editor's catalogue is not touched.
  EXPECT_EQ(stats::eqpStr[0], "");
}

TEST_F(Catalogue, AValueOfEmptyOrCutBytesKeepsWhatIsThere) {
  const equipment::Catalogue empty = equipment::ReadCatalogue({});
  EXPECT_TRUE(std::ranges::all_of(empty.names, [](const auto& name) { return name.empty(); }));
  EXPECT_TRUE(std::ranges::all_of(empty.classes, [](std::uint8_t code) { return code == 0; }));
  // An empty text is compared like any other and matches the first entry without a name.
  EXPECT_EQ(empty.Find(""), 0);

  EquipmentFile file;
  // Record 2 ends inside its name; record 1 is whole.
  const auto cut = EquipmentFile(file).TruncateTo(EquipmentFile::RecordPos(2) + 3).Bytes();
  // NameOf and ClassOf count from 1, so number 3 is the record at index 2. Three of its bytes are
  // left, which gives "Typ" and class 0.
  const equipment::Catalogue catalogue = equipment::ReadCatalogue(cut);
  EXPECT_EQ(catalogue.NameOf(2), EquipmentFile::DefaultName(1));
  EXPECT_EQ(catalogue.ClassOf(2), file.ClassOf(1));
  EXPECT_EQ(catalogue.NameOf(3), EquipmentFile::DefaultName(2).substr(0, 3));
  EXPECT_EQ(catalogue.ClassOf(3), 0);
  EXPECT_EQ(catalogue.NameOf(4), "");
  // Indices 0 and 1 are whole and index 2 still has "Typ", so 3 is the first entry with an empty
  // name.
  EXPECT_EQ(catalogue.Find(""), 3);
}

TEST_F(Catalogue, TheFixtureLaysOutTheFrameByteByByte) {
  EquipmentFile file;
  file.Name(1, "Ab").Class(1, 9).Set(1, fixtures::Stat::Val, 201).Date(1, 6, 41)
      .Trailing({7, 8, 9});
  const std::vector<std::uint8_t> bytes = file.Bytes();
  // A header of 52 bytes, 424 records of 50 and the three trailing bytes make 21255. The other
  // tests take their expected values from this fixture, so its layout is pinned with plain
  // numbers.
  ASSERT_EQ(bytes.size(), 52u + 424u * 50u + 3u);
  EXPECT_EQ(bytes[0], EquipmentFile::HeaderByte(0));
  EXPECT_EQ(bytes[51], EquipmentFile::HeaderByte(51));
  // Record 1 starts at 52 + 50 = 102; the offsets added to it below are places inside the record,
  // such as 20 for the class.
  EXPECT_EQ(std::string(bytes.begin() + 102, bytes.begin() + 105), std::string("Ab\0", 3));
  EXPECT_EQ(bytes[102 + 20], 9);
  EXPECT_EQ(bytes[102 + 41], 201);
  EXPECT_EQ(bytes[102 + 46], 6);
  EXPECT_EQ(bytes[102 + 47], 41);
  // A value that was not set keeps the fixture's default, so setting one byte leaves its
  // neighbours alone.
  EXPECT_EQ(bytes[102 + 29], EquipmentFile::DefaultStat(1, 29));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 3, bytes.end()),
            (std::vector<std::uint8_t>{7, 8, 9}));
}

}  // namespace
