#include "messages/save_failure.h"

#include <algorithm>

#include "common/file.h"
#include "model/backups/store.h"
#include "settings/settings.h"

namespace messages {

backups::Root BackupRoot() {
  const settings::BackupsPlace place = settings::BackupsPlaceOf();
  return {common::TextFromPath(place.base), common::TextFromPath(place.below)};
}

std::string SaveFailureText(const std::string& path, const backups::SaveResult& result,
                            std::string_view cannot_open) {
  using backups::Failure;
  const std::string name(common::FileNameOf(path));
  switch (result.failure) {
    case Failure::None: return {};
    case Failure::Unreadable:
    case Failure::Open: return std::string(cannot_open);
    case Failure::BackupFolder:
      if (result.refused && result.refused->not_own)
        return common::RefusalText(*result.refused) + " " + name +
               " was not saved, as no backup of it could be kept.";
      [[fallthrough]];
    case Failure::BackupWrite:
      return "A backup of " + name + " could not be written to " + result.backup_folder + ", so " +
             name + " was not saved.";
    case Failure::BackupUnreadable:
      return "The backup of " + name + " cannot be read, so " + name + " was not restored.";
    case Failure::BackupDamaged:
      return "The backup of " + name + " is damaged, so " + name + " was not restored.";
    case Failure::Write:
    case Failure::Flush:
    case Failure::ReadBack:
    case Failure::Mismatch: break;
  }
  // The file may be cut short now: say where its previous content is. When
  // this save made no backup, the file held our own last save; the newest
  // whole backup is the nearest to it there is.
  std::string previous = result.backup_path;
  if (previous.empty()) {
    const auto listed = backups::List(BackupRoot(), path);
    const auto whole = std::ranges::find(listed, false, &backups::Backup::damaged);
    if (whole != listed.end()) previous = whole->path;
  }
  if (previous.empty()) return name + " could not be written completely.";
  return name + " could not be saved completely. Its previous content is in " + previous + ".";
}

}  // namespace messages
