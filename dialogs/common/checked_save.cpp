#include "dialogs/common/checked_save.h"

#include <utility>

#include "common/file.h"
#include "model/backups/store.h"
#include "settings/settings.h"

namespace checked_save {
namespace {

void Tell(toolkit::Dialog* owner, const std::string& text) {
  toolkit::MessageBox(owner, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
}

bool Report(toolkit::Dialog* owner, const std::string& path, backups::SaveResult result,
            backups::Known& known, std::string_view cannot_open) {
  known = std::move(result.known);
  if (result.ok()) return true;
  Tell(owner, FailureText(path, result, cannot_open));
  return false;
}

}  // namespace

std::string BackupRoot() { return common::TextFromPath(settings::BackupsDir()); }

std::string FailureText(const std::string& path, const backups::SaveResult& result,
                        std::string_view cannot_open) {
  using backups::Failure;
  const std::string name(common::FileNameOf(path));
  switch (result.failure) {
    case Failure::None: return {};
    case Failure::Unreadable:
    case Failure::Open: return std::string(cannot_open);
    case Failure::BackupFolder:
    case Failure::BackupWrite:
      return "A backup of " + name + " could not be written to " + result.backup_folder + ", so " +
             name + " was not saved.";
    case Failure::BackupUnreadable:
      return "The backup of " + name + " cannot be read, so " + name + " was not restored.";
    case Failure::Write:
    case Failure::Flush:
    case Failure::ReadBack:
    case Failure::Mismatch: break;
  }
  // The file may be cut short now: say where its previous content is. When
  // this save made no backup, the file held our own last save; the newest
  // backup is the nearest to it there is.
  std::string previous = result.backup_path;
  if (previous.empty()) {
    const auto listed = backups::List(BackupRoot(), path);
    if (!listed.empty()) previous = listed.front().path;
  }
  if (previous.empty()) return name + " could not be written completely.";
  return name + " could not be saved completely. Its previous content is in " + previous + ".";
}

bool Save(toolkit::Dialog* owner, const std::string& path, std::span<const std::uint8_t> image,
          backups::Known& known, std::string_view cannot_open) {
  if (backups::Check(path, known) == backups::DiskState::Changed) {
    const std::string name(common::FileNameOf(path));
    const std::string question =
        name + " has changed on disk since it was loaded (perhaps the game saved it). Save your "
               "changes over it? Its present content is kept as a backup.";
    if (toolkit::MessageBox(owner, question, "Save", toolkit::Icon::Question,
                            toolkit::Buttons::YesNo) != toolkit::kIdYes)
      return false;
  }
  return Report(owner, path, backups::Save(path, image, known, BackupRoot()), known, cannot_open);
}

bool Restore(toolkit::Dialog* owner, const std::string& path, const std::string& backup,
             backups::Known& known, std::string_view cannot_open) {
  return Report(owner, path, backups::Restore(path, backup, known, BackupRoot()), known,
                cannot_open);
}

}  // namespace checked_save
