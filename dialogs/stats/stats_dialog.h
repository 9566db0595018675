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
// What it stores is one step of the file's history.
int SaveStats(toolkit::Dialog& dialog, std::uint32_t pos);
// True when the fields hold a value that SaveStats would store otherwise
// than the record at `pos` holds it (typed and not stored, or refused).
bool StatsTyped(const toolkit::Dialog& dialog, std::uint32_t pos);

// Undo and redo in the dialog, by key or from the list of changes, as in
// the main window (editor/history_flows.h): values typed and not stored are
// stored first as a change of record stores them; the equipment type
// changed is then selected (its class shown, when the list shows another)
// and its values shown. False when there was nothing to undo or redo, or a
// typed value was refused.
bool UndoStep(toolkit::Dialog& dialog);
bool RedoStep(toolkit::Dialog& dialog);
// Brings the file's image back to the file on disk as one step, which
// UndoStep takes back, and shows the record shown as it is there; false
// when nothing differs or a value was refused.
bool UndoAll(toolkit::Dialog& dialog);

// For tests: back to the state at program start (statPos 0, and the
// equipment file's as ResetEquipmentFile leaves it).
void ResetStatsEditor();

}  // namespace stats
