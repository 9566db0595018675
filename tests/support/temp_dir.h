// A directory of the test's own under the system's temporary directory, for
// tests on real files. Its name is short, as some tests need paths within 79
// characters. It is made when the TempDir is constructed (so a fixture that
// holds one fails before its test starts when it cannot be made) and removed,
// with everything in it, when the TempDir goes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Dates a file just written a few seconds later, as when another program
// writes it anew: some file systems keep its time in whole seconds, so a
// write within the same second would otherwise look like no write at all.
void WrittenLater(const std::filesystem::path& file);
// The text of a path in dir of exactly `chars` characters (code points): a
// name of accented letters, two bytes each in UTF-8, then `ending`.
std::string AccentedPath(const std::filesystem::path& dir, std::size_t chars,
                         std::string_view ending);
