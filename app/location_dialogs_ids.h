// Control ids of the dialogs "NEW" and "UNABLE"; their Ok (NEW) and Retry
// (UNABLE) are toolkit::kIdOk, Cancel is toolkit::kIdCancel.
#pragma once

namespace app::new_ids {

inline constexpr int kPath = 101;
inline constexpr int kBrowse = 102;

}  // namespace app::new_ids

namespace app::unable_ids {

inline constexpr int kBrowse = 101;
inline constexpr int kPath = 102;

}  // namespace app::unable_ids
