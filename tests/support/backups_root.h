// Keeps the backups that a test's saves make inside the test's own folder.
// A member of a fixture, so it holds from before SetUp until after TearDown;
// the program's state reset in between leaves it.
#pragma once

#include <filesystem>

#include "settings/settings.h"
#include "tests/support/temp_dir.h"

class BackupsInside {
 public:
  explicit BackupsInside(const TempDir& dir) : root_(dir / "backups") {
    settings::SetBackupsDir(root_);
  }
  ~BackupsInside() { settings::SetBackupsDir({}); }
  BackupsInside(const BackupsInside&) = delete;
  BackupsInside& operator=(const BackupsInside&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};
