// The program's one file-open chooser. It starts in settings::szDirName and
// remembers there the directory of every file chosen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "toolkit/toolkit.h"

namespace dialogs {

// Runs the chooser with a filter text such as "Saved Games (*.sav)|*.sav|"
// (pairs of description and pattern, each ended by the text's last
// character). 1: an existing file was chosen; `destination` holds its path
// and szDirName its directory. 0: cancelled, or the path was longer than 79
// characters, counted as code points (the user is told, in a box owned by
// `owner`); nothing changes.
int OpenFileName(std::string& destination, std::string_view filter,
                 toolkit::Dialog* owner = nullptr);

// A file named to the program, by the chooser or from outside it (the
// command line, a drop), checked as the chooser checks its choice. 1: it can
// be used; `destination` holds its path and szDirName its directory. 0: its
// name has no exact text here or its path is longer than 79 characters,
// counted as code points (the user is told, in a box owned by `owner`);
// nothing changes.
int TakeFileName(std::string& destination, const toolkit::OpenFileResult& file,
                 toolkit::Dialog* owner = nullptr);

template <std::size_t Chars>
int OpenFileName(common::FileNameText<Chars>& destination, std::string_view filter,
                 toolkit::Dialog* owner = nullptr) {
  static_assert(Chars >= 79, "a chooser's destination holds at least 79 characters");
  std::string path;
  if (!OpenFileName(path, filter, owner)) return 0;
  destination = path;
  return 1;
}

// The filter text as the chooser's list of description and pattern pairs.
std::vector<toolkit::FileFilter> SplitFilter(std::string_view filter);
// The directory of a chosen file: `path` up to where the file name starts
// (`name_offset`), without the separator before the name unless that is all
// there is (the root folder).
std::string ChosenDirectory(std::string_view path, std::size_t name_offset);

}  // namespace dialogs
