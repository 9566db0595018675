/*
 * Save, SaveAgain and Restore leave the writing to the backups functions and pass the result to
 * Report, which renews the caller's `known` and tells a failure. Save alone checks the disk first
 * and asks only when the file has changed. `known` links one save to the next: the caller keeps it
 * and passes it in again, since the next check compares the file with it.
 */
#include "dialogs/common/checked_save.h"

#include <utility>

#include "common/file.h"
#include "dialogs/common/error_box.h"
#include "messages/save_failure.h"
#include "settings/settings.h"

namespace checked_save {
namespace {

bool Report(toolkit::Dialog* owner, const std::string& path, backups::SaveResult result,
            backups::Known& known, std::string_view cannot_open) {
  // Taken over before the result is tested, so the caller's record is renewed after a failure as
  // well.
  known = std::move(result.known);
  if (result.ok()) return true;
  dialogs::ErrorBox(owner, messages::SaveFailureText(path, result, cannot_open));
  return false;
}

}  // namespace

bool Save(toolkit::Dialog* owner, const std::string& path, std::span<const std::uint8_t> image,
          backups::Known& known, std::string_view cannot_open) {
  // One writer at a time, from the check to the read-back.
  const common::FileLock lock(path.c_str());
  // Checked under the lock, which is held until the function returns. The state is handed on to
  // backups::Save below.
  const backups::DiskState state = backups::Check(path, known);
  if (state == backups::DiskState::Changed) {
    const std::string name(common::FileNameOf(path));
    const std::string question =
        name + " has changed on disk since it was loaded (perhaps the game saved it). Save your "
               "changes over it? Its present content is kept as a backup.";
    // Any answer but Yes returns before Report, so `known` stays as it was.
    if (toolkit::MessageBox(owner, question, "Save", toolkit::Icon::Question,
                            toolkit::Buttons::YesNoDefaultNo) != toolkit::kIdYes)
      return false;
  }
  // Asked and answered Yes, the file is backed up whoever wrote it.
  return Report(owner, path,
                backups::Save(path, image, known, messages::BackupRoot(),
                              backups::BackupRule::WhenNotOurs, state),
                known, cannot_open);
}

bool SaveAgain(toolkit::Dialog* owner, const std::string& path, std::span<const std::uint8_t> image,
               backups::Known& known, std::string_view question, std::string_view cannot_open) {
  if (toolkit::MessageBox(owner, question, "Save", toolkit::Icon::Question,
                          toolkit::Buttons::YesNoDefaultNo) != toolkit::kIdYes)
    return false;
  return Report(owner, path, backups::SaveNew(path, image, known), known, cannot_open);
}

bool Restore(toolkit::Dialog* owner, const std::string& path, const std::string& backup,
             backups::Known& known, std::string_view cannot_open) {
  const common::FileLock lock(path.c_str());
  return Report(owner, path, backups::Restore(path, backup, known, messages::BackupRoot()), known,
                cannot_open);
}

}  // namespace checked_save
