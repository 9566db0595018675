// The layers of the program's code, read from its sources: a file includes
// the headers of its own folder and of the folders below it that it may use,
// never one of a higher layer; and no files include each other in a loop,
// counting a header and its source file as one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders each folder may include besides its own, bottom layer first
// (as in the README's table). A name ending in '/' stands for every folder
// inside it.
const std::map<std::string, std::vector<std::string>> kUses = {
    {"common", {}},
    {"toolkit", {"common"}},
    {"toolkit/headless", {"toolkit", "common"}},
    {"toolkit/qt", {"toolkit", "common"}},
    {"toolkit/win32", {"toolkit", "common"}},
    {"model/changes", {"common"}},
    {"model/savegame", {"model/", "common"}},
    {"model/equipment", {"model/", "common"}},
    {"model/backups", {"model/", "common"}},
    {"settings", {"common"}},
    {"messages", {"settings", "model/", "common"}},
    {"dialogs/common", {"messages", "settings", "model/", "toolkit", "common"}},
    {"dialogs/stats", {"dialogs/common", "messages", "settings", "model/", "toolkit", "common"}},
    {"dialogs/options", {"dialogs/common", "messages", "settings", "model/", "toolkit", "common"}},
    {"dialogs/editor",
     {"dialogs/stats", "dialogs/options", "dialogs/common", "messages", "settings", "model/",
      "toolkit", "common"}},
    {"app",
     {"dialogs/", "messages", "settings", "model/", "toolkit", "toolkit/qt", "toolkit/win32",
      "common"}},
    {"app/windows",
     {"app", "dialogs/", "messages", "settings", "model/", "toolkit", "toolkit/win32", "common"}},
    {"cli", {"messages", "settings", "model/", "common"}},
};
// Where the program's code lies; tests, tools, benchmarks and fuzz targets
// stand above it all and are not read.
const std::vector<std::string> kRoots = {"common",   "toolkit", "model", "settings",
                                         "messages", "dialogs", "app",   "cli"};

bool Admits(const std::string& allowed, const std::string& folder) {
  if (allowed.ends_with('/')) return folder.starts_with(allowed);
  return folder == allowed;
}

struct Source {
  std::string path;                   // from the top of the tree, with '/'
  std::vector<std::string> includes;  // the headers of the tree it includes
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ModuleOf(const std::string& path) {
  return path.substr(0, path.rfind('.'));
}

std::vector<Source> ReadSources() {
  const fs::path top = MURO_SOURCE_DIR;
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Source> sources;
  for (const std::string& root : kRoots) {
    for (const auto& entry : fs::recursive_directory_iterator(top / root)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      Source source{fs::relative(entry.path(), top).generic_string(), {}};
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (line.find("include") != std::string::npos && std::regex_search(line, match, include) &&
            fs::exists(top / match[1].str()))
          source.includes.push_back(match[1].str());
      }
      sources.push_back(std::move(source));
    }
  }
  std::ranges::sort(sources, {}, &Source::path);
  return sources;
}

TEST(Layers, NoFileIncludesAHeaderOfAHigherLayerOrOfAFolderItDoesNotUse) {
  const std::vector<Source> sources = ReadSources();
  ASSERT_FALSE(sources.empty());
  std::vector<std::string> wrong;
  for (const Source& source : sources) {
    const std::string folder = FolderOf(source.path);
    const auto rule = kUses.find(folder);
    if (rule == kUses.end()) {
      wrong.push_back(source.path + ": its folder has no place in the layers");
      continue;
    }
    for (const std::string& header : source.includes) {
      const std::string other = FolderOf(header);
      if (other == folder) continue;
      if (std::ranges::none_of(rule->second,
                               [&](const std::string& allowed) { return Admits(allowed, other); }))
        wrong.push_back(source.path + " includes " + header);
    }
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(Layers, NoFilesIncludeEachOtherInALoopCountingAHeaderAndItsSourceAsOne) {
  std::map<std::string, std::set<std::string>> uses;  // module -> modules it includes
  for (const Source& source : ReadSources()) {
    const std::string module = ModuleOf(source.path);
    uses[module];
    for (const std::string& header : source.includes)
      if (ModuleOf(header) != module) uses[module].insert(ModuleOf(header));
  }
  // Depth first; a module met again while it is on the path closes a loop.
  std::map<std::string, int> state;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::vector<std::string> loops;
  std::function<void(const std::string&)> visit = [&](const std::string& module) {
    state[module] = 1;
    path.push_back(module);
    for (const std::string& next : uses[module]) {
      if (state[next] == 1) {
        std::ostringstream loop;
        for (auto it = std::ranges::find(path, next); it != path.end(); ++it) loop << *it << " -> ";
        loops.push_back(loop.str() + next);
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[module] = 2;
  };
  for (const auto& [module, ignored] : uses)
    if (state[module] == 0) visit(module);
  EXPECT_TRUE(loops.empty()) << ::testing::PrintToString(loops);
}

}  // namespace
