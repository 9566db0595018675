// What the user reads when a save or a restore over a file fails, the same in
// the dialogs and on the command line, and where the backups are kept.
#pragma once

#include <string>
#include <string_view>

#include "model/backups/save.h"

namespace messages {

// settings::BackupsDir() as the store's root.
backups::Root BackupRoot();

// The message a failed save or restore of `path` gives; empty for none.
// `cannot_open` is the text for a file that is missing or cannot be opened.
std::string SaveFailureText(const std::string& path, const backups::SaveResult& result,
                            std::string_view cannot_open);

}  // namespace messages
