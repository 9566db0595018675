// Control ids of the changes dialog "CHANGES"; "Close" is toolkit::kIdCancel.
#pragma once

namespace dialogs::changes_ids {

inline constexpr int kName = 100;  // the static that names the file
inline constexpr int kList = 101;
inline constexpr int kUndo = 102;
inline constexpr int kRedo = 103;
inline constexpr int kUndoAll = 104;

}  // namespace dialogs::changes_ids
