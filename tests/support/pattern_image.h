// A loaded saved-game image for tests of the dialogs that edit one record in
// it. For test programs that link the savegame module.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "dialogs/editor/game_file.h"

// Loads an image of `size` bytes in which every byte differs from its
// neighbours, so that a byte written by mistake shows, and Size vouches for
// all of them. The image has no spare capacity, so that the sanitizer sees any
// read past its end. editor::ReleaseImage() unloads it.
inline void LoadPatternImage(std::uint32_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bytes.shrink_to_fit();
  editor::DStr.Assign(std::move(bytes));
  editor::Size = size;
}
