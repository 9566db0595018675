// muro-cli's entry: the arguments as UTF-8 text, the table's bytes on
// standard output unchanged (no CR added on Windows).
#include <iostream>
#include <string>
#include <vector>

#include "cli/program.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "common/file.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // argv is in the ANSI code page; the wide command line holds every letter.
  (void)argc;
  (void)argv;
  int count = 0;
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(common::TextFromPath(wide[i]));
    ::LocalFree(wide);
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  return cli::Run(args, std::cout, std::cerr);
}
