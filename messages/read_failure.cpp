/*
 * Turns each reason a saved game could not be read into one full sentence that carries the name
 * exactly as the caller passed it.
 */
#include "messages/read_failure.h"

namespace messages {

std::string GameReadFailureText(savegame::ReadFailure failure, const std::string& name) {
  using savegame::ReadFailure;
  switch (failure) {
    case ReadFailure::PathTooLong: return "The path of " + name + " is too long.";
    case ReadFailure::CannotOpen: return name + " cannot be opened for editing.";
    // Leaves the switch for the general sentence at the end, which also answers a value outside
    // the enumerators.
    case ReadFailure::CannotRead: break;
    case ReadFailure::TooLarge: return name + " is too large to be a saved game.";
    case ReadFailure::NoMemory: return name + " cannot be read: there is not enough memory.";
    case ReadFailure::Incomplete: return name + " could not be read completely.";
    case ReadFailure::TooShort: return name + " is too short to be a saved game.";
  }
  return name + " cannot be read.";
}

}  // namespace messages
