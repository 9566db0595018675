// The equipment file as the statistics editor edits it: one image of the
// whole file, read when STAT opens and released when it closes, with its
// load, its checked save and its restore. Every change of the image is made
// here, through common::Image.
#pragma once

#include <cstdint>
#include <string>

#include "common/image.h"
#include "model/backups/save.h"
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
// The stores made while it lives are one step of the image's history.
class EqpStep {
 public:
  EqpStep();
  ~EqpStep();
  EqpStep(const EqpStep&) = delete;
  EqpStep& operator=(const EqpStep&) = delete;
};
// One step of the history back or forward, and the way back to the file on
// disk as one step (dialogs::RestoreSaved); each says what it changed.
common::StepResult UndoEqp();
common::StepResult RedoEqp();
common::StepResult RestoreSavedEqp();
// Writes eqpImage over szEqpName as every save does (checked_save::Save: a
// question when the file changed on disk, a backup of a content not our
// own, a failure told over `owner`); the image then counts as saved. 1 when
// written.
int SaveAllEqp(toolkit::Dialog* owner);
// Puts the backup at `backup` back over szEqpName and reads the catalogue
// from it again; 1 when restored, 0 on failure (reported over `owner`).
int RestoreEqp(const std::string& backup, toolkit::Dialog* owner);
// Drops the image (the dialog's Exit).
void ReleaseEqp();

// For tests: back to the state at program start (RDONLY clear, no image or
// Known, the file opened with common::OpenFile).
void ResetEquipmentFile();

}  // namespace stats
