// Runs a built program as a user would, in a folder of the test's, with only
// the environment given; its exit code and what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct Outcome {
  int code = -1;  // -1 when it did not end by exiting
  std::string out;
  std::string err;
};

// Runs `program` in `dir` with `args` and only `env`; its output goes
// through files in dir, which are removed afterwards.
Outcome RunProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                   std::vector<std::string> args, std::vector<std::string> env);
