/*
 * Checks the file chooser: how a filter text becomes file types, what reaches the caller, and
 * which directory the next chooser starts in. Script queues the user's choice or cancel,
 * OpenFileName uses it up, and the back end records the requests and messages for the test to
 * inspect. A result of 1 means that the destination and settings::szDirName were both written, 0
 * that both were left alone. szDirName is global and links one call to the next, so the fixture
 * clears it first. Refused paths are tested through a small host dialog, which also shows that the
 * message belongs to the dialog that asked.
 */
#include "dialogs/common/chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/file.h"
#include "settings/settings.h"
#include "tests/support/headless_test.h"
#include "tests/support/probe_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using toolkit::FileFilter;
using Filters = std::vector<FileFilter>;

class Chooser : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    settings::szDirName.clear();
  }
  // An existing file at dir_/relative.
  std::string MakeFile(const fs::path& relative) {
    const fs::path path = dir_ / relative;
    // The stream below doesn't create folders, so a path such as game/data has to be made first.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path.string();
  }

  TempDir dir_;
};

TEST_F(Chooser, TheFilterIsSplitAtTheCharacterThatEndsIt) {
  // The last character of the filter is its separator, so in a text ending in # the | of "All
  // files|all" is an ordinary character. The pieces are taken in pairs of description and pattern.
  // An empty piece ends the list, which drops the "B" pair, and a description without a pattern
  // gives no file type.
  const struct {
    const char* filter;
    Filters expected;
  } cases[] = {
      {"Panzeqp (*.eqp)|*.eqp|", {{"Panzeqp (*.eqp)", "*.eqp"}}},
      {"Saved Games (*.sav)|*.sav|", {{"Saved Games (*.sav)", "*.sav"}}},
      {"Saved (*.sav)#*.sav#All files|all#*.*#",
       {{"Saved (*.sav)", "*.sav"}, {"All files|all", "*.*"}}},
      {"A (*.a)|*.a||B (*.b)|*.b|", {{"A (*.a)", "*.a"}}},  // an empty piece ends the list
      {"Only a description|", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(dialogs::SplitFilter(c.filter), c.expected);
  }
}

TEST_F(Chooser, TheSameFilterOffersTheSameFileTypesEveryTime) {
  const std::string filter = "Saved (*.sav)#*.sav#Equipment (*.eqp)#*.eqp#";
  const Filters expected{{"Saved (*.sav)", "*.sav"}, {"Equipment (*.eqp)", "*.eqp"}};
  // Both answers are queued in advance, one for each call below. The second call has to offer what
  // the first did, so splitting must not change the filter text.
  Script({user::CancelChooser(), user::CancelChooser()});
  std::string destination;
  EXPECT_EQ(dialogs::OpenFileName(destination, filter), 0);
  EXPECT_EQ(dialogs::OpenFileName(destination, filter), 0);
  ASSERT_EQ(backend.chooser_requests().size(), 2u);
  EXPECT_EQ(backend.chooser_requests()[0].filters, expected);
  EXPECT_EQ(backend.chooser_requests()[1].filters, expected);
  EXPECT_EQ(filter, "Saved (*.sav)#*.sav#Equipment (*.eqp)#*.eqp#");
}

TEST_F(Chooser, AChosenFileGivesItsPathAndTheNextChooserOpensInItsDirectory) {
  const std::string eqp = MakeFile(fs::path("game") / "data" / "panzequp.eqp");
  const std::string sav = MakeFile(fs::path("game") / "saves" / "one.sav");
  // The first chooser starts here; the second must start in the directory of the file chosen
  // first, although nothing in between sets it.
  settings::szDirName = "/start";
  Script({user::Choose(eqp), user::Choose(sav)});

  settings::PathText equipment;
  EXPECT_EQ(dialogs::OpenFileName(equipment, "Panzeqp (*.eqp)|*.eqp|"), 1);
  EXPECT_EQ(equipment, eqp);
  EXPECT_EQ(settings::szDirName, (dir_ / "game" / "data").string());

  // A different type from the destination above: the chooser writes to either, and to a plain
  // std::string in other tests.
  common::FileNameText<119> saved;
  EXPECT_EQ(dialogs::OpenFileName(saved, "Saved Games (*.sav)|*.sav|"), 1);
  EXPECT_EQ(saved, sav);
  EXPECT_EQ(settings::szDirName, (dir_ / "game" / "saves").string());

  ASSERT_EQ(backend.chooser_requests().size(), 2u);
  EXPECT_EQ(backend.chooser_requests()[0].initial_dir, "/start");
  EXPECT_EQ(backend.chooser_requests()[1].initial_dir, (dir_ / "game" / "data").string());
  EXPECT_TRUE(backend.messages().empty());
}

TEST_F(Chooser, TheDirectoryEndsBeforeTheSeparatorThatPrecedesTheName) {
  // The offset is where the file's name starts, so the directory is what comes before the
  // separator in front of it: with offset 13 it is the first 12 characters, "c:\game\data". A lone
  // leading separator is kept, since without it the root would turn into an empty text. Offset 0
  // means there is no directory at all.
  const struct {
    const char* path;
    std::size_t name_offset;
    const char* expected;
  } cases[] = {
      {"c:\\x.sav", 3, "c:"},  // a drive's root keeps its letter and colon
      {"c:\\game\\data\\panzequp.eqp", 13, "c:\\game\\data"},
      {"c:/game/x.sav", 8, "c:/game"},
      {"/home/user/x.sav", 11, "/home/user"},
      {"/x.sav", 1, "/"},  // the root keeps its separator
      {"\\x.sav", 1, "\\"},
      {"x.sav", 0, ""},
      {"/a/b", 99, "/a/b"},  // an offset past the end takes no more than the path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dialogs::ChosenDirectory(c.path, c.name_offset), c.expected);
  }
}

TEST_F(Chooser, CancellingChangesNothing) {
  // Both values are set to something recognisable beforehand, so even writing an empty text would
  // be noticed.
  settings::szDirName = "/before";
  Script({user::CancelChooser()});
  std::string destination = "unchanged";
  EXPECT_EQ(dialogs::OpenFileName(destination, "Panzeqp (*.eqp)|*.eqp|"), 0);
  EXPECT_EQ(destination, "unchanged");
  EXPECT_EQ(settings::szDirName, "/before");
}

// A dialog whose button kPress runs the chooser with the dialog as owner.
struct Host {
  std::string destination = "unchanged";
  // Neither of OpenFileName's results, so it also shows when the button's code was never reached.
  int result = -1;
} host;

// The chooser and any message run inside the handling of the press, before the next scripted
// click. The dialog passes itself as owner, which is where the "PROBE" in the recorded message
// comes from.
bool HOSTDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type != toolkit::Message::Type::Command) return true;
  if (message.id == probe::kPress)
    host.result = dialogs::OpenFileName(host.destination, "Saved Games (*.sav)|*.sav|", &dialog);
  if (message.id == 2) dialog.End(0);
  return true;
}

TEST_F(Chooser, APathTooLongForTheSettingsIsRefusedWithAMessage) {
  // The length includes the separator after the folder. With a base of 30, for example, the name
  // gets 79 - 30 - 4 = 45 letters, and ".sav" brings the path to 79. The subtraction is unsigned,
  // so the folder's path can be at most 75 characters long.
  const std::size_t base = (dir_ / "").string().size();
  const std::string fits = MakeFile(std::string(79 - base - 4, 'f') + ".sav");
  const std::string too_long_name = std::string(80 - base - 4, 'l') + ".sav";
  const std::string too_long = MakeFile(too_long_name);
  ASSERT_EQ(fits.size(), 79u);
  ASSERT_EQ(too_long.size(), 80u);
  settings::szDirName = "/before";

  // The procedure is a plain function and can't capture anything, so its results live in a global
  // that is reset before each run.
  host = {};
  // The destination is a std::string without a limit of its own; the path is refused because of
  // the settings, where 79 characters fit and 80 don't. The message needs an answer before the
  // dialog can be closed.
  Script({user::Click(probe::kPress), user::Choose(too_long), user::Answer(), user::Click(2)});
  ASSERT_EQ(toolkit::DialogBoxParam(probe::kProbe.name, nullptr, HOSTDLGPROC), 0);
  EXPECT_EQ(host.result, 0);
  EXPECT_EQ(host.destination, "unchanged");
  EXPECT_EQ(settings::szDirName, "/before");
  ASSERT_EQ(backend.messages().size(), 1u);
  const auto& shown = backend.messages()[0];
  EXPECT_EQ(shown.owner, "PROBE");
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.icon, toolkit::Icon::Exclamation);
  EXPECT_EQ(shown.buttons, toolkit::Buttons::Ok);
  EXPECT_NE(shown.text.find(too_long_name), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find("too long"), std::string::npos) << shown.text;

  host = {};
  Script({user::Click(probe::kPress), user::Choose(fits), user::Click(2)});
  ASSERT_EQ(toolkit::DialogBoxParam(probe::kProbe.name, nullptr, HOSTDLGPROC), 0);
  EXPECT_EQ(host.result, 1);
  EXPECT_EQ(host.destination, fits);
  EXPECT_EQ(settings::szDirName, dir_.path().string());
  // The messages of both runs are counted together, so still having one means that the path that
  // fits caused none.
  EXPECT_EQ(backend.messages().size(), 1u);
}

TEST_F(Chooser, AFileWhoseNameHasNoExactTextIsRefusedWithAMessage) {
  settings::szDirName = "/before";
  host = {};
  // U+FFFD where the name had a lone surrogate.
  const std::string shown = common::TextFromPath(dir_.path()) + "/odd\xEF\xBF\xBD.sav";
  // The user picks a file whose text is not its exact name, so a stored copy would not lead back
  // to that file. It is refused like a path that is too long, with the destination and the
  // directory left alone.
  Script({user::Click(probe::kPress), user::ChooseInexact(shown), user::Answer(), user::Click(2)});
  ASSERT_EQ(toolkit::DialogBoxParam(probe::kProbe.name, nullptr, HOSTDLGPROC), 0);
  EXPECT_EQ(host.result, 0);
  EXPECT_EQ(host.destination, "unchanged");
  EXPECT_EQ(settings::szDirName, "/before");
  ASSERT_EQ(backend.messages().size(), 1u);
  // The message quotes only the name, without its folder, and shows the replacement character as
  // it stands.
  EXPECT_EQ(backend.messages()[0].text, "The name of the file \"odd\xEF\xBF\xBD.sav\" cannot be used.");
  EXPECT_EQ(backend.messages()[0].caption, "Error");
}

}  // namespace
