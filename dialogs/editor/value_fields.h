// The main window's value fields: showing the unit at curPos, validating and
// storing typed values against Lim, and the position check of every listed unit.
#pragma once

#include <cstdint>

#include "model/savegame/limits.h"
#include "toolkit/toolkit.h"

namespace editor {

inline constexpr int kUnitFields = 8;     // StoreUnit count for the unit alone
inline constexpr int kAllFields = 9;      // ... and the prestige
inline constexpr std::size_t kFieldChars = 7;  // characters of a field that count

extern savegame::Limits Lim;
// Sets Lim to its initial values (X and Y at most 254).
void InitLim();
// Sets the X and Y maxima from the loaded game.
void SetCoordinateLimits();

extern std::uint32_t curPos;  // image position of the unit shown
extern std::int16_t curSel;   // its unit-list line

// True when the side shown lists at least one unit (there is a current unit).
bool HasCurrentUnit(const toolkit::Dialog& window);
// Fills fields 102-109 and, with a catalogue, 115 from the unit at curPos.
void ShowUnit(toolkit::Dialog& window);
// Field 110 from the prestige word of the side shown.
void ShowPrestige(toolkit::Dialog& window);
// Validates fields 102 .. 102 + count - 1 and writes them into the unit at
// curPos (count 9: also the prestige). On a bad value: "Illegal Value!", focus
// on that field, nothing written, 0. Without a current unit only the prestige
// is validated and stored.
// What it writes is one step of the game's history.
int StoreUnit(toolkit::Dialog& window, int count);
// True when the nine fields hold a value that StoreUnit would read otherwise
// than the image holds it (typed and not yet stored, or refused): a value
// that reads the same, as 12abc for 12, is not typed.
bool FieldsTyped(const toolkit::Dialog& window);

struct PositionCheck {
  int ok;     // 1: every listed unit within the limits
  int index;  // otherwise the unit-list line reported; -1 when ok
};
// Checks every listed unit (last line first) against the X and Y maxima; the
// first one out of limits is reported, selected and shown.
PositionCheck TestLim(toolkit::Dialog& window);

}  // namespace editor
