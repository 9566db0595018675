// What differs between two saved games: every value of each unit, side by
// side, and each side's prestige, in the file's order, with the other bytes
// grouped. Games whose tables lie in different places are compared byte for
// byte.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/changes/change.h"

namespace savegame {

// The sides as the main window's captions name them.
inline constexpr std::string_view kSide1Caption = "Allies";
inline constexpr std::string_view kSide0Caption = "Axis";

// The name of an equipment or transport number (Windows-1252); empty when
// it is not known.
using NameOf = std::function<std::string(std::uint16_t number)>;

std::vector<changes::Change> CompareGames(std::span<const std::uint8_t> before,
                                          std::span<const std::uint8_t> after,
                                          const NameOf& name_of = {});

}  // namespace savegame
