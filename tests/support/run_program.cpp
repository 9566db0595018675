/*
 * Runs the program in a forked child that writes its output to two files in the folder. The parent
 * reads them back only once the child has ended, so a long output cannot stall it as a full pipe
 * would.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Outcome RunProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                   std::vector<std::string> args, std::vector<std::string> env) {
  const std::filesystem::path out = dir / "stdout", err = dir / "stderr";
  args.insert(args.begin(), program.string());
  std::vector<char*> argv, envp;
  for (auto& arg : args) argv.push_back(arg.data());
  for (auto& var : env) envp.push_back(var.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Opened before chdir: a relative `dir` would lead elsewhere afterwards.
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (chdir(dir.c_str()) != 0 || out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0)
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Outcome run;
  int status = 0;
  // A failed fork or a death by signal leaves the code at -1; a failed set-up or execve gives 127.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.code = WEXITSTATUS(status);
  run.out = ReadText(out);
  run.err = ReadText(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}
