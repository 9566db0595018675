// The whole program as a user runs it: a copy of `muro` in a folder of its
// own, offscreen, with a home of its own, driven by the test plugin
// (tests/driver) from the main window through the file chooser twice to
// Exit. A run writes nothing but muro.ini beside the executable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// Runs `program` in `work` with exactly `env`, output into `log`; its wait
// status, or -1 when it had to be killed after a minute.
int RunProgram(const fs::path& program, const fs::path& work, const std::vector<std::string>& env,
        const fs::path& log, const std::vector<std::string>& args = {}) {
  std::vector<char*> envp;
  for (const std::string& line : env) envp.push_back(const_cast<char*>(line.c_str()));
  envp.push_back(nullptr);
  const std::string path = program.string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    FILE* out = std::fopen(log.c_str(), "w");
    if (out == nullptr || ::chdir(work.c_str()) != 0) ::_exit(127);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(out), 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return status;
}

TEST(Program, ARunWithTwoFileChoosersWritesNothingButTheSettingsFile) {
  TempDir root;
  const fs::path home = root / "home", bin = root / "bin", work = root / "work",
                 data = root / "data", run = root / "run";
  for (const fs::path& folder : {home, bin, work, data}) fs::create_directories(folder);
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);  // the lock's folder, apart from any other run
  fs::copy_file(MURO_PROGRAM, bin / "muro");
  ASSERT_TRUE(fixtures::EquipmentFile().Write(data / "panzequp.eqp"));
  const std::string settings = (data / "panzequp.eqp").string() + "\r\n" + data.string() +
                               "\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ";
  WriteText(work / "muro.ini", settings);
  // Fontconfig keeps what it allocated for Qt to the end, as in the Qt tests.
  WriteText(root / "lsan.supp", "leak:libfontconfig.so\n");

  const int status = RunProgram(bin / "muro", work,
                         {"PATH=/usr/bin:/bin", "HOME=" + home.string(),
                          "XDG_CONFIG_HOME=" + home.string(), "XDG_RUNTIME_DIR=" + run.string(),
                          "QT_QPA_PLATFORM=offscreen", "QT_PLUGIN_PATH=" MURO_DRIVER_PLUGINS,
                          "QT_QPA_GENERIC_PLUGINS=murodriver",
                          "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string()},
                         root / "log.txt");

  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "wait status " << status << ", output:\n" << ReadText(root / "log.txt");
  EXPECT_EQ(Entries(home), std::set<std::string>{});
  EXPECT_EQ(Entries(bin), (std::set<std::string>{"muro", "muro.ini"}));
  EXPECT_EQ(ReadText(bin / "muro.ini"), settings) << "the run did not end by Exit";
  EXPECT_EQ(Entries(work), std::set<std::string>{"muro.ini"});
}

// The real program given a saved game: the main window shows it once the
// start-up is through, and the folder it came from is the one remembered in
// muro.ini; a path too long for the program's fields is refused with the
// chooser's message and the window opens empty.
TEST(Program, ASavedGameOnTheCommandLineOpensInTheMainWindow) {
  TempDir root;
  const fs::path home = root / "home", bin = root / "bin", work = root / "work",
                 data = root / "data", run = root / "run";
  for (const fs::path& folder : {home, bin, work, data}) fs::create_directories(folder);
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  fs::copy_file(MURO_PROGRAM, bin / "muro");
  ASSERT_TRUE(fixtures::EquipmentFile().Write(data / "panzequp.eqp"));
  fixtures::SavedGame game;
  game.Unit(1, 0).Name("1 Alpha");
  game.Unit(1, 2).Name("2 Bravo");
  ASSERT_TRUE(game.Write(work / "GAME01.SAV"));
  const fs::path deep = work / std::string(80, 'd');
  fs::create_directories(deep);
  ASSERT_TRUE(game.Write(deep / "DEEP.SAV"));
  ASSERT_GT((deep / "DEEP.SAV").string().size(), 79u);
  WriteText(root / "lsan.supp", "leak:libfontconfig.so\n");

  const struct {
    std::string arg;
    std::string report;
    std::string folder;  // remembered in muro.ini
  } cases[] = {
      {"GAME01.SAV", "caption: GAME01.SAV - Allies\nunit: 1 Alpha\nunit: 2 Bravo\n",
       work.string()},
      {(deep / "DEEP.SAV").string(),
       "message: The path of the file \"DEEP.SAV\" is too long to be used (at most 79 "
       "characters).\ncaption: Axis\n",
       data.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    WriteText(work / "muro.ini", (data / "panzequp.eqp").string() + "\r\n" + data.string() +
                                     "\r\n599 15 255 255 8 5 1 1 1 1 1 1 0 ");
    fs::remove(bin / "muro.ini");
    fs::remove(root / "report.txt");
    const int status = RunProgram(
        bin / "muro", work,
        {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
         "XDG_RUNTIME_DIR=" + run.string(), "QT_QPA_PLATFORM=offscreen",
         "QT_PLUGIN_PATH=" MURO_DRIVER_PLUGINS, "QT_QPA_GENERIC_PLUGINS=murodriver",
         "MURODRIVER_REPORT=" + (root / "report.txt").string(),
         "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string()},
        root / "log.txt", {c.arg});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << ", output:\n" << ReadText(root / "log.txt");
    EXPECT_EQ(ReadText(root / "report.txt"), c.report);
    const std::string ini = ReadText(bin / "muro.ini");
    const std::size_t second = ini.find("\r\n") + 2;
    EXPECT_EQ(ini.substr(second, ini.find("\r\n", second) - second), c.folder);
  }
}

}  // namespace
