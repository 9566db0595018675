#include "dialogs/stats/equipment_file.h"

#include <filesystem>
#include <utility>

#include "common/file.h"
#include "dialogs/common/checked_save.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/diff.h"
#include "settings/settings.h"

namespace stats {

namespace {

common::Image image;

std::string NotSaved() {
  return "The equipment file \"" + settings::szEqpName.str() + "\" was not saved.";
}

}  // namespace

const common::Image& eqpImage = image;
std::int16_t RDONLY = 0;
backups::Known eqpKnown;
equipment::FileOpener eqpOpen = common::OpenFile;

int LoadAllEqp(EqpFailure* why) {
  // Read aside, so that a failed read leaves no half image behind; the flag
  // is only set for a file that could be browsed.
  // The time before the read, so that a change while it reads shows at Save.
  const auto modified = backups::ModifiedTime(settings::szEqpName.c_str());
  equipment::FileRead read = equipment::ReadEquipmentFile(settings::szEqpName.c_str(), eqpOpen);
  if (read.failure) {
    if (why != nullptr) *why = *read.failure;
    return 0;
  }
  image.Assign(std::move(read.image));
  eqpKnown = backups::KnownOf(image.Bytes(), modified.value_or(std::filesystem::file_time_type{}));
  if (read.read_only) RDONLY = 1;
  return 1;
}

bool StoreDate(std::uint32_t pos, const equipment::Date& date) {
  return equipment::StoreDate(image, pos, date);
}

bool StoreStatistic(std::uint32_t pos, const equipment::Statistic& statistic, std::int64_t value) {
  return equipment::StoreStatistic(image, pos, statistic, value);
}

int SaveAllEqp(toolkit::Dialog* owner) {
  if (!checked_save::Save(owner, settings::szEqpName.str(), image.Bytes(), eqpKnown, NotSaved()))
    return 0;
  image.MarkSaved();
  return 1;
}

int RestoreEqp(const std::string& backup, toolkit::Dialog* owner) {
  if (!checked_save::Restore(owner, settings::szEqpName.c_str(), backup, eqpKnown, NotSaved()))
    return 0;
  // The names and classes come from the file: read them from what is there now.
  if (LoadEQP(settings::szEqpName.view())) EQP = 1;
  return 1;
}

void ReleaseEqp() { image.Release(); }

common::ImageStep EqpStep() { return common::ImageStep(image); }

common::StepResult UndoEqp() { return image.Undo(); }

common::StepResult RedoEqp() { return image.Redo(); }

bool UndoAllEqp() { return EqpUnsaved() && image.Restore(image.SavedBytes()); }

bool EqpUnsaved() { return !image.Empty() && image.Unsaved(); }

std::vector<changes::Change> EqpChanges() {
  return equipment::CompareEquipment(image.SavedBytes(), image.Bytes());
}

void ResetEquipmentFile() {
  RDONLY = 0;
  image.Release();
  eqpKnown = {};
  eqpOpen = common::OpenFile;
}

}  // namespace stats
