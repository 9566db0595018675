/*
 * Measures how far one Load raises the peak resident memory, in a second process so that the peak
 * of earlier work does not count. MeasureLoadPeak starts the running program again with its
 * standard output on a pipe, reads the pipe to its end, collects the child and turns its three
 * numbers into a PeakMemory. RunLoadChild is the other half and reads the peak on both sides of
 * the Load. The two halves must agree on the order of the numbers in that one printed line.
 */
#include "bench/peak_memory.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "dialogs/editor/game_file.h"
#include "toolkit/headless/headless.h"

extern char** environ;

namespace bench {
namespace {

// The peak resident memory of this process in kB (VmHWM). It belongs to the
// address space made at exec, so unlike getrusage's ru_maxrss, which carries
// a parent's peak over a spawn, it counts this program only.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  // For "VmHWM:    5120 kB", substr(6) drops the label; stol skips the blanks, stops before "kB"
  // and gives 5120. Without such a line the result is -1, which the parent reports as an error.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int RunLoadChild(const char* game) {
  toolkit::headless::Backend backend;  // a refusal's message box throws here
  toolkit::SetBackend(&backend);
  const long before = PeakKb();
  int loaded = 0;
  try {
    loaded = editor::LoadFile(game, nullptr);
  } catch (const std::exception&) {
    loaded = 0;
  }
  const long after = PeakKb();
  std::printf("%d %ld %ld\n", loaded, before, after);
  toolkit::SetBackend(nullptr);
  return 0;
}

PeakMemory MeasureLoadPeak(const std::filesystem::path& game) {
  PeakMemory result;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    result.error = "no pipe";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, which is how its printf reaches the
  // parent.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string self = "/proc/self/exe";
  std::string flag(kLoadChildFlag);
  std::string path = game.string();
  char* argv[] = {self.data(), flag.data(), path.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own write end before it reads: while one is open, read() would
  // wait for more instead of returning 0.
  close(pipe_ends[1]);

  std::string output;
  char chunk[256];
  for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
    output.append(chunk, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  if (spawned != 0) {
    result.error = "the child could not be started";
    return result;
  }
  int status = 0;
  // The wait comes after the pipe is drained, so the child cannot be stuck on a full pipe. Its
  // exit status is not looked at; what it printed decides.
  waitpid(child, &status, 0);

  std::istringstream fields(output);
  int loaded = 0;
  long before = -1, after = -1;
  if (!(fields >> loaded >> before >> after) || before < 0 || after < 0) {
    result.error = "the child reported nothing";
    return result;
  }
  if (loaded != 1) {
    result.error = "the child's Load refused the file";
    return result;
  }
  result.ok = true;
  result.before_mib = static_cast<double>(before) / 1024.0;
  result.after_mib = static_cast<double>(after) / 1024.0;
  return result;
}

}  // namespace bench
