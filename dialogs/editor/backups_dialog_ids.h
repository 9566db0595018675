// Control ids of the backups dialog "BACKUPS"; "Close" is toolkit::kIdCancel.
#pragma once

namespace editor::backups_ids {

inline constexpr int kList = 101;
inline constexpr int kRestore = 102;
inline constexpr int kFolder = 103;  // where the backups are kept

}  // namespace editor::backups_ids
