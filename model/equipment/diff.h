// What differs between two equipment files: every statistic, the name and
// the class of each type the two files both hold whole, in the file's
// order, with the other bytes grouped.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/changes/change.h"

namespace equipment {

// What a change of a type is put under: "Type 17 Arvok Rifles: Val 9 → 99".
inline constexpr std::string_view kTypeWhere = "Type";

std::vector<changes::Change> CompareEquipment(std::span<const std::uint8_t> before,
                                              std::span<const std::uint8_t> after);

}  // namespace equipment
