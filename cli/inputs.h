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
// Nothing without one; a named file that cannot be read is a failure, the
// settings' one a warning that ends in what the command does without them
// (`without`, a clause: "the name columns stay empty").
struct NamesRead {
  std::optional<Names> names;
  std::string failure;
  std::string warning;
  bool no_file = false;  // none given and none in the settings
};
NamesRead LoadNames(const std::optional<std::string>& path, std::string_view without);

}  // namespace cli
