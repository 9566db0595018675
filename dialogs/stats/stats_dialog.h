// The statistics editor "STAT": browses the equipment types class by class and
// edits their statistics in an image of the whole equipment file, written back
// only after a confirmed Save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/equipment/statistics.h"
#include "toolkit/toolkit.h"

namespace stats {

extern std::vector<std::uint8_t> eqpImage;  // the file while the dialog is open
extern std::int16_t RDONLY;   // the file could only be opened for reading this run
extern std::uint32_t statPos; // image position of the record shown; 0 when none

// Opens the dialog over `owner`; the result is not used.
int View(toolkit::Dialog* owner);
bool VIEWDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

// Why LoadAllEqp read nothing.
using EqpFailure = equipment::FileFailure;
// Reads szEqpName into eqpImage; 0 when it opens in neither mode, cannot be
// read or is larger than equipment::kMaxFileSize (`why`, when given, tells which).
int LoadAllEqp(EqpFailure* why = nullptr);
int SaveEqp();      // writes eqpImage over the file; 0 on failure
std::uint32_t ShowStats(toolkit::Dialog& dialog);
int SaveStats(toolkit::Dialog& dialog, std::uint32_t pos);
void MsgError(toolkit::Dialog& dialog, int control_id);

// How LoadAllEqp and SaveEqp open the file.
extern equipment::FileOpener eqpOpen;

// For tests: back to the state at program start (RDONLY clear, no image,
// statPos 0, the file opened with common::OpenFile).
void ResetStatsEditor();

}  // namespace stats
