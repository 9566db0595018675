// The saved game held in memory as one whole-file image, the unit table and
// prestige words located from the "Allied" marker, and the unit list of a side.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "toolkit/toolkit.h"

namespace savegame {

// Distances counted back from Size - Offset.
inline constexpr std::uint32_t kTableStart = 27957;  // first slot of side 1
inline constexpr std::uint32_t kTableEnd = 12277;    // first byte after the table
inline constexpr std::uint32_t kPrestigeSide1 = 7700;
inline constexpr std::uint32_t kPrestigeSide0 = 7698;
inline constexpr std::uint32_t kSlotSize = 49;
inline constexpr std::uint32_t kPairSize = 98;
inline constexpr int kSlotsPerSide = 160;
inline constexpr std::uint32_t kCoordinateLimitPos = 196;  // from the start of the image
inline constexpr std::uint32_t kAfterProgram = 122;  // marker to table base, "Program" present
inline constexpr std::uint32_t kWithoutProgram = 106;
inline constexpr std::uint32_t kReadPiece = 64000;

inline constexpr int kUnitList = 101;  // the main window's unit list
inline constexpr const char* kSavedGameFilter = "Saved Games (*.sav)|*.sav|";

extern std::vector<std::uint8_t> DStr;  // the image; empty when no game is loaded
extern std::uint32_t Size;
extern std::uint32_t Offset;
extern common::FixedText<120> szFileName;
extern std::array<std::uint32_t, 200> PosArr;
extern std::int16_t AXIS;  // side shown: 1 or 0

// Asks for a saved game and reads it whole. 1 when read; 0 when cancelled or
// refused (a message box owned by `owner` says why); the previous game stays.
int Load(toolkit::Dialog* owner);
// Reads the file at path as the new game, as Load does after the chooser.
int LoadFile(std::string_view path, toolkit::Dialog* owner);
// Writes the image over szFileName. 1 when written; 0 on failure (reported).
int Save(toolkit::Dialog* owner);
// Sets Offset from the first "Allied" marker.
void MemSearch();
// 1 when "Program" occurs anywhere in the image.
int isProgLine();
// Appends side `side`'s occupied units to the unit list and PosArr, then
// selects line 0. Callers clear the list first.
void Add2List(toolkit::Dialog& window, int side);
// Image position of side `side`'s prestige word (low byte first); without a
// game, UINT32_MAX, which no image reaches.
std::uint32_t PrestigePos(int side);
// Drops the image (Exit).
void ReleaseImage();
// The image as far as Size vouches for it, for the dialogs that work on a
// record in place.
std::span<std::uint8_t> Image();

}  // namespace savegame
