// Saving over a file the program loaded, as every dialog that saves does: the
// file is checked first, the user is asked when another program changed it,
// a backup is made when its content is not our own, and any failure is told
// in a message box.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/backups/save.h"
#include "toolkit/toolkit.h"

namespace checked_save {

// Writes `image` over `path`. When the file changed on disk since `known`,
// the user is asked first; No writes nothing and gives false. `known`
// becomes what the save leaves on disk. `cannot_open` is the text for a file
// that is missing or cannot be opened. True when saved.
bool Save(toolkit::Dialog* owner, const std::string& path, std::span<const std::uint8_t> image,
          backups::Known& known, std::string_view cannot_open);

// For a file that is no longer there: asks `question` (default No) and on Yes
// writes `image` to a new file at `path` (backups::SaveNew). No writes
// nothing and gives false, so the edits stay. True when saved.
bool SaveAgain(toolkit::Dialog* owner, const std::string& path, std::span<const std::uint8_t> image,
               backups::Known& known, std::string_view question, std::string_view cannot_open);

// Puts `backup` back over `path` (backups::Restore), telling a failure as
// Save does. True when restored.
bool Restore(toolkit::Dialog* owner, const std::string& path, const std::string& backup,
             backups::Known& known, std::string_view cannot_open);

}  // namespace checked_save
