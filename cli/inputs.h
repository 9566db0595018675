// What every muro-cli command needs to know of its files: which kind a file
// is, and the names of the equipment types for a saved game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/tables.h"

namespace cli {

enum class FileKind { SavedGame, Equipment };
// An equipment file by its name's ending ".eqp", in any case.
FileKind KindOf(std::string_view path);

// The names of the equipment types for a saved game: from the file at
// `path`, or else from the equipment file the editor's settings name.
// Nothing without one; a named file that cannot be read is a failure.
struct NamesRead {
  std::optional<Names> names;
  std::string failure;
  std::string warning;
};
NamesRead LoadNames(const std::optional<std::string>& path);

}  // namespace cli
