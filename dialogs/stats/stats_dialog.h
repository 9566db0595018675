// The statistics editor "STAT": browses the equipment types class by class and
// edits their statistics in the equipment file's image (equipment_file.h),
// written back only after a confirmed Save.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

namespace stats {

extern std::uint32_t statPos; // image position of the record shown; 0 when none

// Opens the dialog over `owner`; the result is not used.
int View(toolkit::Dialog* owner);
bool VIEWDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

std::uint32_t ShowStats(toolkit::Dialog& dialog);
int SaveStats(toolkit::Dialog& dialog, std::uint32_t pos);

// For tests: back to the state at program start (statPos 0, and the
// equipment file's as ResetEquipmentFile leaves it).
void ResetStatsEditor();

}  // namespace stats
