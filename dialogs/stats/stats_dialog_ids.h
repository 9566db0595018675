// Control ids of the statistics editor "STAT".
#pragma once

#include "toolkit/toolkit.h"

namespace stats::stat_ids {

// Enter saves and Escape leaves, as OK and Cancel would.
inline constexpr int kSave = toolkit::kIdOk;
inline constexpr int kExit = toolkit::kIdCancel;
inline constexpr int kList = 101;
inline constexpr int kDate = 102;
// The statistic fields 103 to 116, in the order of equipment::kStatistics.
inline constexpr int kFirstStat = 103;
inline constexpr int kVal = 103;
inline constexpr int kMvt = 104;
inline constexpr int kSpt = 105;
inline constexpr int kSa = 110;
inline constexpr int kLastStat = 116;  // "Cd"
inline constexpr int kTarget = 117;  // "Tt", read only
inline constexpr int kGroup = 119;
inline constexpr int kFirstClass = 120;  // a button's class code is its id minus this
inline constexpr int kLastClass = 137;   // "All"
inline constexpr int kChanges = 138;
inline constexpr int kInfantry = kFirstClass;
inline constexpr int kTank = kFirstClass + 1;
inline constexpr int kSubmarine = kFirstClass + 11;
inline constexpr int kAirTransport = kFirstClass + 16;
inline constexpr int kAllClasses = kLastClass;

// Commands of the dialog's own, which no control has: sent by keys.
inline constexpr int kUndoCommand = 0x7F01;  // Ctrl+Z
inline constexpr int kRedoCommand = 0x7F02;  // Ctrl+Y, Ctrl+Shift+Z

}  // namespace stats::stat_ids
