// The bytes of the saved game the editor holds, as a copy to compare with.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/editor/game_file.h"

inline std::vector<std::uint8_t> Held() {
  const auto bytes = editor::DStr.Bytes();
  return {bytes.begin(), bytes.end()};
}
