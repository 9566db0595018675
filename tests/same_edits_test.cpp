// One table of edits, made once through the editor's dialogs (a scripted
// user on the headless back end) and once by muro-cli, on two copies of one
// saved game: both must leave the same bytes in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/program.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "settings/settings.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/editor_test.h"
#include "tests/support/same_bytes.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using namespace editor::main_window_ids;
namespace info = editor::info_ids;
namespace transport = editor::transport_ids;
using toolkit::kIdOk;
using Steps = std::vector<toolkit::headless::Step>;

// Side 1 lists "1 Alpha" (infantry, transport 5, not visible, moved),
// "2 Bravo Ace" (a fighter, no transport) and "Nospace", whose name takes no
// new type; side 0 lists "3 Charlie".
fixtures::SavedGame Game() {
  // The side 1 units sit in slots 0, 2 and 4, so list row and slot number differ: the steps below
  // pick row 1 for "2 Bravo Ace" while the CSV lines name slot 2, and row 2, "Nospace", is slot 4.
  // A unit moved to another slot here must be moved in the table too.
  fixtures::SavedGame game;
  game.Unit(1, 0).Name("1 Alpha").Equipment(1).Transport(5).Visible(0).HasMoved(1).X(17).Y(23);
  game.Unit(1, 2).Name("2 Bravo Ace").Equipment(9).Transport(0).Entrenchment(2).X(30).Y(31);
  game.Unit(1, 4).Name("Nospace").Equipment(2).X(40).Y(41);
  game.Unit(0, 1).Name("3 Charlie").X(5).Y(6);
  game.Prestige(1, 500).Prestige(0, 600);
  return game;
}

// `steps` and `args` with `csv` must describe the same edit. `exit_code` and `changes` are checked
// apart from each other; an edit that is refused has exit code 1 and leaves the file as it was.
struct Edit {
  const char* label;
  Steps steps;                    // in the main window, after the Load; Exit follows
  std::vector<std::string> args;  // muro-cli's, after the file; "import" takes `csv`
  std::string csv;
  int exit_code;  // muro-cli's
  bool changes;   // whether the file changes at all
  bool asks_at_exit = false;  // a value is left typed, so Exit asks first (told No)
};

// The steps, then Save.
Steps Saved(Steps steps) {
  steps.push_back(user::Click(kSaveButton));
  return steps;
}

// Numbers in the steps are list rows: with the last class chosen, row 300 of the replace list is
// equipment 301, whereas row 18 of the transport list is transport 18. In the last entry the CSV
// repeats the six presets set in the test, except that slot 2 keeps entrenchment 2, the value
// Game() gave it.
const Edit kEdits[] = {
    {"ReplaceRenamesForTheNewType",
     Saved({user::Click(kLastClass), user::Select(kReplaceList, 300), user::Click(kReplaceButton)}),
     {"import"}, "side,slot,equipment\nallies,0,301\n", 0, true},
    {"ReplaceRefusesANameWithoutASpace",
     Saved({user::Select(kUnitList, 2), user::Click(kLastClass), user::Select(kReplaceList, 300),
            user::Click(kReplaceButton), user::Answer()}),
     {"import"}, "side,slot,equipment\nallies,4,301\n", 1, false},
    {"InfoOkWritesBothCopiesOfEachFlag",
     Saved({user::Click(kInfoButton), user::Click(info::kVisible), user::Click(info::kHasMoved),
            user::Click(kIdOk)}),
     {"import"}, "side,slot,visible,moved\nallies,0,1,0\n", 0, true},
    {"MountedChangesForAUnitWithATransport",
     Saved({user::Click(kInfoButton), user::Click(info::kMounted), user::Click(kIdOk)}),
     {"import"}, "side,slot,mounted\nallies,0,1\n", 0, true},
    {"MountedStaysForAUnitWithoutATransport",
     Saved({user::Select(kUnitList, 1), user::Click(kInfoButton), user::Click(kIdOk)}),
     {"import"}, "side,slot,mounted\nallies,2,1\n", 1, false},
    {"ANewTransportThenMounted",
     Saved({user::Select(kUnitList, 1), user::Click(kChangeButton),
            user::Click(transport::kAllClasses), user::Select(transport::kList, 18),
            user::Click(kIdOk), user::Click(kInfoButton), user::Click(info::kMounted),
            user::Click(kIdOk)}),
     {"import"}, "side,slot,transport,mounted\nallies,2,18,1\n", 0, true},
    {"ValuesWithinTheirLimits",
     Saved({user::Type(kExperienceField, "345"), user::Type(kFuelField, "42"),
            user::Type(kXField, "12")}),
     {"import"}, "side,slot,experience,fuel,x\nallies,0,345,42,12\n", 0, true},
    {"AValueBeyondItsLimit",  // Save refuses it; Exit leaves the file alone
     {user::Type(kMovesField, "255"), user::Click(kSaveButton), user::Answer()},
     {"import"}, "side,slot,moves\nallies,0,255\n", 1, false, true},
    {"Prestige", Saved({user::Type(kPrestigeField, "1234")}), {"prestige", "allies", "1234"}, "",
     0, true},
    {"Delete", Saved({user::Select(kUnitList, 1), user::Click(kDeleteButton)}),
     {"import"}, "side,slot,strength\nallies,2,0\n", 0, true},
    {"MaxAllEntrenchesNoAircraft", Saved({user::Click(kMaxAllButton)}),
     {"import"},
     "side,slot,experience,strength,fuel,ammo,entrenchment,moves\n"
     "allies,0,523,15,60,7,9,4\nallies,2,523,15,60,7,2,4\nallies,4,523,15,60,7,9,4\n",
     0, true},
};

// GoogleTest finds this by argument-dependent lookup and prints the label with a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.label; }

class SameEdits : public EditorTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(SameEdits, TheDialogsAndMuroCliWriteTheSameBytes) {
  const Edit& edit = GetParam();
  const fixtures::SavedGame game = Game();
  const fs::path by_dialogs = dir_ / "dialogs.sav";
  const fs::path by_cli = dir_ / "cli.sav";
  ASSERT_TRUE(game.Write(by_dialogs));
  ASSERT_TRUE(game.Write(by_cli));
  // These are the values behind the Max All entry, set before the main window runs. The loop reads
  // one string for every k below kPresets, so the vector must hold at least that many.
  const std::vector<std::string> presets{"523", "15", "60", "7", "9", "4"};
  for (int k = 0; k < settings::kPresets; ++k) settings::MaxArr[k] = presets[k];
  settings::MaxTrue = {1, 1, 1, 1, 1, 1, 0};

  Steps steps{user::Click(kLoadButton), user::Choose(by_dialogs.string())};
  steps.insert(steps.end(), edit.steps.begin(), edit.steps.end());
  steps.push_back(user::Click(kExitButton));
  // The Exit click raises the question, so its answer has to come after that click in the script.
  if (edit.asks_at_exit) steps.push_back(user::Answer(toolkit::kIdNo));
  Script(std::move(steps));
  EXPECT_EQ(editor::MainDlg(nullptr), 0);

  // The file goes between the command and its other arguments: {"prestige", "allies", "1234"}
  // becomes prestige, the path of cli.sav, allies, 1234.
  std::vector<std::string> args{edit.args[0], by_cli.string()};
  args.insert(args.end(), edit.args.begin() + 1, edit.args.end());
  if (args[0] == "import") {
    const fs::path csv = dir_ / "edit.csv";
    // The temporary stream closes at the end of this statement, so the CSV is complete on disk
    // before cli::Run reads it. Binary mode keeps the line ends as plain \n.
    std::ofstream(csv, std::ios::binary) << edit.csv;
    args.push_back(csv.string());
    args.push_back("--equipment=" + settings::szEqpName.str());
  }
  std::ostringstream out, err;
  EXPECT_EQ(cli::Run(args, out, err), edit.exit_code) << err.str();

  const auto written = fixtures::ReadGameBytes(by_dialogs);
  EXPECT_TRUE(SameBytes(fixtures::ReadGameBytes(by_cli), written));
  // Comparing with the starting bytes as well catches an edit that both ways silently skipped,
  // which would otherwise pass as equal.
  EXPECT_EQ(written != game.Bytes(), edit.changes);
}

// The label becomes part of the test name, so it must be unique in the table and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SameEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
