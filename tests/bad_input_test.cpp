// Files a user may pick that are not what they should be: saved games too
// short or oddly marked, equipment files cut short or with odd names and
// classes, settings files of one huge line or of nothing but line ends. Each
// is opened the way the program opens it; none may crash or reach outside a
// buffer (the sanitizers watch), and each gives the behaviour the rules say,
// with a clear message where one is due.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/backups_root.h"
#include "tests/support/headless_test.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace window_ids = editor::main_window_ids;
namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using Bytes = std::vector<std::uint8_t>;

// ---- What each kind of file must give ---------------------------------------------

// A saved game, loaded in the main window after a good one.
struct GameOutcome {
  std::optional<std::string> refusal{};  // the Error box of a refused load
  int side1 = 0, side0 = 0;              // units listed when it loads
  std::string first_line{};              // the first unit listed on side 1
  bool save_refused = false;             // Save stops at "Illegal Value!"
};

// An equipment file, read as the catalogue and opened in the statistics editor.
struct EquipmentOutcome {
  std::vector<std::pair<int, std::string>> names;  // catalogue index, name read
  std::vector<std::pair<int, int>> classes;        // catalogue index, class code read
  std::vector<int> all_only;                       // listed under "All" and nowhere else
  std::vector<int> not_held;                       // records the file does not hold whole
};

// A settings file read at start-up; before it, every value is "old".
struct SettingsOutcome {
  std::string eqp, dir;
  std::string presets;  // the six presets, each followed by a blank
};

struct BadInput {
  const char* name;
  std::function<Bytes()> bytes;
  std::variant<GameOutcome, EquipmentOutcome, SettingsOutcome> expect;
};

Bytes Repeat(std::size_t n, std::uint8_t byte) { return Bytes(n, byte); }

Bytes WithText(Bytes bytes, std::size_t pos, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos));
  return bytes;
}

// A few units on each side, so that a listing shows whose table was used.
SavedGame Units(SavedGame game) {
  game.Unit(1, 0).Name("1 Lynx");
  game.Unit(1, 5).Name("2 Marten");
  game.Unit(0, 2).Name("3 Otter");
  return game;
}

constexpr const char* kTooShort = "bad.sav is too short to be a saved game.";
const std::string kNoZeroName = "4 Twenty Bytes Long!";  // 20 bytes, no room for the end mark

const BadInput kBadInputs[] = {
    // Saved games.
    {"EmptySavedGame", [] { return Bytes{}; }, GameOutcome{.refusal = kTooShort}},
    {"OneByteSavedGame", [] { return Bytes{0x41}; }, GameOutcome{.refusal = kTooShort}},
    // Byte 196 then falls on the first byte of a slot: 0 keeps it empty.
    {"SavedGameOneByteShortOfTheTable",
     [] { return Units(SavedGame().TotalSize(27956).NoMarker().CoordinateByte(0)).Bytes(); },
     GameOutcome{.refusal = kTooShort}},
    {"SavedGameJustLongEnoughForTheTable",
     [] { return Units(SavedGame().TotalSize(27957).NoMarker().CoordinateByte(0)).Bytes(); },
     GameOutcome{.side1 = 2, .side0 = 1, .first_line = "1 Lynx"}},
    {"MarkerAtPositionZero", [] { return Units(SavedGame().Marker(0)).Bytes(); },
     GameOutcome{.refusal = kTooShort}},
    {"MarkerAtTheLastPossiblePosition", [] { return Units(SavedGame().Marker(40000 - 6)).Bytes(); },
     GameOutcome{.side1 = 2, .side0 = 1, .first_line = "1 Lynx"}},
    // "Progra" in the last six bytes is no "Program": the table stays where
    // the marker alone puts it.
    {"ProgramCutByTheEndOfTheFile",
     [] { return WithText(Units(SavedGame()).Bytes(), 40000 - 6, "Progra"); },
     GameOutcome{.side1 = 2, .side0 = 1, .first_line = "1 Lynx"}},
    // No marker, so every slot is occupied by a name of twenty 0xFF bytes,
    // and experience 25755 cannot be stored.
    {"SavedGameOfOnly0xFF", [] { return Repeat(40000, 0xFF); },
     GameOutcome{
         .side1 = 160, .side0 = 160, .first_line = std::string(20, '\xFF'), .save_refused = true}},
    // Thousands of false starts before the marker at the very end.
    {"SavedGameThickWithTheMarkersFirstLetter",
     [] { return WithText(Repeat(40000, 'A'), 40000 - 6, "Allied"); },
     GameOutcome{
         .side1 = 160, .side0 = 160, .first_line = std::string(20, 'A'), .save_refused = true}},
    {"UnitNameWithoutAZeroByte",
     [] {
       SavedGame game = Units(SavedGame());
       game.Unit(1, 0).Name(kNoZeroName);
       return game.Bytes();
     },
     GameOutcome{.side1 = 2, .side0 = 1, .first_line = kNoZeroName}},

    // Equipment files.
    {"EmptyEquipmentFile", [] { return Bytes{}; },
     EquipmentOutcome{{{0, ""}, {423, ""}}, {{0, 0}, {423, 0}}, {}, {0}}},
    {"OneByteEquipmentFile", [] { return Bytes{0x41}; },
     EquipmentOutcome{{{0, ""}}, {{0, 0}}, {}, {0}}},
    {"EquipmentFileCutInsideTheFirstName",
     [] { return EquipmentFile().TruncateTo(EquipmentFile::RecordPos(0) + 5).Bytes(); },
     EquipmentOutcome{{{0, "Type "}, {1, ""}}, {{0, 0}, {1, 0}}, {}, {0, 1}}},
    {"EquipmentFileCutInsideTheLastStatistics",
     [] { return EquipmentFile().TruncateTo(EquipmentFile::RecordPos(423) + 30).Bytes(); },
     EquipmentOutcome{{{422, "Type 423"}, {423, "Type 424"}}, {{423, 423 % 17}}, {}, {423}}},
    {"EquipmentNameWithoutAZeroByte",
     [] { return EquipmentFile().Name(5, "Twenty bytes of name").Bytes(); },
     EquipmentOutcome{{{5, "Twenty bytes of nam"}, {6, "Type 007"}}, {{5, 5}}, {}, {}}},
    {"ClassCodes17And255", [] { return EquipmentFile().Class(2, 17).Class(3, 255).Bytes(); },
     EquipmentOutcome{{{2, "Type 003"}}, {{2, 17}, {3, 255}}, {2, 3}, {}}},

    // Settings files.
    {"EmptySettingsFile", [] { return Bytes{}; }, SettingsOutcome{"", "", "      "}},
    {"OneByteSettingsFile", [] { return Bytes{'x'}; }, SettingsOutcome{"x", "", "      "}},
    {"SettingsOfOneLineOf1MiB",
     [] {
       Bytes line = Repeat(1u << 20, 'p');
       line[0] = 'c';
       return line;
     },
     SettingsOutcome{"c" + std::string(78, 'p'), "", "      "}},
    {"SettingsOfOnlyCarriageReturnsAndByte26",
     [] { return Bytes{13, 13, 26, 13, 10, 'x', 10, 'y', 10, '1', ' ', '2'}; },
     SettingsOutcome{"", "", "      "}},
};

class BadInputs : public HeadlessTest, public ::testing::WithParamInterface<BadInput> {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    previous_dir_ = fs::current_path();
    ResetProgramState();
  }
  void TearDown() override {
    fs::current_path(previous_dir_);
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  fs::path Put(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(fixtures::WriteGameBytes(path, bytes));
    return path;
  }

  void Check(const Bytes& bytes, const GameOutcome& expect);
  void Check(const Bytes& bytes, const EquipmentOutcome& expect);
  void Check(const Bytes& bytes, const SettingsOutcome& expect);

  TempDir dir_;
  BackupsInside backups_{dir_};
  fs::path previous_dir_;
};

void ExpectErrorBox(const toolkit::headless::ShownMessage& box, const std::string& text) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.icon, toolkit::Icon::Exclamation);
  EXPECT_EQ(box.owner, "EDITOR");
}

// The main window loads a good game, then the bad file, and saves: each side
// in a run of its own, since a side that cannot be saved cannot be left.
void BadInputs::Check(const Bytes& bytes, const GameOutcome& expect) {
  const Bytes good_bytes = Units(SavedGame()).Bytes();
  const fs::path good = Put("good.sav", good_bytes);
  const fs::path bad = Put("bad.sav", bytes);
  const fs::path catalogue = Put("panzequp.eqp", EquipmentFile().Bytes());

  for (int side : {1, 0}) {
    SCOPED_TRACE(side ? "side 1" : "side 0");
    ResetProgramState();
    ASSERT_EQ(stats::LoadEQP(catalogue.string()), 1);
    editor::AXIS = static_cast<std::int16_t>(side);
    const std::size_t boxes = backend.messages().size();
    const std::string suffix = side ? " - Allies" : " - Axis";
    toolkit::headless::Script script{
        user::Click(window_ids::kLoadButton), user::Choose(good.string()),
        user::Click(window_ids::kLoadButton), user::Choose(bad.string())};
    if (expect.refusal) script.push_back(user::Answer());
    script.push_back(user::Inspect([&](HeadlessDialog& window) {
      if (expect.refusal) {
        ASSERT_EQ(backend.messages().size(), boxes + 1);
        ExpectErrorBox(backend.messages().back(), *expect.refusal);
        // The game loaded before stays, listed as it was.
        EXPECT_EQ(window.Caption(), "good.sav" + suffix);
        EXPECT_EQ(window.ListCount(window_ids::kUnitList), side ? 2 : 1);
        EXPECT_EQ(editor::szFileName, good.string());
        EXPECT_TRUE(SameBytes(Held(), good_bytes));
      } else {
        EXPECT_EQ(backend.messages().size(), boxes);
        EXPECT_EQ(window.Caption(), "bad.sav" + suffix);
        EXPECT_EQ(window.ListCount(window_ids::kUnitList), side ? expect.side1 : expect.side0);
        if (side) {
          EXPECT_EQ(window.ListLine(window_ids::kUnitList, 0), expect.first_line);
        }
      }
    }));
    script.push_back(user::Click(window_ids::kSaveButton));
    if (expect.save_refused && !expect.refusal) {
      script.push_back(user::Answer());
      script.push_back(user::Inspect([&](HeadlessDialog& window) {
        EXPECT_EQ(backend.messages().back().text, "Illegal Value!");
        EXPECT_EQ(window.Focus(), window_ids::kExperienceField);
      }));
    }
    script.push_back(user::Click(window_ids::kExitButton));
    Script(std::move(script));
    editor::MainDlg(nullptr);

    // Nothing was edited, so whatever was saved is what was there.
    EXPECT_TRUE(SameBytes(fixtures::ReadGameBytes(good), good_bytes));
    EXPECT_TRUE(SameBytes(fixtures::ReadGameBytes(bad), bytes));
  }
}

// The catalogue is read from the file; then the statistics editor opens on
// it, lists each class, shows the records named and saves.
void BadInputs::Check(const Bytes& bytes, const EquipmentOutcome& expect) {
  const fs::path path = Put("panzequp.eqp", bytes);
  ASSERT_EQ(stats::LoadEQP(path.string()), 1);
  for (const auto& [index, name] : expect.names)
    EXPECT_EQ(stats::eqpStr[static_cast<std::size_t>(index)], name) << "name " << index;
  for (const auto& [index, code] : expect.classes)
    EXPECT_EQ(stats::eqpClass[static_cast<std::size_t>(index)], code) << "class " << index;
  const auto name_of = [](int index) {
    return std::string(stats::eqpStr[static_cast<std::size_t>(index)].view());
  };

  settings::szEqpName = path.string();
  using namespace stats::stat_ids;
  toolkit::headless::Script script;
  for (int id = kFirstClass; id < kAllClasses; ++id) {
    script.push_back(user::Click(id));
    script.push_back(user::Inspect([&](HeadlessDialog& dialog) {
      for (int index : expect.all_only) {
        const auto& lines = dialog.Lines(kList);
        EXPECT_EQ(std::ranges::count(lines, name_of(index)), 0) << "class " << id - kFirstClass;
      }
    }));
  }
  script.push_back(user::Click(kAllClasses));
  script.push_back(user::Inspect([&](HeadlessDialog& dialog) {
    EXPECT_EQ(dialog.ListCount(kList), equipment::kTypes);
    for (int index : expect.all_only) EXPECT_EQ(dialog.ListLine(kList, index), name_of(index));
  }));
  // Under "All" line i is record i, as long as its name is the first of its kind.
  std::vector<int> shown;
  for (const auto& [index, name] : expect.names)
    if (stats::FindEqp(name) == index) shown.push_back(index);
  for (int index : shown) {
    if (index != 0) script.push_back(user::Select(kList, index));
    script.push_back(user::Inspect([&, index](HeadlessDialog& dialog) {
      SCOPED_TRACE("record " + std::to_string(index));
      const std::size_t pos = EquipmentFile::RecordPos(index);
      const bool held = pos + EquipmentFile::kRecordSize <= bytes.size();
      ASSERT_EQ(held, std::ranges::count(expect.not_held, index) == 0);
      if (held) {
        EXPECT_EQ(dialog.Text(kDate),
                  std::to_string(bytes[pos + 46]) + "/" + std::to_string(bytes[pos + 47]));
      } else {
        for (int id = kDate; id <= kTarget; ++id) EXPECT_EQ(dialog.Text(id), "") << id;
      }
    }));
  }
  script.push_back(user::Click(stats::stat_ids::kSave));
  script.push_back(user::Answer(toolkit::kIdOk));
  script.push_back(user::Click(stats::stat_ids::kExit));
  Script(std::move(script));
  stats::View(nullptr);

  ASSERT_FALSE(backend.messages().empty());
  EXPECT_EQ(backend.messages().back().caption, "Note");  // the question, and nothing after it
  EXPECT_TRUE(SameBytes(fixtures::ReadGameBytes(path), bytes))
      << "nothing was changed, so nothing differs";
}

// Read at start-up from the current directory over values that say "old".
void BadInputs::Check(const Bytes& bytes, const SettingsOutcome& expect) {
  Put("muro.ini", bytes);
  fs::current_path(dir_.path());
  settings::szEqpName = "old";
  settings::szDirName = "old";
  for (auto& preset : settings::MaxArr) preset = "old";
  const std::array<std::int16_t, settings::kFlags> flags{3, 1, 4, 1, 5, 9, 2};
  settings::MaxTrue = flags;

  ASSERT_EQ(settings::LoadIni(), 1) << "a file that opens counts as settings";
  EXPECT_EQ(settings::szEqpName, expect.eqp);
  EXPECT_EQ(settings::szDirName, expect.dir);
  std::string presets;
  for (const auto& preset : settings::MaxArr) presets += preset.str() + " ";
  EXPECT_EQ(presets, expect.presets);
  EXPECT_EQ(settings::MaxTrue, flags) << "flags that cannot be read keep their values";
}

TEST_P(BadInputs, OpenWithoutHarmAndGiveTheBehaviourTheirRulesSay) {
  const BadInput& input = GetParam();
  const Bytes bytes = input.bytes();
  std::visit([&](const auto& expect) { Check(bytes, expect); }, input.expect);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInputs, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
