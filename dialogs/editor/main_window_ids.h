// Control ids of the main window "EDITOR".
#pragma once

namespace editor::main_window_ids {

inline constexpr int kExitButton = 1;
inline constexpr int kUnitList = 101;
// The value fields, in the order of savegame::Value.
inline constexpr int kExperienceField = 102;
inline constexpr int kStrengthField = 103;
inline constexpr int kFuelField = 104;
inline constexpr int kAmmoField = 105;
inline constexpr int kEntrenchmentField = 106;
inline constexpr int kMovesField = 107;
inline constexpr int kXField = 108;
inline constexpr int kYField = 109;
inline constexpr int kPrestigeField = 110;
inline constexpr int kReplaceButton = 111;
inline constexpr int kSaveButton = 112;
inline constexpr int kMaxButton = 113;
inline constexpr int kChangeButton = 114;
inline constexpr int kTransportField = 115;
inline constexpr int kSideButton = 116;
inline constexpr int kReplaceList = 117;
inline constexpr int kDeleteButton = 118;
inline constexpr int kShowGroup = 119;
inline constexpr int kFirstClass = 120;  // "Infantry"
inline constexpr int kLastClass = 131;   // "All"
inline constexpr int kOptionsButton = 132;
inline constexpr int kMaxAllButton = 133;
inline constexpr int kInfoButton = 134;
inline constexpr int kStatsButton = 135;
inline constexpr int kLoadButton = 140;
inline constexpr int kBackupsButton = 141;
inline constexpr int kChangesButton = 142;

// Commands of the window's own, which no control has: sent by keys.
inline constexpr int kUndoCommand = 0x7F01;  // Ctrl+Z
inline constexpr int kRedoCommand = 0x7F02;  // Ctrl+Y, Ctrl+Shift+Z

}  // namespace editor::main_window_ids
