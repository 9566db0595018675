// The command line: what CheckCommandLine decides, and the real program run
// with a bare environment, its exit code, its output and what it leaves.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Null and "" both count as unset. The platform text is a ';' list whose entries may carry options
// after a ':', and one entry that draws without a server is enough: "wayland;offscreen" passes
// through its second entry, while "wayland-egl;xcb" has none. ":display=:0" has an empty name
// before its colon, so it does not stand in for a display.
TEST(HasDisplay, NeedsADisplayServerUnlessThePlatformDrawsByItself) {
  const struct {
    const char* display;
    const char* wayland;
    const char* platform;
    bool expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},
      {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true},
      {nullptr, nullptr, "offscreen", true},
      {nullptr, nullptr, "minimal", true},
      {nullptr, nullptr, "vnc:size=800x600", true},
      {nullptr, nullptr, "xcb", false},
      {nullptr, nullptr, "wayland", false},
      {nullptr, nullptr, "wayland-egl;xcb", false},
      {nullptr, nullptr, "wayland;offscreen", true},
      {nullptr, nullptr, ":display=:0", false},
      {":0", nullptr, "xcb", true},
  };
  for (const auto& c : cases) {
    // A null prints as "-", so that the trace tells it from an empty string.
    SCOPED_TRACE(testing::Message() << (c.display ? c.display : "-") << " "
                                    << (c.wayland ? c.wayland : "-") << " "
                                    << (c.platform ? c.platform : "-"));
    EXPECT_EQ(app::HasDisplay(c.display, c.wayland, c.platform), c.expected);
  }
}

// A refusal outranks an answer: "--version --versions" prints no version at all, only the error
// and code 2. Help outranks version even when it comes second, and a file given beside either is
// still handed back. An empty argument is refused as unknown, not taken as a file name.
TEST(CheckCommandLine, AnswersHelpAndVersionTakesOneFileAndRefusesEverythingElse) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out_starts;  // empty: nothing printed there
    std::string err_starts;
    std::optional<std::string> file;  // when the code is not 2
  } cases[] = {
      {{"--version"}, 0, "Muro " MURO_VERSION "\n", "", {}},
      {{"--help"}, 0, "Usage: muro [--help | --version] [FILE.sav]\n", "", {}},
      {{"--version", "--help"}, 0, "Usage: muro", "", {}},
      {{"GAME01.SAV", "--version"}, 0, "Muro ", "", "GAME01.SAV"},
      {{"--help", "dir/with space.sav"}, 0, "Usage: muro", "", "dir/with space.sav"},
      {{"-h"}, 2, "", "muro: unknown argument '-h'\n\nUsage: muro", {}},
      {{"--version", "--versions"}, 2, "", "muro: unknown argument '--versions'", {}},
      {{""}, 2, "", "muro: unknown argument ''", {}},
      {{"a.sav", "b.sav"}, 2, "", "muro: one saved game at a time, not 'a.sav' and 'b.sav'\n\nUsage: muro", {}},
      {{"a.sav", "--bogus"}, 2, "", "muro: unknown argument '--bogus'", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<char*> argv;
    // Only the arguments go in, with no program name first and no null at the end. The pointers
    // lead into c.args, which outlives argv.
    for (const auto& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    std::ostringstream out, err;
    std::optional<std::string> file;
    EXPECT_EQ(app::CheckCommandLine(argv, out, err, file), c.code);
    // After a refusal the table leaves the file open: "a.sav --bogus" may or may not have set it.
    if (c.code != 2) {
      EXPECT_EQ(file, c.file);
    }
    // The texts are compared by their start only. An empty expected start would match whatever was
    // printed, so the comparison of empty() is what proves that a stream stayed silent.
    EXPECT_EQ(out.str().substr(0, c.out_starts.size()), c.out_starts);
    EXPECT_EQ(out.str().empty(), c.out_starts.empty());
    EXPECT_EQ(err.str().substr(0, c.err_starts.size()), c.err_starts);
    EXPECT_EQ(err.str().empty(), c.err_starts.empty());
  }
}

// Directory iteration has no set order, so the paths are sorted to be comparable as a list. They
// keep dir as their prefix, and expected paths must be built from the same dir.
std::vector<fs::path> Contents(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// The program is copied into a folder of its own, where it would write its
// settings; HOME, XDG_CONFIG_HOME and TMPDIR (the single-instance socket)
// point into another. Neither may hold anything afterwards.
TEST(ProgramCommandLine, ExitCodesAndOutputWithoutTouchingSettingsOrTheLock) {
  TempDir dir;
  const fs::path bin = dir / "bin", home = dir / "home";
  fs::create_directories(bin);
  fs::create_directories(home / "tmp");
  fs::copy_file(MURO_PROGRAM, bin / "muro");
  // No display variable is set, so the case without arguments must end at the display check. The
  // config folder is named but not created: merely making it would show up in Contents(home).
  const std::vector<std::string> env{"HOME=" + home.string(),
                                     "XDG_CONFIG_HOME=" + (home / "config").string(),
                                     "TMPDIR=" + (home / "tmp").string(), "PATH=/usr/bin:/bin"};
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out_starts;
    std::string err_starts;
  } cases[] = {
      {{"--version"}, 0, "Muro " MURO_VERSION "\n", ""},
      {{"--help"}, 0, "Usage: muro", ""},
      {{"--bogus"}, 2, "", "muro: unknown argument '--bogus'\n\nUsage: muro"},
      {{"one.sav", "two.sav"}, 2, "", "muro: one saved game at a time, not 'one.sav' and 'two.sav'"},
      {{}, 1,
       "",
       "muro: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); xvfb-run can "
       "provide one: xvfb-run -a muro\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = RunProgram(bin / "muro", bin, c.args, env);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    EXPECT_EQ(run.out.empty(), c.out_starts.empty());
    // The comparison by start below would let a second line of error text pass, so this case
    // compares the whole text.
    if (c.code == 1) {
      EXPECT_EQ(run.err, c.err_starts) << "one line, nothing more";
    }
    EXPECT_EQ(run.err.substr(0, c.err_starts.size()), c.err_starts);
    EXPECT_EQ(run.err.empty(), c.err_starts.empty());
    // Looked at after each run, so that the first case to leave something behind is the one that
    // fails.
    EXPECT_EQ(Contents(bin), std::vector<fs::path>{bin / "muro"});
    EXPECT_EQ(Contents(home), std::vector<fs::path>{home / "tmp"});
  }
}

// A display named but not there (an ssh login without X forwarding): one
// line and status 1, before the toolkit could abort.
TEST(ProgramCommandLine, ADisplayThatCannotBeOpenedIsSaidInOneLine) {
  TempDir dir;
  const fs::path home = dir / "home";
  // XDG_RUNTIME_DIR is where a Wayland client looks for the socket named by WAYLAND_DISPLAY; the
  // folder exists but is empty, so wayland-4797 cannot be found.
  fs::create_directories(home / "run");
  const std::vector<std::string> base{"HOME=" + home.string(), "TMPDIR=" + home.string(),
                                      "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                      "PATH=/usr/bin:/bin"};
  const struct {
    std::vector<std::string> env;
    std::string err;
  } cases[] = {
      {{"DISPLAY=:4797"}, "muro: cannot open the display :4797.\n"},
      {{"DISPLAY=unix:4797.0", "QT_QPA_PLATFORM=xcb"}, "muro: cannot open the display unix:4797.0.\n"},
      {{"WAYLAND_DISPLAY=wayland-4797"}, "muro: cannot open the display wayland-4797.\n"},
      {{"DISPLAY=nonsense"}, "muro: cannot open the display nonsense.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    // Each case starts from a fresh copy of base; otherwise the DISPLAY of an earlier case would
    // still be set in the one that tests WAYLAND_DISPLAY alone.
    std::vector<std::string> env = base;
    env.insert(env.end(), c.env.begin(), c.env.end());
    const Outcome run = RunProgram(MURO_PROGRAM, dir.path(), {}, env);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
