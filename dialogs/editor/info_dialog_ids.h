// Control ids of the unit information dialog "INFO"; OK and Cancel are
// toolkit::kIdOk and toolkit::kIdCancel.
#pragma once

namespace editor::info_ids {

inline constexpr int kName = 101;
inline constexpr int kCountry = 102;
inline constexpr int kMounted = 103;
inline constexpr int kVisible = 104;
inline constexpr int kHasMoved = 105;
inline constexpr int kKills = 106;

}  // namespace editor::info_ids
