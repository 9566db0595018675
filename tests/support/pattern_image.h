// A loaded saved-game image for tests of the dialogs that edit one record in
// it. For test programs that link the savegame module.
#pragma once

#include <cstdint>

#include "dialogs/editor/game_file.h"

// Loads an image of `size` bytes in which every byte differs from its
// neighbours, so that a byte written by mistake shows, and Size vouches for
// all of them. The image has no spare capacity, so that the sanitizer sees any
// read past its end. editor::ReleaseImage() unloads it.
inline void LoadPatternImage(std::uint32_t size) {
  editor::DStr.assign(size, 0);
  for (std::uint32_t i = 0; i < size; ++i)
    editor::DStr[i] = static_cast<std::uint8_t>(i * 7 + 3);
  editor::DStr.shrink_to_fit();
  editor::Size = size;
}
