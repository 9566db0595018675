// What the user reads when a saved game cannot be opened for editing, the
// same in the dialogs and on the command line.
#pragma once

#include <string>

#include "model/savegame/game.h"

namespace messages {

// Why the saved game `name` (as the user knows it: its file name in a
// dialog, the path as given on the command line) could not be read.
std::string GameReadFailureText(savegame::ReadFailure failure, const std::string& name);

}  // namespace messages
