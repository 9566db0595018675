// The main editor window "EDITOR": the program's working surface and its
// event loop. It loads a saved game, lists one side's units, shows and stores
// the unit selected, saves, switches sides and opens every other dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

namespace editor {

// Control ids of "EDITOR" beyond the unit list and the value fields
// (savegame/image.h, savegame/value_fields.h).
inline constexpr int kExitButton = 1;
inline constexpr int kReplaceButton = 111;
inline constexpr int kSaveButton = 112;
inline constexpr int kMaxButton = 113;
inline constexpr int kChangeButton = 114;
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

extern std::int16_t LOAD;  // 1 once a game has been loaded

// Runs the window modally until "Exit"; returns 0.
int MainDlg(toolkit::Dialog* owner);
bool MAINDLGPROC(toolkit::Dialog& window, const toolkit::Message& message);

// The caption for a saved game at `path` on side `axis`: the file name, then
// " - Allies" (side 1) or " - Axis" (side 0).
std::string MainCaption(std::string_view path, int axis);

}  // namespace editor
