// What every muro-cli command needs to know of its files: which kind a file
// is, its bytes, and the names of the equipment types for a saved game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tables.h"

namespace cli {

enum class FileKind { SavedGame, Equipment };
// An equipment file by its name's ending ".eqp", in any case.
FileKind KindOf(std::string_view path);

// A file read whole within `limit`, or the message that tells why not.
struct BytesRead {
  std::vector<std::uint8_t> bytes;
  std::string failure;  // empty when read
};
BytesRead ReadBytes(const std::string& path, std::uint64_t limit);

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
