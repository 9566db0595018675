// Keeps the backups that a test's saves make inside the test's own folder:
// settings::BackupsDir() is "backups" beside the executable of a copy that
// is not installed, here a program "muro" in that folder.
#pragma once

#include <filesystem>

#include "settings/settings.h"
#include "tests/support/temp_dir.h"

class BackupsInside {
 public:
  explicit BackupsInside(const TempDir& dir) : root_(dir / "backups") {
    settings::SetExecutablePath(dir / "muro");
  }
  ~BackupsInside() { settings::SetExecutablePath({}); }
  BackupsInside(const BackupsInside&) = delete;
  BackupsInside& operator=(const BackupsInside&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};
