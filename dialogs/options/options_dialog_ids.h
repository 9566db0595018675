// Control ids of the options dialog "OPTIONS"; OK and Cancel are
// toolkit::kIdOk and toolkit::kIdCancel.
#pragma once

namespace options::options_ids {

inline constexpr int kPath = 101;
// The preset values 102 to 107, in the order of settings::MaxArr.
inline constexpr int kFirstValue = 102;
inline constexpr int kExperienceValue = 102;
inline constexpr int kStrengthValue = 103;
inline constexpr int kFuelValue = 104;
inline constexpr int kAmmoValue = 105;
inline constexpr int kEntrenchmentValue = 106;
inline constexpr int kMovesValue = 107;
inline constexpr int kBrowse = 108;
inline constexpr int kFirstFlag = 109;  // 109 to 115, one per preset and "Set to unmoved"
inline constexpr int kUnmoved = 115;

}  // namespace options::options_ids
