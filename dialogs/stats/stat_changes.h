// The equipment file's changes not yet saved, as the statistics editor
// shows them in the changes dialog: the list, the steps back and forward
// through the image's history, and a change's type shown in STAT.
#pragma once

#include "model/changes/change.h"
#include "toolkit/toolkit.h"

namespace stats {

// One step of the image's history back, or forward, then STAT shows the
// record of its selected line afresh. Nothing when there is no step to take.
void UndoStats(toolkit::Dialog& dialog);
void RedoStats(toolkit::Dialog& dialog);
// The image back to its file's content on disk, as one step.
void UndoAllStats(toolkit::Dialog& dialog);
// Shows the change's type, its class's list chosen when the list shown
// lacks it, after the values shown were stored; a refused value leaves
// STAT as it was.
void SelectType(toolkit::Dialog& dialog, const changes::Change& change);

// STAT's "Changes" button: the values shown stored as a change of line
// stores them (a refused value stops it), then the changes dialog.
void StatChangesFlow(toolkit::Dialog& dialog);

}  // namespace stats
