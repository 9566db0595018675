// The equipment file as the statistics editor edits it: one image of the
// whole file, read when STAT opens and released when it closes, with its
// load, its checked save and its restore. Every change of the image is made
// here, through common::Image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/image.h"
#include "model/backups/save.h"
#include "model/changes/change.h"
#include "model/equipment/statistics.h"
#include "toolkit/toolkit.h"

namespace stats {

// The file while the dialog is open; read through this view, written only
// by the functions below.
extern const common::Image& eqpImage;
extern std::int16_t RDONLY;      // the file could only be opened for reading this run
extern backups::Known eqpKnown;  // what was last read from or written to szEqpName

// How LoadAllEqp opens the file (saves go through the file layer).
extern equipment::FileOpener eqpOpen;

// Why LoadAllEqp read nothing.
using EqpFailure = equipment::FileFailure;
// Reads szEqpName into eqpImage; 0 when it opens in neither mode, cannot be
// read or is larger than equipment::kMaxFileSize (`why`, when given, tells
// which). A failure leaves the image as it was.
int LoadAllEqp(EqpFailure* why = nullptr);
// The stores of an edited record (equipment::StoreDate, StoreStatistic);
// false, with nothing written, for a value or position they refuse.
bool StoreDate(std::uint32_t pos, const equipment::Date& date);
bool StoreStatistic(std::uint32_t pos, const equipment::Statistic& statistic, std::int64_t value);
// Writes eqpImage over szEqpName as every save does (checked_save::Save: a
// question when the file changed on disk, a backup of a content not our
// own, a failure told over `owner`). 1 when written.
int SaveAllEqp(toolkit::Dialog* owner);
// Puts the backup at `backup` back over szEqpName and reads the catalogue
// from it again; 1 when restored, 0 on failure (reported over `owner`).
int RestoreEqp(const std::string& backup, toolkit::Dialog* owner);
// Drops the image (the dialog's Exit).
void ReleaseEqp();

// The history of the file while the dialog holds it. The stores of one user
// action (a Save in the dialog, a selection change) are one step while the
// value EqpStep gives lives: `const auto step = EqpStep();`. Undo and redo
// take one step and give the bytes it wrote back; equipment::TypeOf(
// result.ranges) names the type it reached.
common::ImageStep EqpStep();
common::StepResult UndoEqp();
common::StepResult RedoEqp();
// Back to the content as last read or saved, as one step that can itself be
// undone; false, with no step, when nothing differs.
bool UndoAllEqp();
// True when the file is held and its image differs from the file as last
// read or written.
bool EqpUnsaved();
// What differs from the file as last read or written to the image now, in
// the file's order.
std::vector<changes::Change> EqpChanges();

// For tests: back to the state at program start (RDONLY clear, no image or
// Known, the file opened with common::OpenFile).
void ResetEquipmentFile();

}  // namespace stats
