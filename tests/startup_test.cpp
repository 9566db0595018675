// The start-up sequence and the two dialogs that locate the equipment file,
// on the headless back end, with real files in a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/location_dialogs.h"
#include "app/location_dialogs_ids.h"
#include "app/startup.h"
#include "common/file.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/support/headless_test.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace new_ids = app::new_ids;
namespace unable_ids = app::unable_ids;
namespace window_ids = editor::main_window_ids;
using toolkit::Icon;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::Key;
namespace user = toolkit::headless::user;

// NEW's "Ok" and UNABLE's "Retry" are kIdOk.
using toolkit::kIdCancel;
using toolkit::kIdOk;

// The filter that both dialogs, NEW and UNABLE, must pass to the file chooser.
const std::vector<toolkit::FileFilter> kEqpFilters{{"Panzeqp (*.eqp)", "*.eqp"}};
// The third line of muro.ini after a first run: six presets, six flags set to 1, and the unmoved
// flag still at 0.
constexpr const char* kDefaultPresetLine = "599 15 255 255 8 5 1 1 1 1 1 1 0 ";

// A missing file reads as an empty string, so a comparison with expected text fails instead of
// stopping the test.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the CR LF of the settings text as written, where Windows would otherwise add a
// second CR.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each test gets a short-named directory of its own (chosen paths must stay
// within 79 characters), holding a current directory "work" and an
// executable directory "bin", and starts from the program's start values.
class StartupTest : public HeadlessTest {
 protected:
  // The base class comes first and the program's globals are reset after it. The old current
  // directory is recorded before it is changed, so that TearDown can return to it.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetProgramState();
    fs::create_directories(work());
    fs::create_directories(bin());
    fs::create_directories(data());
    previous_dir_ = fs::current_path();
    fs::current_path(work());
    settings::SetExecutablePath(bin() / "muro");
    settings::SetFallbackDir(root_.path() / "local");  // never the user's own
  }

  // Runs in the reverse order of SetUp, and leaves root_ before its destructor runs.
  void TearDown() override {
    fs::current_path(previous_dir_);
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  fs::path work() const { return root_ / "work"; }
  fs::path bin() const { return root_ / "bin"; }
  fs::path data() const { return root_ / "data"; }
  // Runs write here, beside the executable. A file already lying here is also the one read, so
  // tests that put their settings into read_ini() rely on this one being absent at the start.
  fs::path written_ini() const { return bin() / "muro.ini"; }
  // In the current directory, and read only while there is no settings file beside the executable.
  fs::path read_ini() const { return work() / "muro.ini"; }

  // An equipment file whose first name tells which one was read.
  std::string MakeEquipment(const fs::path& path, std::string_view first_name = "Type 001") {
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(fixtures::EquipmentFile().Name(0, first_name).Write(path));
    // Returns the path as text in the program's own form, so it can be typed, chosen or compared
    // with the settings without conversion.
    return common::TextFromPath(path);
  }

  TempDir root_;
  fs::path previous_dir_;
};

// ---- The three courses of a run --------------------------------------------

TEST_F(StartupTest, ASecondStartHandsTheFocusOverAndTouchesNoSettings) {
  // Both places hold valid settings, so an empty szEqpName at the end shows that the run stopped
  // before reading them and not that there was nothing to read.
  const std::string settings = "somewhere/panzequp.eqp\r\ndir\r\n1 2 3 4 5 6 1 0 1 0 1 0 1 ";
  WriteText(read_ini(), settings);
  WriteText(written_ini(), settings);
  backend.SimulateRunningInstance("Muro");

  EXPECT_EQ(app::WinMain(), 0);
  // The relative name is made absolute against this run's current directory, since the running
  // instance may have another one. The first call had no file, so two activations go with a single
  // file handed over.
  EXPECT_EQ(app::WinMain(app::CommandLineFile("some/GAME01.SAV")), 0);  // its file goes over

  EXPECT_TRUE(backend.opened().empty());
  EXPECT_EQ(backend.activations(), (std::vector<std::string>{"Muro", "Muro"}));
  EXPECT_EQ(backend.handed_over(),
            std::vector<std::string>{common::TextFromPath(work() / "some" / "GAME01.SAV")});
  EXPECT_TRUE(settings::szEqpName.empty()) << "the settings were read";
  EXPECT_EQ(ReadText(read_ini()), settings);
  EXPECT_EQ(ReadText(written_ini()), settings);
}

// Cancel in NEW ends the run before the main window, still with result 0. As nothing is written,
// the next start is a first run again.
TEST_F(StartupTest, AFirstRunCancelledInNewEndsWithoutCreatingASettingsFile) {
  Script({user::Click(kIdCancel)});

  EXPECT_EQ(app::WinMain(), 0);

  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"NEW"}));
  EXPECT_FALSE(fs::exists(written_ini()));
  EXPECT_FALSE(fs::exists(read_ini()));
}

TEST_F(StartupTest, AFirstRunAcceptedInNewWritesTheSettingsOnlyWhenTheMainWindowIsLeft) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp", "Scout car");
  // Steps are played in order, across dialogs: Ok closes NEW, so the inspection already takes
  // place in the main window. There the equipment file is loaded and its first name is known, but
  // muro.ini must not exist yet.
  Script({user::Click(new_ids::kBrowse), user::Choose(eqp), user::Click(kIdOk),
          user::Inspect([&](HeadlessDialog&) {
            EXPECT_EQ(stats::EQP, 1);
            EXPECT_EQ(stats::eqpStr[0], "Scout car");
            EXPECT_FALSE(fs::exists(written_ini())) << "written before the end of the run";
          }),
          user::Click(window_ids::kExitButton)});

  EXPECT_EQ(app::WinMain(), 0);

  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"NEW", "EDITOR"}));
  EXPECT_EQ(ReadText(written_ini()),
            eqp + "\r\n" + data().string() + "\r\n" + kDefaultPresetLine);
  EXPECT_FALSE(fs::exists(read_ini())) << "written into the current directory";
}

// A folder named in UTF-8, as the file system names it: the path fields hold
// file-system text, and its bytes reach the settings file unchanged.
TEST_F(StartupTest, APathBeyondAsciiKeepsItsBytesFromTheFieldsToTheSettingsFile) {
  // The folder name holds two-byte letters, so any conversion to another encoding and back would
  // show up as changed bytes in the file.
  const fs::path folder = data() / common::PathFromText("G\xC3\xA9n\xC3\xA9ral");
  const std::string eqp = MakeEquipment(folder / "panzequp.eqp", "Scout car");
  // Shared by both dialogs: checks the kind of text the control with this id is declared to hold,
  // and names the dialog if that fails.
  auto holds_file_names = [](HeadlessDialog& d, int id) {
    EXPECT_EQ(toolkit::TextKindOf(*toolkit::FindControl(d.Tmpl(), id)), toolkit::TextKind::FileName)
        << d.Tmpl().name;
  };
  Script({user::Click(new_ids::kBrowse), user::Choose(eqp), user::Inspect([&](HeadlessDialog& d) {
            holds_file_names(d, new_ids::kPath);
            EXPECT_EQ(d.Text(new_ids::kPath), eqp);
          }),
          user::Click(kIdOk), user::Click(window_ids::kExitButton)});
  app::WinMain();
  const std::string written =
      eqp + "\r\n" + common::TextFromPath(folder) + "\r\n" + kDefaultPresetLine;
  EXPECT_EQ(ReadText(written_ini()), written);

  // A later run (a back end of its own): the recorded file is gone, and the
  // path typed into UNABLE opens the file.
  WriteText(written_ini(), "/gone/panzequp.eqp\r\n" + common::TextFromPath(folder) + "\r\n");
  // Empties the catalogue loaded by the first run; otherwise "Scout car" would still be there and
  // the check in the second run would prove nothing.
  stats::ClearCatalogue();
  // A back end with its own script and its own record of messages, so the second run is judged
  // apart from the first.
  toolkit::headless::Backend later({
      user::Inspect([&](HeadlessDialog& d) { holds_file_names(d, unable_ids::kPath); }),
      user::Type(unable_ids::kPath, eqp), user::Click(kIdOk),
      user::Inspect([](HeadlessDialog&) { EXPECT_EQ(stats::eqpStr[0], "Scout car"); }),
      user::Click(window_ids::kExitButton)});
  toolkit::SetBackend(&later);
  app::WinMain();
  // The toolkit was given a pointer to a local object, so the fixture's back end must be put back
  // before that object goes out of scope.
  toolkit::SetBackend(&backend);
  // No step may be left over, as that would mean the run ended before the script did. No messages
  // means that the first Retry found the file.
  EXPECT_EQ(later.steps_left(), 0u);
  EXPECT_TRUE(later.messages().empty());
  EXPECT_EQ(ReadText(written_ini()).substr(0, eqp.size() + 2), eqp + "\r\n");
}

// Started from another folder (a shortcut's "Start in", a terminal), the run
// reads what the last one wrote beside the executable: no first-run dialog.
TEST_F(StartupTest, ARunFromAnotherFolderReadsTheSettingsBesideTheExecutable) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  WriteText(written_ini(), eqp + "\r\n" + data().string() + "\r\n300 10 99 98 4 3 1 0 1 0 1 0 1 ");
  // A decoy naming a file that does not exist. Had it been read, UNABLE would have opened and the
  // list of dialogs would differ.
  WriteText(read_ini(), "/elsewhere/panzequp.eqp\r\n");
  // 300 differs from the first-run value 599, so it can only come from the file beside the
  // executable.
  Script({user::Inspect([](HeadlessDialog&) { EXPECT_EQ(settings::MaxArr[0], "300"); }),
          user::Click(window_ids::kExitButton)});

  EXPECT_EQ(app::WinMain(), 0);

  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"EDITOR"}));
  EXPECT_EQ(settings::szEqpName, eqp);
  EXPECT_EQ(ReadText(read_ini()), "/elsewhere/panzequp.eqp\r\n");
}

TEST_F(StartupTest, ANormalRunReadsTheCurrentDirectoryAndWritesBesideTheExecutable) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  const std::string settings = eqp + "\r\n" + data().string() + "\r\n" +
                               "300 10 99 98 4 3 1 0 1 0 1 0 1 ";
  // Only the current directory has a settings file here, so reading falls back to it. The save
  // still goes beside the executable and leaves this one as it was.
  WriteText(read_ini(), settings);
  Script({user::Inspect([](HeadlessDialog&) {
            EXPECT_EQ(settings::MaxArr[0], "300");
            EXPECT_EQ(settings::MaxTrue[settings::kUnmovedFlag], 1);
          }),
          user::Click(window_ids::kExitButton)});

  EXPECT_EQ(app::WinMain(), 0);

  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"EDITOR"}));
  EXPECT_EQ(stats::EQP, 1);
  // A run that changes nothing must write back exactly the text it read, including values that are
  // not the defaults.
  EXPECT_EQ(ReadText(written_ini()), settings);
  EXPECT_EQ(ReadText(read_ini()), settings);
}

TEST_F(StartupTest, SettingsChangedDuringTheRunAreWrittenAsTheyStand) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  WriteText(read_ini(), eqp + "\r\n\r\n1 2 3 4 5 6 1 1 1 1 1 1 0 ");
  // Changes the globals while the main window is open. The end of the run has to write them as
  // they are then, not as loaded: the presets "1 2 3 4 5 6" become "1 2 3 4 5 4", and the empty
  // second line becomes "/elsewhere".
  Script({user::Inspect([](HeadlessDialog&) {
            settings::szDirName = "/elsewhere";
            settings::MaxArr[5] = "4";
          }),
          user::Click(window_ids::kExitButton)});

  app::WinMain();

  EXPECT_EQ(ReadText(written_ini()), eqp + "\r\n/elsewhere\r\n1 2 3 4 5 4 1 1 1 1 1 1 0 ");
}

TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramStillEnds) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  WriteText(read_ini(), eqp + "\r\n\r\n1 2 3 4 5 6 1 1 1 1 1 1 0 ");
  fs::create_directory(written_ini());  // what cannot be opened for writing
  // The Answer comes after the exit button, because saving, and with it the message, follows the
  // closing of the main window. For the same reason the message has no owner.
  Script({user::Click(window_ids::kExitButton), user::Answer()});

  EXPECT_EQ(app::WinMain(), 0);

  ASSERT_EQ(backend.messages().size(), 1u);
  const auto& shown = backend.messages()[0];
  EXPECT_EQ(shown.owner, "");
  EXPECT_EQ(shown.text, "The settings could not be written to " + written_ini().string() + ".");
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, Icon::Exclamation);
  // The failed save must not remove or replace what stands in its way.
  EXPECT_TRUE(fs::is_directory(written_ini()));
}

#ifndef _WIN32
// An installed program whose settings folder another user could change: it
// is named with why at the start, not read, and at the end not written to.
TEST_F(StartupTest, ASettingsFolderThatIsNotTheUsersOwnIsNamedAtTheStartAndAtTheEnd) {
  const fs::path config = root_ / "config";
  const fs::path folder = config / "muro";
  fs::create_directories(folder);
  // Lets others write in the folder, which is what makes an installed program refuse it. Setting
  // it after creation avoids the umask.
  fs::permissions(folder, fs::perms::all);
  WriteText(folder / "muro.ini", "/planted/panzequp.eqp\r\n");
  const char* const old_config = std::getenv("XDG_CONFIG_HOME");
  // Keeps a copy, since the setenv below may invalidate the text that old_config points to.
  // Afterwards that pointer serves only to tell whether the variable was set.
  const std::string kept = old_config != nullptr ? old_config : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  settings::SetInstalledBinDir(bin());
  const std::string refusal =
      "The folder " + folder.string() + " cannot be used: others may write in it.";
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  // The first Answer closes the refusal shown before any dialog. As the planted file is not read,
  // the run goes on as a first run with NEW. The last Answer closes the message about the failed
  // save.
  Script({user::Answer(), user::Click(new_ids::kBrowse), user::Choose(eqp), user::Click(kIdOk),
          user::Click(window_ids::kExitButton), user::Answer()});

  EXPECT_EQ(app::WinMain(), 0);
  // Put back before the ASSERT below, which leaves the test at once on failure and would otherwise
  // pass the changed variable on to later tests.
  if (old_config != nullptr)
    ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");

  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"NEW", "EDITOR"}));
  ASSERT_EQ(backend.messages().size(), 2u);
  EXPECT_EQ(backend.messages()[0].text, refusal);
  // The message at the end carries the same reason again after the path, so the user learns why
  // the save failed and not just where.
  EXPECT_EQ(backend.messages()[1].text, "The settings could not be written to " +
                                            (folder / "muro.ini").string() + ". " + refusal);
  for (const auto& shown : backend.messages()) EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(ReadText(folder / "muro.ini"), "/planted/panzequp.eqp\r\n");
}
#endif

// Settings that name no readable equipment file lead to UNABLE, which shows
// the failing path; Cancel lets the main window run without a catalogue.
struct UnreadableCase {
  const char* what;
  // The complete contents of the current directory's muro.ini.
  std::string settings;
  // Expected twice: in UNABLE's path field, and in szEqpName after the run, as Cancel must not
  // change it.
  std::string shown_path;
};
// Found by GoogleTest through the argument's namespace; a failure then shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.what; }

class StartupWithoutEquipment : public StartupTest,
                                public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(StartupWithoutEquipment, OpensUnableAndAfterCancelRunsTheMainWindowWithoutCatalogue) {
  WriteText(read_ini(), GetParam().settings);
  // Cancel brings up a note that has to be answered before the main window opens, hence the Answer
  // between the two inspections.
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Tmpl().name, "UNABLE");
            EXPECT_EQ(d.Text(unable_ids::kPath), GetParam().shown_path);
          }),
          user::Click(kIdCancel), user::Answer(),
          user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Tmpl().name, "EDITOR");
            EXPECT_EQ(stats::EQP, 0);
          }),
          user::Click(window_ids::kExitButton)});

  EXPECT_EQ(app::WinMain(), 0);

  EXPECT_EQ(backend.opened(), (std::vector<std::string>{"UNABLE", "EDITOR"}));
  EXPECT_EQ(settings::szEqpName, GetParam().shown_path);
  // The settings are saved at the end even though no equipment file was found.
  EXPECT_TRUE(fs::exists(written_ini()));
}

// An empty settings file still counts as read, so it leads to UNABLE with an empty field and not
// to NEW. "/tmp" exists but is a directory, so existence alone is not enough. The names in the
// first column become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartupWithoutEquipment,
    ::testing::Values(
        UnreadableCase{"MissingFile",
                       "/no/such/dir/panzequp.eqp\r\n/no\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ",
                       "/no/such/dir/panzequp.eqp"},
        UnreadableCase{"EmptyFile", "", ""},
        UnreadableCase{"ADirectory", "/tmp\r\n", "/tmp"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StartupTest, ACorrectedPathInUnableLoadsTheCatalogueAndIsWrittenAtTheEnd) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp", "Field gun");
  WriteText(read_ini(), "/gone/panzequp.eqp\r\n\r\n1 2 3 4 5 6 1 1 1 1 1 1 0 ");
  Script({user::Type(unable_ids::kPath, eqp), user::Click(kIdOk),
          user::Inspect([](HeadlessDialog&) { EXPECT_EQ(stats::EQP, 1); }),
          user::Click(window_ids::kExitButton)});

  app::WinMain();

  EXPECT_EQ(stats::eqpStr[0], "Field gun");
  EXPECT_EQ(ReadText(written_ini()), eqp + "\r\n\r\n1 2 3 4 5 6 1 1 1 1 1 1 0 ");
}

// ---- NEW --------------------------------------------------------------------

// Ok without an accepted file says why, an empty field as a wrong file, and
// a later wrong Browse takes the acceptance back.
TEST_F(StartupTest, NewOkTakesOnlyAPathItsLastBrowseAccepted) {
  const std::string other = MakeEquipment(data() / "other.eqp");
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  // Ok is refused three times: with the field empty, with other.eqp, and with other.eqp chosen
  // after a correct file. The last refusal shows that acceptance belongs to the latest Browse and
  // is not remembered. Only the fourth Browse followed by Ok closes the dialog.
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Caption(), "New Installation or missing \"ini\" file");
            EXPECT_EQ(d.Text(new_ids::kPath), "");
          }),
          user::Click(kIdOk), user::Answer(), user::Click(new_ids::kBrowse), user::Choose(other),
          user::Inspect([&](HeadlessDialog& d) { EXPECT_EQ(d.Text(new_ids::kPath), other); }),
          user::Click(kIdOk), user::Answer(), user::Click(new_ids::kBrowse), user::Choose(eqp),
          user::Click(new_ids::kBrowse), user::Choose(other), user::Click(kIdOk), user::Answer(),
          user::Click(new_ids::kBrowse), user::Choose(eqp), user::Click(kIdOk)});

  EXPECT_EQ(app::NewDlg(nullptr), 1);

  EXPECT_EQ(settings::szEqpName, eqp);
  ASSERT_EQ(backend.messages().size(), 3u);
  for (const auto& shown : backend.messages()) {
    EXPECT_EQ(shown.owner, "NEW");
    EXPECT_EQ(shown.text, "Choose the file panzequp.eqp with Browse.");
    EXPECT_EQ(shown.caption, "Note");
  }
  ASSERT_EQ(backend.chooser_requests().size(), 4u);
  for (const auto& request : backend.chooser_requests()) EXPECT_EQ(request.filters, kEqpFilters);
  // The second chooser opens in the folder of the file chosen before.
  EXPECT_EQ(backend.chooser_requests()[1].initial_dir, data().string());
}

// Which chosen paths count as naming the equipment file.
struct NameCase {
  const char* what;
  const char* relative_path;
  // Whether Ok closes NEW after this path was chosen with Browse.
  bool accepted;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.relative_path; }

class NewNameRule : public StartupTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NewNameRule, DecidesWhetherOkIsTaken) {
  // A real file is made for every case, so a refusal can only come from its name. For
  // "panzequp.eqp/x.eqp" this creates a folder with the wanted name.
  const std::string path = MakeEquipment(data() / GetParam().relative_path);
  toolkit::headless::Script script{user::Click(new_ids::kBrowse), user::Choose(path),
                                   user::Click(kIdOk)};
  // A refused Ok shows a message and leaves the dialog open, so such a case needs two more steps
  // to end: an answer and Cancel. Cancel also explains the result 0 and the empty szEqpName.
  if (!GetParam().accepted) script.insert(script.end(), {user::Answer(), user::Click(kIdCancel)});
  Script(script);

  EXPECT_EQ(app::NewDlg(nullptr), GetParam().accepted ? 1 : 0);

  EXPECT_EQ(settings::szEqpName, GetParam().accepted ? path : "");
}

// The last component must be the whole name, in any mix of capitals. Neither a folder of that name
// nor a longer name ending in it will do.
INSTANTIATE_TEST_SUITE_P(
    Paths, NewNameRule,
    ::testing::Values(NameCase{"LowerCase", "panzequp.eqp", true},
                      NameCase{"Capitals", "PANZEQUP.EQP", true},
                      NameCase{"MixedCase", "Panzequp.Eqp", true},
                      NameCase{"OnlyAsADirectory", "panzequp.eqp/x.eqp", false},
                      NameCase{"AsPartOfTheName", "old_panzequp.eqp", false},
                      NameCase{"AnotherName", "panzer.eqp", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(StartupTest, NewAcceptedSetsTheFirstRunPresets) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  Script({user::Click(new_ids::kBrowse), user::Choose(eqp), user::Click(kIdOk)});

  ASSERT_EQ(app::NewDlg(nullptr), 1);

  const std::array<std::string_view, settings::kPresets> presets{"599", "15", "255", "255", "8", "5"};
  // One index serves both arrays: the first six flags go with the six presets. The unmoved flag
  // comes after them and is checked on its own below.
  for (int i = 0; i < settings::kPresets; ++i) {
    EXPECT_EQ(settings::MaxArr[i], presets[i]) << "preset " << i;
    EXPECT_EQ(settings::MaxTrue[i], 1) << "flag " << i;
  }
  EXPECT_EQ(settings::MaxTrue[settings::kUnmovedFlag], 0);
}

TEST_F(StartupTest, NewCancelledByButtonOrEscapeChangesNothing) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  for (const auto& cancel : {user::Click(kIdCancel), user::Press(Key::Escape)}) {
    // A correct file is accepted before cancelling, so the test shows that Browse alone stores
    // nothing and that Ok is what sets the path and the presets.
    Script({user::Click(new_ids::kBrowse), user::Choose(eqp), cancel});
    EXPECT_EQ(app::NewDlg(nullptr), 0);
    EXPECT_TRUE(settings::szEqpName.empty());
    EXPECT_TRUE(settings::MaxArr[0].empty());
  }
}

TEST_F(StartupTest, NewsPathFieldIsFilledOnlyByBrowseAndKeptWhenTheChooserIsCancelled) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp");
  // Typing leaves the path field empty, so a path can only come from the chooser. Enter opens it
  // as a click on Browse would, and cancelling the second chooser keeps the path already shown.
  Script({user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Focus(), new_ids::kBrowse); }),
          user::Type(new_ids::kPath, "typed.eqp"),
          user::Inspect([](HeadlessDialog& d) { EXPECT_EQ(d.Text(new_ids::kPath), ""); }),
          user::Press(Key::Enter),  // Browse is the default button
          user::Choose(eqp), user::Click(new_ids::kBrowse), user::CancelChooser(),
          user::Inspect([&](HeadlessDialog& d) { EXPECT_EQ(d.Text(new_ids::kPath), eqp); }),
          user::Click(kIdCancel)});

  app::NewDlg(nullptr);

  // One request from Enter and one from the click; the cancelled one counts too.
  EXPECT_EQ(backend.chooser_requests().size(), 2u);
}

// ---- UNABLE -----------------------------------------------------------------

TEST_F(StartupTest, UnableRetryFailsEveryTimeUntilThePathIsCorrected) {
  const std::string eqp = MakeEquipment(data() / "panzequp.eqp", "Half-track");
  settings::szEqpName = "/no/such/panzequp.eqp";
  // Played after each failed Retry: the field, the stored path and the catalogue must all be as
  // before, so that the user can correct the path where it stands.
  auto unchanged = user::Inspect([](HeadlessDialog& d) {
    EXPECT_EQ(d.Text(unable_ids::kPath), "/no/such/panzequp.eqp");
    EXPECT_EQ(settings::szEqpName, "/no/such/panzequp.eqp");
    EXPECT_EQ(stats::eqpStr[0], "");
  });
  // Retry is tried once by click and once by Enter, and each failure gives its own message. The
  // dialog stays open until the typed path leads to a readable file.
  Script({user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Caption(), "Unable to open panzequp.eqp");
          }),
          user::Click(kIdOk), user::Answer(), unchanged, user::Press(Key::Enter), user::Answer(),
          unchanged, user::Type(unable_ids::kPath, eqp), user::Click(kIdOk)});

  EXPECT_EQ(app::UnableDlg(nullptr), 1);

  EXPECT_EQ(settings::szEqpName, eqp);
  EXPECT_EQ(stats::eqpStr[0], "Half-track");
  ASSERT_EQ(backend.messages().size(), 2u);
  for (const auto& shown : backend.messages()) {
    EXPECT_EQ(shown.owner, "UNABLE");
    EXPECT_EQ(shown.text, "panzequp.eqp not found");
    EXPECT_EQ(shown.caption, "Error");
    EXPECT_EQ(shown.icon, Icon::Exclamation);
    EXPECT_EQ(shown.buttons, toolkit::Buttons::Ok);
  }
}

TEST_F(StartupTest, UnableBrowseReplacesThePathWithoutTestingItsName) {
  // A name that NEW would refuse. UNABLE goes by whether the file can be loaded, so a renamed
  // equipment file is accepted here.
  const std::string other = MakeEquipment(data() / "renamed.eqp", "Pontoon");
  settings::szEqpName = "/no/such/panzequp.eqp";
  // The first chooser is cancelled and must leave the old path in the field. The second replaces
  // it, and nothing is loaded until Retry is clicked.
  Script({user::Click(unable_ids::kBrowse), user::CancelChooser(),
          user::Inspect([](HeadlessDialog& d) {
            EXPECT_EQ(d.Text(unable_ids::kPath), "/no/such/panzequp.eqp");
          }),
          user::Click(unable_ids::kBrowse), user::Choose(other),
          user::Inspect([&](HeadlessDialog& d) { EXPECT_EQ(d.Text(unable_ids::kPath), other); }),
          user::Click(kIdOk)});

  EXPECT_EQ(app::UnableDlg(nullptr), 1);

  EXPECT_EQ(settings::szEqpName, other);
  EXPECT_EQ(stats::eqpStr[0], "Pontoon");
  ASSERT_EQ(backend.chooser_requests().size(), 2u);
  for (const auto& request : backend.chooser_requests()) EXPECT_EQ(request.filters, kEqpFilters);
}

// The path's 79 characters are characters, whatever their bytes: NEW and
// UNABLE take a path of 79 accented letters whole and refuse one of 80.
TEST_F(StartupTest, NewAndUnableTakePathsOf79CharactersAndRefuseLongerOnes) {
  const std::string fits = AccentedPath(data(), 79, "/panzequp.eqp");
  const std::string too_long = AccentedPath(data(), 80, "/panzequp.eqp");
  // Both files exist and can be read, so length is the only ground for refusing the second. Their
  // different first names tell which one was loaded.
  MakeEquipment(common::PathFromText(fits), "Half-track");
  MakeEquipment(common::PathFromText(too_long), "Pontoon");
  // Captures by value, because the step runs after this lambda has returned and a reference to its
  // parameters would no longer be valid.
  auto field_is = [](int id, const std::string& expected) {
    return user::Inspect([=](HeadlessDialog& d) { EXPECT_EQ(d.Text(id), expected); });
  };
  // Searches for the end of the sentence only, so the check does not depend on how the message
  // names the path. A failed ASSERT leaves just this lambda, not the test.
  auto refused = [&] {
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_NE(backend.messages()[0].text.find("is too long to be used (at most 79 characters)."),
              std::string::npos)
        << backend.messages()[0].text;
  };

  // The refused path does not even reach the field, which stays empty until the shorter one is
  // chosen.
  Script({user::Click(new_ids::kBrowse), user::Choose(too_long), user::Answer(),
          field_is(new_ids::kPath, ""), user::Click(new_ids::kBrowse), user::Choose(fits),
          field_is(new_ids::kPath, fits), user::Click(kIdOk)});
  EXPECT_EQ(app::NewDlg(nullptr), 1);
  EXPECT_EQ(settings::szEqpName, fits);
  refused();

  // Typed, the 80th character does not get in.
  ResetProgramState();
  // A refused Browse keeps "/gone.eqp" in the field. Typing then offers 79 characters and one more
  // two-byte letter; the field stops at 79 and holds exactly the path that fits.
  toolkit::headless::Backend unable({user::Click(unable_ids::kBrowse), user::Choose(too_long),
                                     user::Answer(), field_is(unable_ids::kPath, "/gone.eqp"),
                                     user::Type(unable_ids::kPath, fits + "\xC3\xA9"),
                                     field_is(unable_ids::kPath, fits), user::Click(kIdOk)});
  toolkit::SetBackend(&unable);
  // Set after the reset that clears the settings, since UNABLE takes the text of its field from
  // here when it opens.
  settings::szEqpName = "/gone.eqp";
  EXPECT_EQ(app::UnableDlg(nullptr), 1);
  // The other back end is a local object, so the fixture's must be active again before the test
  // ends.
  toolkit::SetBackend(&backend);
  EXPECT_EQ(unable.steps_left(), 0u);
  EXPECT_EQ(settings::szEqpName, fits);
  EXPECT_EQ(stats::eqpStr[0], "Half-track");
  ASSERT_EQ(unable.messages().size(), 1u);
  EXPECT_NE(unable.messages()[0].text.find("(at most 79 characters)."), std::string::npos);
}

TEST_F(StartupTest, UnableCancelledByButtonOrEscapeShowsTheNoteAndGivesZero) {
  settings::szEqpName = "/no/such/panzequp.eqp";
  for (const auto& cancel : {user::Click(kIdCancel), user::Press(Key::Escape)}) {
    // The typed path is never tried with Retry, so cancelling must drop it and leave the stored
    // one.
    Script({user::Type(unable_ids::kPath, "/typed/but/never/tried.eqp"), cancel, user::Answer()});
    EXPECT_EQ(app::UnableDlg(nullptr), 0);
    EXPECT_EQ(settings::szEqpName, "/no/such/panzequp.eqp");
  }
  // The messages of both rounds add up in the one back end: one note for the button and one for
  // Escape.
  ASSERT_EQ(backend.messages().size(), 2u);
  for (const auto& shown : backend.messages()) {
    EXPECT_EQ(shown.owner, "UNABLE");
    EXPECT_EQ(shown.text, "Some features will not work");
    EXPECT_EQ(shown.caption, "Note");
    EXPECT_EQ(shown.icon, Icon::Exclamation);
    EXPECT_EQ(shown.buttons, toolkit::Buttons::Ok);
  }
}

}  // namespace
