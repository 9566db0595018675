#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <system_error>

#include "common/file.h"
#include "common/utf8.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
  // A random name that no other test, build or run holds: create_directory
  // makes it only when it is new, as mkdtemp would (which Windows lacks).
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "muro-";
    for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % kLetters.size()]);
    const fs::path candidate = base / name;
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, error);  // as mkdtemp leaves it
      path_ = candidate;
      return;
    }
    if (error) break;
  }
  throw fs::filesystem_error("cannot make a temporary directory", base, error);
}

TempDir::~TempDir() {
  std::error_code error;
  // Windows removes no file marked read-only, as some tests leave theirs.
  // Links are not followed: what they name is not the test's.
  for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_symlink(error)) continue;
    std::error_code ignored;
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  error.clear();
  fs::remove_all(path_, error);
  if (error) ADD_FAILURE() << "cannot remove " << path_ << ": " << error.message();
}

void WrittenLater(const std::filesystem::path& file) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (!error) std::filesystem::last_write_time(file, written + std::chrono::seconds(5), error);
}

std::string AccentedPath(const fs::path& dir, std::size_t chars, std::string_view ending) {
  const std::size_t used =
      common::Utf8Chars(common::TextFromPath(dir)) + 1 + common::Utf8Chars(ending);  // 1: separator
  EXPECT_GT(chars, used) << "the temporary directory is too long";
  std::string name;
  for (std::size_t i = used; i < chars; ++i) name += "\xC3\xA9";  // é
  name += ending;
  const std::string path = common::TextFromPath(dir / common::PathFromText(name));
  EXPECT_EQ(common::Utf8Chars(path), chars);
  return path;
}
