// muro-cli.exe under Windows (Wine here): its export of the same files must
// be byte for byte the Linux program's, the tables in tests/cli/ that
// cli_test checks the Linux build against; so no CR may reach standard
// output, and the names' Windows-1252 letters come out as the same UTF-8.
// Its diff prints the same lines and table.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/modder_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  DWORD code = 1000;
  std::string out;
};

// Runs muro-cli.exe (or a copy of it) in dir with its standard output in a file.
Outcome RunCli(const fs::path& dir, const std::wstring& arguments,
               const fs::path& program = fs::path(MURO_CLI_EXE)) {
  const fs::path out = dir / L"stdout.bin";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Outcome outcome;
  if (file == INVALID_HANDLE_VALUE) return outcome;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = file;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring command = L"\"" + program.wstring() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, dir.c_str(), &start, &process);
  CloseHandle(file);
  if (!started) return outcome;
  WaitForSingleObject(process.hProcess, 60000);
  GetExitCodeProcess(process.hProcess, &outcome.code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  outcome.out = ReadText(out);
  return outcome;
}

TEST(CliUnderWindows, ExportsTheLinuxProgramsTables) {
  TempDir dir;
  ASSERT_TRUE(fixtures::ModderGame().Write(dir / "game.sav"));
  ASSERT_TRUE(fixtures::ModderEquipment().Write(dir / "PANZEQUP.EQP"));
  const struct {
    const wchar_t* arguments;
    const char* expected;
  } cases[] = {
      {L"export PANZEQUP.EQP", "equipment.csv"},
      {L"export game.sav --equipment PANZEQUP.EQP", "units.csv"},
      {L"export game.sav", "units_without_names.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const Outcome run = RunCli(dir.path(), c.arguments);
    EXPECT_EQ(run.code, 0u);
    const std::string expected = ReadText(fs::path(MURO_CLI_EXPECTED) / c.expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run.out, expected);
  }
}

TEST(CliUnderWindows, DiffsAsTheLinuxProgramDoes) {
  TempDir dir;
  ASSERT_TRUE(fixtures::ModderGame().Write(dir / "old.sav"));
  ASSERT_TRUE(fixtures::ModderGameEdited().Write(dir / "new.sav"));
  ASSERT_TRUE(fixtures::ModderEquipment().Write(dir / "PANZEQUP.EQP"));
  const struct {
    const wchar_t* arguments;
    const char* expected;
  } cases[] = {
      {L"diff old.sav new.sav --equipment PANZEQUP.EQP", "diff.txt"},
      {L"diff old.sav new.sav --equipment PANZEQUP.EQP --csv", "diff.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const Outcome run = RunCli(dir.path(), c.arguments);
    EXPECT_EQ(run.code, 1u);
    const std::string expected = ReadText(fs::path(MURO_CLI_EXPECTED) / c.expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run.out, expected);
  }
  EXPECT_EQ(RunCli(dir.path(), L"diff old.sav old.sav").code, 0u);
  EXPECT_EQ(RunCli(dir.path(), L"diff old.sav missing.sav").code, 2u);
}

// A copy in a folder of its own reads the settings beside it from any
// current folder, and the current folder's only while there are none.
TEST(CliUnderWindows, FindsTheSettingsBesideItselfFromAnotherFolder) {
  TempDir dir;
  ASSERT_TRUE(fixtures::ModderGame().Write(dir / "game.sav"));
  ASSERT_TRUE(fixtures::ModderEquipment().Write(dir / "PANZEQUP.EQP"));
  fs::create_directories(dir / "bin");
  const fs::path copy = dir / "bin" / "muro-cli.exe";
  fs::copy_file(fs::path(MURO_CLI_EXE), copy);
  std::ofstream(dir / "muro.ini", std::ios::binary) << "c:\\nothing\\panzequp.eqp\r\n\r\n";
  const std::string with_names = ReadText(fs::path(MURO_CLI_EXPECTED) / "units.csv");
  EXPECT_NE(RunCli(dir.path(), L"export game.sav", copy).out, with_names);
  std::ofstream(dir / "bin" / "muro.ini", std::ios::binary)
      << (dir / "PANZEQUP.EQP").string() << "\r\n\r\n";
  const Outcome run = RunCli(dir.path(), L"export game.sav", copy);
  EXPECT_EQ(run.code, 0u);
  EXPECT_EQ(run.out, with_names);
}

}  // namespace
