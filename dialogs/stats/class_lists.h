// Class radio buttons turned into a class filter, and the three list
// builders that fill a list box with the names of one class or of all.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

namespace stats {

inline constexpr int kMainAll = 11;  // "All" in the main window
inline constexpr int kAll = 17;      // "All" in the statistics editor and transport picker
inline constexpr const char* kNoTransport = "<None>";

// The statistics editor's remembered list line; GetViewList resets it.
extern std::int16_t sI;

// Position (from 0) of the first checked radio button among ids first..last,
// or 1 when none is checked.
int CheckR(const toolkit::Dialog& dialog, int first, int last);
// Fill list `list_id` with the names of class `filter` (all for "All"), in
// catalogue order, and select line 0.
void GetList2(toolkit::Dialog& dialog, int list_id, int filter);      // "All" = 11
void GetTransList(toolkit::Dialog& dialog, int list_id, int filter);  // "<None>" first; "All" = 17
void GetViewList(toolkit::Dialog& dialog, int list_id, int filter);   // "All" = 17; sI = 0

}  // namespace stats
