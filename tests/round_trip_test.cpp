// Round trips over many generated files (random, but seeded): a saved game
// or an equipment file loaded and saved comes back byte for byte; one edit
// through a real dialog changes exactly the bytes it names; leaving without
// saving changes nothing; and a Save that fails keeps the edits for a later
// Save that works. The dialogs are driven by a scripted user on the headless
// back end, over real files in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/held_image.h"
#include "tests/support/same_bytes.h"

namespace {

namespace fs = std::filesystem;
namespace info_ids = editor::info_ids;
namespace stat_ids = stats::stat_ids;
namespace transport_ids = editor::transport_ids;
namespace user = toolkit::headless::user;
using namespace editor::main_window_ids;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using Steps = toolkit::headless::Script;
using Bytes = std::vector<std::uint8_t>;
using Random = std::mt19937;

// Unit record offsets, from the file format.
constexpr std::uint32_t kNameSize = 20, kEquipment = 21, kTransport = 23, kX = 27, kY = 29,
                        kStrength = 31, kVisibleCopy = 32, kVisible = 33, kMounted = 34, kFuel = 35,
                        kAmmo = 36, kEntrenchment = 37, kExpUnits = 39, kExpHundreds = 40,
                        kMoves = 41, kHasMoved = 42, kHasMovedCopy = 44;


int Uniform(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}
std::uint8_t AnyByte(Random& random) { return static_cast<std::uint8_t>(Uniform(random, 0, 255)); }

void Put16(Bytes& bytes, std::size_t pos, std::uint16_t value) {
  bytes[pos] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[pos + 1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint16_t Get16(const Bytes& bytes, std::size_t pos) {
  return static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
}

// A value as a user might type it: its leading number is the value.
std::string Typed(int value, Random& random) {
  const std::string digits = std::to_string(value);
  switch (Uniform(random, 0, 4)) {
    case 1:
      return " " + digits;
    case 2:
      return "+" + digits;
    case 3:
      return "0" + digits;
    case 4:
      return digits + "ab";
    default:
      return digits;
  }
}

// ---- Generated saved games ------------------------------------------------------

struct Game {
  SavedGame builder;
  std::array<std::vector<int>, 2> slots;  // occupied slots by side, in slot order
  Bytes bytes;

  std::uint32_t Pos(int side, int line) const {
    return builder.SlotPos(side,
                           slots[static_cast<std::size_t>(side)][static_cast<std::size_t>(line)]);
  }
  int Units(int side) const {
    return static_cast<int>(slots[static_cast<std::size_t>(side)].size());
  }
};

// Any size from 28600 to 70000 bytes (so also beyond one 64000-byte read),
// with or without the marker, a second marker and "Program"; units of every
// value the fields accept, their uninterpreted bytes and the bytes before the
// table random. The table always starts after byte 196.
Game RandomGame(Random& random, int min_units) {
  Game game;
  SavedGame& b = game.builder;
  const auto size = static_cast<std::uint32_t>(Uniform(random, 28600, 70000));
  b.TotalSize(size).CoordinateByte(AnyByte(random));
  if (Uniform(random, 0, 7) == 0) {
    b.NoMarker();
  } else {
    const auto marker = static_cast<std::uint32_t>(Uniform(random, 28300, int(size) - 6));
    b.Marker(marker);
    if (marker + 13 <= size && Uniform(random, 0, 1))
      b.Program(static_cast<std::uint32_t>(Uniform(random, int(marker) + 6, int(size) - 7)));
    if (marker + 12 <= size && Uniform(random, 0, 3) == 0)
      b.AlsoMarker(static_cast<std::uint32_t>(Uniform(random, int(marker) + 6, int(size) - 6)));
  }
  b.Prestige(1, static_cast<std::uint16_t>(Uniform(random, 0, 65535)));
  b.Prestige(0, static_cast<std::uint16_t>(Uniform(random, 0, 65535)));

  for (int side : {1, 0}) {
    std::set<int> slots;
    const int count = Uniform(random, min_units, 30);
    while (static_cast<int>(slots.size()) < count) slots.insert(Uniform(random, 0, 159));
    for (int slot : slots) {
      std::string word(static_cast<std::size_t>(Uniform(random, 3, 10)), 'a');
      for (char& c : word) c = static_cast<char>('a' + Uniform(random, 0, 25));
      const int transport = Uniform(random, 0, 9);
      fixtures::UnitBuilder& unit = b.Unit(side, slot);
      unit.Name(std::to_string(slot + 1) + " " + word)
          .Country(static_cast<std::int8_t>(AnyByte(random)))
          .Equipment(static_cast<std::uint16_t>(Uniform(random, 1, 424)))
          .Transport(static_cast<std::uint16_t>(transport < 3   ? 0
                                                : transport < 9 ? Uniform(random, 1, 424)
                                                                : Uniform(random, 425, 65535)))
          .X(static_cast<std::uint8_t>(Uniform(random, 1, 254)))
          .Y(static_cast<std::uint8_t>(Uniform(random, 1, 254)))
          .Strength(AnyByte(random))
          .Visible(static_cast<std::uint8_t>(Uniform(random, 0, 2)))
          .Mounted(static_cast<std::uint8_t>(Uniform(random, 0, 2)))
          .HasMoved(static_cast<std::uint8_t>(Uniform(random, 0, 1)))
          .Fuel(AnyByte(random))
          .Ammo(AnyByte(random))
          .Entrenchment(AnyByte(random))
          .Experience(static_cast<unsigned>(Uniform(random, 0, 599)))
          .Moves(static_cast<std::uint8_t>(Uniform(random, 0, 254)))
          .Kills(static_cast<std::int8_t>(AnyByte(random)));
      unit.Byte(kHasMovedCopy, static_cast<std::uint8_t>(Uniform(random, 0, 1)));
      for (std::uint32_t offset : fixtures::kUninterpreted) unit.Byte(offset, AnyByte(random));
      game.slots[static_cast<std::size_t>(side)].push_back(slot);
    }
  }
  // Bytes no one interprets, before the table; high values make no marker.
  const std::uint32_t table = b.SlotPos(1, 0);
  for (int k = 0; k < 40; ++k) {
    const auto pos = static_cast<std::uint32_t>(Uniform(random, 0, int(table) - 1));
    if (pos != fixtures::Layout::kCoordinateByte)
      b.Poke(pos, static_cast<std::uint8_t>(Uniform(random, 128, 255)));
  }
  game.bytes = b.Bytes();
  return game;
}

// ---- Edits through the dialogs ---------------------------------------------------

// One edit: the user's steps once the unit is shown, and what it does to the
// file's bytes when it is saved.
struct Planned {
  Steps steps;
  std::function<void(Bytes&)> apply;
};

struct Target {
  const Game* game;
  int side;
  int line;
  std::uint32_t Pos() const { return game->Pos(side, line); }
};

using Planner = Planned (*)(const Target&, Random&);

struct Edit {
  const char* name;
  Planner plan;
};

// The fixture catalogue: entry i is "Type i+1" of class i mod 17.
int ClassOf(int index) { return index % EquipmentFile::kClasses; }
bool IsAircraft(std::uint16_t number) {
  const int code = number >= 1 && number <= EquipmentFile::kTypes ? ClassOf(number - 1) : -1;
  return code >= 8 && code <= 10;
}
// The catalogue indices a class filter lists ("all" lists every entry).
std::vector<int> Listed(int code, bool all) {
  std::vector<int> indices;
  for (int i = 0; i < EquipmentFile::kTypes; ++i)
    if (all || ClassOf(i) == code) indices.push_back(i);
  return indices;
}

Planned TypeAValue(const Target& t, Random& random) {
  const int k = Uniform(random, 0, 8);
  constexpr std::array<std::array<int, 2>, 9> kRanges{
      {{0, 599}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 254}, {1, 254}, {1, 254}, {0, 65535}}};
  const int v = Uniform(random, kRanges[std::size_t(k)][0], kRanges[std::size_t(k)][1]);
  const std::uint32_t pos = t.Pos();
  const std::uint32_t prestige = t.game->builder.PrestigePos(t.side);
  return {{user::Type(kExperienceField + k, Typed(v, random))}, [=](Bytes& bytes) {
            constexpr std::array<std::uint32_t, 8> kBytes{
                0, kStrength, kFuel, kAmmo, kEntrenchment, kMoves, kX, kY};
            if (k == 0) {
              bytes[pos + kExpUnits] = static_cast<std::uint8_t>(v % 100);
              bytes[pos + kExpHundreds] = static_cast<std::uint8_t>(v / 100);
            } else if (k == 8) {
              Put16(bytes, prestige, static_cast<std::uint16_t>(v));
            } else {
              bytes[pos + kBytes[std::size_t(k)]] = static_cast<std::uint8_t>(v);
            }
          }};
}

Planned InfoOk(const Target& t, Random& random) {
  const int toggles = Uniform(random, 0, 7);
  Steps steps{user::Click(kInfoButton)};
  for (int bit = 0; bit < 3; ++bit)
    if (toggles >> bit & 1) steps.push_back(user::Click(info_ids::kMounted + bit));
  steps.push_back(user::Click(toolkit::kIdOk));
  const std::uint32_t pos = t.Pos();
  return {steps, [=](Bytes& bytes) {
            // "Mounted" cannot be changed without a transport; OK writes what each box shows.
            const bool transport = Get16(bytes, pos + kTransport) != 0;
            const bool mounted = (bytes[pos + kMounted] != 0) != (transport && (toggles & 1));
            const bool visible = (bytes[pos + kVisible] != 0) != ((toggles & 2) != 0);
            const bool moved = (bytes[pos + kHasMoved] != 0) != ((toggles & 4) != 0);
            bytes[pos + kMounted] = mounted;
            bytes[pos + kVisibleCopy] = bytes[pos + kVisible] = visible;
            bytes[pos + kHasMoved] = bytes[pos + kHasMovedCopy] = moved;
          }};
}

Planned PickATransport(const Target& t, Random& random) {
  const int button = Uniform(random, transport_ids::kFirstClass, transport_ids::kAllClasses);
  const std::vector<int> listed =
      Listed(button - transport_ids::kFirstClass, button == transport_ids::kAllClasses);
  const int line = Uniform(random, 0, static_cast<int>(listed.size()));  // 0 is "<None>"
  const std::uint16_t number = line == 0 ? 0 : static_cast<std::uint16_t>(listed[line - 1] + 1);
  const std::uint32_t pos = t.Pos();
  return {{user::Click(kChangeButton), user::Click(button),
           user::Select(transport_ids::kList, line), user::Click(toolkit::kIdOk)},
          [=](Bytes& bytes) { Put16(bytes, pos + kTransport, number); }};
}

Planned ReplaceTheType(const Target& t, Random& random) {
  const int button = Uniform(random, kFirstClass, kLastClass);
  const std::vector<int> listed = Listed(button - kFirstClass, button == kLastClass);
  const int line = Uniform(random, 0, static_cast<int>(listed.size()) - 1);
  const int index = listed[std::size_t(line)];
  const std::uint32_t pos = t.Pos();
  Steps steps{user::Click(button)};
  if (line != 0) steps.push_back(user::Select(kReplaceList, line));
  steps.push_back(user::Click(kReplaceButton));
  return {steps, [=](Bytes& bytes) {
            // The generated names are short: the new one always fits after the first space.
            const auto name = bytes.begin() + pos;
            const auto space = std::find(name, name + kNameSize, ' ');
            const std::string type = EquipmentFile::DefaultName(index);
            const auto end = std::copy(type.begin(), type.end(), space + 1);
            *end = 0;
            Put16(bytes, pos + kEquipment, static_cast<std::uint16_t>(index + 1));
          }};
}

// Every preset on (strength 15, moves 5, ...), "Set to unmoved" too; the
// presets are set in the fixture.
Planned MaxAll(const Target& t, Random&) {
  std::vector<std::uint32_t> listed;
  for (int line = 0; line < t.game->Units(t.side); ++line)
    listed.push_back(t.game->Pos(t.side, line));
  return {{user::Click(kMaxAllButton)}, [=](Bytes& bytes) {
            for (std::uint32_t pos : listed) {
              bytes[pos + kExpUnits] = 99;
              bytes[pos + kExpHundreds] = 5;
              bytes[pos + kStrength] = 15;
              bytes[pos + kFuel] = 255;
              bytes[pos + kAmmo] = 255;
              if (!IsAircraft(Get16(bytes, pos + kEquipment))) bytes[pos + kEntrenchment] = 8;
              bytes[pos + kMoves] = 5;
              bytes[pos + kHasMoved] = 0;
            }
          }};
}

Planned DeleteTheUnit(const Target& t, Random&) {
  const std::uint32_t pos = t.Pos();
  return {{user::Click(kDeleteButton)}, [=](Bytes& bytes) { bytes[pos + kStrength] = 0; }};
}

// In the order a chain of them is applied: the ones that write at once,
// then Max all (which reads the class the replaced type has), then the
// field edits, which reach the image when the fields are next stored.
constexpr Edit kEdits[] = {
    {"Info OK", InfoOk}, {"transport picked", PickATransport}, {"Replace", ReplaceTheType},
    {"Max all", MaxAll}, {"typed value", TypeAValue},          {"Delete", DeleteTheUnit},
};

// ---- Generated equipment files ---------------------------------------------------

// Random statistics and uninterpreted bytes in every record, a valid date,
// classes mostly 0 to 16 (some beyond, listed under "All" only), now and
// then a name that an earlier entry has already, and random trailing bytes.
EquipmentFile RandomEquipment(Random& random) {
  EquipmentFile file;
  for (int i = 0; i < EquipmentFile::kTypes; ++i) {
    for (std::size_t offset = EquipmentFile::kFirstStat; offset < EquipmentFile::kRecordSize;
         ++offset)
      file.SetByte(i, offset, AnyByte(random));
    file.Date(i, static_cast<std::uint8_t>(Uniform(random, 1, 12)),
              static_cast<std::uint8_t>(Uniform(random, 30, 45)));
    file.Class(i, static_cast<std::uint8_t>(Uniform(random, 0, 9) ? Uniform(random, 0, 16)
                                                                  : Uniform(random, 17, 255)));
    if (i > 0 && Uniform(random, 0, 19) == 0)
      file.Name(i, EquipmentFile::DefaultName(Uniform(random, 0, i - 1)));
  }
  std::vector<std::uint8_t> trailing(static_cast<std::size_t>(Uniform(random, 0, 64)));
  for (auto& b : trailing) b = AnyByte(random);
  file.Trailing(trailing);
  return file;
}

// A stored statistic: the user's steps in the statistics editor and the
// bytes it sets.
struct StatEdit {
  Steps steps;
  std::function<void(Bytes&)> apply;
};

StatEdit RandomStatEdit(const EquipmentFile& file, Random& random) {
  const int button = Uniform(random, stat_ids::kFirstClass, stat_ids::kAllClasses);
  std::vector<int> listed;
  for (int i = 0; i < EquipmentFile::kTypes; ++i)
    if (button == stat_ids::kAllClasses || file.ClassOf(i) == button - stat_ids::kFirstClass)
      listed.push_back(i);
  StatEdit edit{{user::Click(button)}, [](Bytes&) {}};
  if (listed.empty()) return edit;  // a class without types: nothing to edit
  const int line = Uniform(random, 0, static_cast<int>(listed.size()) - 1);
  if (line != 0) edit.steps.push_back(user::Select(stat_ids::kList, line));
  // A line names the first record of its name.
  const auto name = [&](int i) {
    std::string text;
    for (std::size_t k = 0; k < EquipmentFile::kNameSize && file.Byte(i, k) != 0; ++k)
      text += static_cast<char>(file.Byte(i, k));
    return text;
  };
  int index = 0;
  while (name(index) != name(listed[std::size_t(line)])) ++index;
  const std::size_t pos = EquipmentFile::RecordPos(index);

  constexpr std::array<std::size_t, 14> kOffsets{41, 36, 33, 37, 38, 31, 32,
                                                 21, 22, 23, 24, 25, 26, 27};
  const int field = Uniform(random, stat_ids::kDate, stat_ids::kLastStat);
  if (field == stat_ids::kDate) {
    const int month = Uniform(random, 1, 12), year = Uniform(random, 30, 45);
    edit.steps.push_back(user::Type(field, std::to_string(month) + "/" + Typed(year, random)));
    edit.apply = [=](Bytes& bytes) {
      bytes[pos + 46] = static_cast<std::uint8_t>(month);
      bytes[pos + 47] = static_cast<std::uint8_t>(year);
    };
  } else {
    const int value = Uniform(random, 0, 255);
    edit.steps.push_back(user::Type(field, Typed(value, random)));
    edit.apply = [=](Bytes& bytes) {
      bytes[pos + kOffsets[std::size_t(field - stat_ids::kFirstStat)]] =
          static_cast<std::uint8_t>(value);
    };
  }
  return edit;
}

// ---- The fixture -------------------------------------------------------------

class RoundTripFiles : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    game_path_ = dir_ / "GAME.SAV";
    eqp_path_ = dir_ / "panzequp.eqp";
    ASSERT_LE(eqp_path_.string().size(), settings::PathText::kCapacity);
    constexpr std::array<const char*, settings::kPresets> kPresets{"599", "15", "255", "255", "8", "5"};
    for (std::size_t k = 0; k < kPresets.size(); ++k) settings::MaxArr[k] = kPresets[k];
    settings::MaxTrue.fill(1);
  }

  // Only the game: the catalogue, the statistics editor and the settings stay
  // from one run of the main window to the next.
  static void ResetGame() {
    editor::ReleaseImage();
    editor::szFileName.clear();
    editor::AXIS = 1;
    editor::curPos = 0;
    editor::curSel = 0;
    editor::LOAD = 0;
  }

  // The file becomes the catalogue and the statistics editor's file.
  void UseEquipment(const EquipmentFile& file) {
    UseCatalogue(file);
    stats::ResetStatsEditor();
  }

  // Writes the game, then runs the main window: Load, the steps, Exit.
  // Loads the game, runs the steps and presses "Exit", which asks first when
  // the steps left it `changed`, and is told No.
  void RunGame(const Game& game, Steps steps, bool changed = false) {
    ResetGame();
    ASSERT_TRUE(fixtures::WriteGameBytes(game_path_, game.bytes));
    Steps script{user::Click(kLoadButton), user::Choose(game_path_.string())};
    script.insert(script.end(), steps.begin(), steps.end());
    script.push_back(user::Click(kExitButton));
    if (changed) script.push_back(user::Answer(toolkit::kIdNo));
    Script(std::move(script));
    editor::MainDlg(nullptr);
  }

  // The steps that bring up the unit at `line` of `side`.
  static Steps ShowUnit(const Target& t) {
    Steps steps;
    if (t.side == 0) steps.push_back(user::Click(kSideButton));
    if (t.line != 0) steps.push_back(user::Select(kUnitList, t.line));
    return steps;
  }

  static Target AnyUnit(const Game& game, Random& random) {
    const int side = Uniform(random, 0, 1);
    return {&game, side, Uniform(random, 0, game.Units(side) - 1)};
  }

  // Runs the statistics editor over the steps, then Exit.
  // Runs STAT over the steps and presses "Exit", told No when it asks.
  void RunStats(Steps steps, bool changed = false) {
    steps.push_back(user::Click(stat_ids::kExit));
    if (changed) steps.push_back(user::Answer(toolkit::kIdNo));
    Script(std::move(steps));
    stats::View(nullptr);
  }

  Bytes GameFile() const { return fixtures::ReadGameBytes(game_path_); }
  Bytes EquipmentBytes() const { return fixtures::ReadGameBytes(eqp_path_); }

  fs::path game_path_, eqp_path_;
};

// Each test's rounds are cut into parts, one test case each, so that CTest
// runs them side by side. A part still draws every round before its own from
// the one seeded generator, so that each round is the same file and edit as
// in a single run: drawing them is quick, running the dialogs is not.
constexpr int kParts = 10;

class RoundTrip : public RoundTripFiles, public testing::WithParamInterface<int> {
 protected:
  // The rounds to draw: up to the end of this part.
  static int Drawn(int rounds) { return ((GetParam() + 1) * rounds + kParts - 1) / kParts; }
  static bool Mine(int round, int rounds) { return round * kParts / rounds == GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Rounds, RoundTrip, testing::Range(0, kParts),
                         [](const testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

// Replaces the file by a folder of the same name: no one, root included,
// can open it for writing then. Afterwards the file is put back as it was.
void Spoil(const fs::path& path) {
  fs::remove(path);
  fs::create_directory(path);
}
void Restore(const fs::path& path, const Bytes& bytes) {
  fs::remove(path);
  ASSERT_TRUE(fixtures::WriteGameBytes(path, bytes));
  WrittenLater(path);
}

// ---- Saved games ---------------------------------------------------------------

TEST_P(RoundTrip, LoadingAndSavingEachSideRewritesEveryGameByteForByte) {
  Random random(1001);
  for (int round = 0; round < Drawn(300); ++round) {
    const Game game = RandomGame(random, 0);
    if (!Mine(round, 300)) continue;
    SCOPED_TRACE("game " + std::to_string(round));
    RunGame(game, {user::Click(kSaveButton), user::Click(kSideButton), user::Click(kSaveButton)});
    ASSERT_TRUE(SameBytes(GameFile(), game.bytes));
  }
  EXPECT_TRUE(backend.messages().empty());
}

TEST_P(RoundTrip, OneEditThroughADialogChangesExactlyTheBytesItNames) {
  Random random(2002);
  for (int round = 0; round < Drawn(300); ++round) {
    const Edit& edit = kEdits[round % std::size(kEdits)];
    const Game game = RandomGame(random, 1);
    const Target target = AnyUnit(game, random);
    Planned planned = edit.plan(target, random);
    if (!Mine(round, 300)) continue;
    SCOPED_TRACE("game " + std::to_string(round) + ", " + edit.name);
    Steps steps = ShowUnit(target);
    steps.insert(steps.end(), planned.steps.begin(), planned.steps.end());
    steps.push_back(user::Click(kSaveButton));
    RunGame(game, steps);

    Bytes expected = game.bytes;
    planned.apply(expected);
    ASSERT_TRUE(SameBytes(GameFile(), expected));
  }
  EXPECT_TRUE(backend.messages().empty());
}

TEST_P(RoundTrip, ExitAfterEditsOfEveryKindLeavesTheFileUntouched) {
  Random random(3003);
  for (int round = 0; round < Drawn(100); ++round) {
    const Game game = RandomGame(random, 1);
    const Target target = AnyUnit(game, random);
    Steps steps = ShowUnit(target);
    Bytes edited = game.bytes;
    for (const Edit& edit : kEdits) {
      Planned planned = edit.plan(target, random);
      steps.insert(steps.end(), planned.steps.begin(), planned.steps.end());
      planned.apply(edited);
    }
    if (!Mine(round, 100)) continue;
    SCOPED_TRACE("game " + std::to_string(round));
    // Switching sides stores the fields: then every edit is in the image.
    steps.push_back(user::Click(kSideButton));
    steps.push_back(
        user::Inspect([&](HeadlessDialog&) { EXPECT_TRUE(SameBytes(Held(), edited)); }));
    RunGame(game, steps, edited != game.bytes);
    ASSERT_TRUE(SameBytes(GameFile(), game.bytes));
    EXPECT_TRUE(editor::DStr.Empty()) << "Exit releases the image";
  }
}

TEST_P(RoundTrip, AFailedSaveKeepsTheFileAndTheEditsAndALaterSaveWritesThem) {
  Random random(4004);
  for (int round = 0; round < Drawn(40); ++round) {
    const Edit& edit = kEdits[round % std::size(kEdits)];
    const Game game = RandomGame(random, 1);
    const Target target = AnyUnit(game, random);
    Planned planned = edit.plan(target, random);
    if (!Mine(round, 40)) continue;
    SCOPED_TRACE("game " + std::to_string(round) + ", " + edit.name);
    Bytes expected = game.bytes;
    planned.apply(expected);

    Steps steps = ShowUnit(target);
    steps.insert(steps.end(), planned.steps.begin(), planned.steps.end());
    const std::size_t boxes = backend.messages().size();
    steps.insert(
        steps.end(),
        {user::Inspect([&](HeadlessDialog&) { Spoil(game_path_); }), user::Click(kSaveButton),
         user::Answer(), user::Inspect([&](HeadlessDialog&) {
           ASSERT_EQ(backend.messages().size(), boxes + 1);
           EXPECT_EQ(backend.messages().back().text, "GAME.SAV cannot be opened for saving.");
           EXPECT_EQ(backend.messages().back().caption, "Error");
           EXPECT_TRUE(fs::is_directory(game_path_)) << "nothing was written in its place";
           EXPECT_TRUE(SameBytes(Held(), expected)) << "the edit is still in memory";
           Restore(game_path_, game.bytes);
         }),
         user::Click(kSaveButton)});  // the same bytes written anew: no question
    RunGame(game, steps);
    ASSERT_TRUE(SameBytes(GameFile(), expected));
  }
}

// ---- Equipment files -------------------------------------------------------------

TEST_P(RoundTrip, BrowsingEveryClassAndSavingRewritesEveryEquipmentFileByteForByte) {
  Random random(5005);
  for (int round = 0; round < Drawn(200); ++round) {
    const EquipmentFile file = RandomEquipment(random);
    if (!Mine(round, 200)) continue;
    SCOPED_TRACE("file " + std::to_string(round));
    UseEquipment(file);
    Steps steps;
    for (int id = stat_ids::kFirstClass; id <= stat_ids::kAllClasses; ++id)
      steps.push_back(user::Click(id));
    steps.push_back(user::Click(stat_ids::kSave));
    steps.push_back(user::Answer(toolkit::kIdOk));
    RunStats(steps);
    ASSERT_TRUE(SameBytes(EquipmentBytes(), file.Bytes()));
  }
}

TEST_P(RoundTrip, OneStoredStatisticAndAConfirmedSaveChangeExactlyItsBytes) {
  Random random(6006);
  for (int round = 0; round < Drawn(200); ++round) {
    const EquipmentFile file = RandomEquipment(random);
    StatEdit edit = RandomStatEdit(file, random);
    Steps steps = edit.steps;
    // Stored by Save itself, or first by a change of class.
    if (round % 2)
      steps.push_back(user::Click(Uniform(random, stat_ids::kFirstClass, stat_ids::kAllClasses)));
    if (!Mine(round, 200)) continue;
    SCOPED_TRACE("file " + std::to_string(round));
    UseEquipment(file);
    steps.push_back(user::Click(stat_ids::kSave));
    steps.push_back(user::Answer(toolkit::kIdOk));
    RunStats(steps);

    Bytes expected = file.Bytes();
    edit.apply(expected);
    ASSERT_TRUE(SameBytes(EquipmentBytes(), expected));
  }
  for (const auto& box : backend.messages()) EXPECT_EQ(box.caption, "Note") << box.text;
}

TEST_P(RoundTrip, ExitOrACancelledSaveInTheStatisticsLeavesTheFileUntouched) {
  Random random(7007);
  for (int round = 0; round < Drawn(100); ++round) {
    const EquipmentFile file = RandomEquipment(random);
    StatEdit edit = RandomStatEdit(file, random);
    if (!Mine(round, 100)) continue;
    SCOPED_TRACE("file " + std::to_string(round));
    UseEquipment(file);
    Bytes edited = file.Bytes();
    edit.apply(edited);
    Steps steps = edit.steps;
    if (round % 2) {
      steps.push_back(user::Click(stat_ids::kAllClasses));  // stores the edit
    } else {
      steps.push_back(user::Click(stat_ids::kSave));
      steps.push_back(user::Answer(toolkit::kIdCancel));
    }
    steps.push_back(user::Inspect(
        [&](HeadlessDialog&) { EXPECT_TRUE(SameBytes(stats::eqpImage.Bytes(), edited)); }));
    RunStats(steps, edited != file.Bytes());
    ASSERT_TRUE(SameBytes(EquipmentBytes(), file.Bytes()));
  }
}

TEST_P(RoundTrip, AFailedStatisticsSaveKeepsTheEditsAndALaterSaveWritesThem) {
  Random random(8008);
  for (int round = 0; round < Drawn(40); ++round) {
    const EquipmentFile file = RandomEquipment(random);
    StatEdit edit = RandomStatEdit(file, random);
    if (!Mine(round, 40)) continue;
    SCOPED_TRACE("file " + std::to_string(round));
    UseEquipment(file);
    Bytes expected = file.Bytes();
    edit.apply(expected);
    Steps steps = edit.steps;
    steps.insert(steps.end(),
                 {user::Inspect([&](HeadlessDialog&) { Spoil(eqp_path_); }),
                  user::Click(stat_ids::kSave),
                  user::Answer(toolkit::kIdOk), user::Answer(), user::Inspect([&](HeadlessDialog&) {
                    EXPECT_EQ(backend.messages().back().text,
                              "The equipment file \"" + eqp_path_.string() + "\" was not saved.");
                    EXPECT_TRUE(fs::is_directory(eqp_path_)) << "nothing was written in its place";
                    EXPECT_TRUE(SameBytes(stats::eqpImage.Bytes(), expected))
                        << "the edit is still in memory";
                    Restore(eqp_path_, file.Bytes());
                  }),
                  user::Click(stat_ids::kSave),
                  user::Answer(toolkit::kIdOk)});  // the same bytes written anew: no question
    RunStats(steps);
    ASSERT_TRUE(SameBytes(EquipmentBytes(), expected));
  }
}

}  // namespace
