// The statistics editor "STAT": browses the equipment types class by class and
// edits their statistics in an image of the whole equipment file, written back
// only after a confirmed Save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/backups/save.h"
#include "model/equipment/statistics.h"
#include "toolkit/toolkit.h"

namespace stats {

extern std::vector<std::uint8_t> eqpImage;  // the file while the dialog is open
extern std::int16_t RDONLY;   // the file could only be opened for reading this run
extern std::uint32_t statPos; // image position of the record shown; 0 when none
extern backups::Known eqpKnown;  // what was last read from or written to szEqpName

// Opens the dialog over `owner`; the result is not used.
int View(toolkit::Dialog* owner);
bool VIEWDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

// Why LoadAllEqp read nothing.
using EqpFailure = equipment::FileFailure;
// Reads szEqpName into eqpImage; 0 when it opens in neither mode, cannot be
// read or is larger than equipment::kMaxFileSize (`why`, when given, tells which).
int LoadAllEqp(EqpFailure* why = nullptr);
// Writes eqpImage over the file as it is (backups::Save: a backup first when
// its content is not our own last save, then exactly the image); 0 on
// failure. The dialog's Save checks and asks first.
int SaveEqp(backups::SaveResult* result = nullptr);
// Puts the backup at `backup` back over szEqpName; 1 when restored, 0 on
// failure (reported over `owner`). The catalogue is the caller's to read again.
int RestoreEqp(const std::string& backup, toolkit::Dialog* owner);
std::uint32_t ShowStats(toolkit::Dialog& dialog);
int SaveStats(toolkit::Dialog& dialog, std::uint32_t pos);

// How LoadAllEqp opens the file (saves go through the file layer).
extern equipment::FileOpener eqpOpen;

// For tests: back to the state at program start (RDONLY clear, no image or
// Known, statPos 0, the file opened with common::OpenFile).
void ResetStatsEditor();

}  // namespace stats
