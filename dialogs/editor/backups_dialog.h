// The backups dialog "BACKUPS": lists the backups of the loaded saved game
// and of the equipment file, newest first, and puts the chosen one back.
#pragma once

#include "toolkit/toolkit.h"

namespace editor {

// What a restore put back, for the main window to show afresh.
enum class Restored { Nothing = 0, Game = 1, Equipment = 2 };

// Opens the dialog over `owner`. A restored saved game has been read again
// (LoadFile), a restored equipment file's catalogue too (RestoreEqp).
Restored BackupsDlg(toolkit::Dialog* owner);
bool BACKUPSDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

}  // namespace editor
