// The options dialog "OPTIONS": the Max presets and the equipment file's path.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/toolkit.h"

namespace options {

struct PresetLimit {
  std::uint16_t max;
  std::uint16_t min;
};
extern std::array<PresetLimit, 6> MaxLim;

// 1 after an accepted OK (presets and path stored), 0 after Cancel.
int Option(toolkit::Dialog* owner);
bool OPTDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

}  // namespace options
