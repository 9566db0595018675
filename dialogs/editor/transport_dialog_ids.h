// Control ids of the transport picker "TRANSPORT"; OK and Cancel are
// toolkit::kIdOk and toolkit::kIdCancel.
#pragma once

namespace editor::transport_ids {

inline constexpr int kList = 101;
inline constexpr int kGroup = 119;
inline constexpr int kFirstClass = 120;  // "Infantry"; a button's class code is its id minus this
inline constexpr int kLastClass = 137;   // "All"
inline constexpr int kInfantry = kFirstClass;
inline constexpr int kAllClasses = kLastClass;

}  // namespace editor::transport_ids
