/*
 * Lists the backups of two files in one list box and restores the chosen one. Fill builds `lines`
 * and the list box together, so a list index is also an index into `lines`; the two must change
 * together. OnRestore takes the selected line, reads and checks the backup, asks the user with a
 * preview of the changes, then calls the restore function for that kind of file. The dialog ends
 * with a Restored value as its result, which BackupsDlg turns back into the enum.
 */
#include "dialogs/editor/backups_dialog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "common/file.h"
#include "dialogs/editor/backups_dialog_ids.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/stats/equipment_file.h"
#include "messages/save_failure.h"
#include "model/backups/store.h"
#include "model/equipment/catalogue.h"
#include "model/equipment/diff.h"
#include "model/savegame/game.h"
#include "settings/settings.h"

namespace editor {
namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;

using namespace backups_ids;
using toolkit::kIdCancel;

// "Close" is the default button, so Enter does not start a restore.
constexpr std::array kControls{
    Control{kNoId, Kind::Static, "Copies kept before each file was overwritten:", {6, 6, 208, 10}, 0},
    Control{kList, Kind::ListBox, "", {6, 18, 208, 100},
            st::kBorder | st::kVScroll | st::kNotify | st::kTabStop | st::kFileName},
    Control{kRestore, Kind::PushButton, "Restore", {6, 126, 50, 14}, st::kTabStop},
    Control{kIdCancel, Kind::DefPushButton, "Close", {164, 126, 50, 14}, st::kTabStop},
    Control{kFolder, Kind::Static, "", {6, 146, 208, 20}, st::kFileName},
};

constexpr toolkit::Template kBackups{
    .name = "BACKUPS",
    .caption = "Backups",
    .rect = {58, 40, 220, 172},  // over the middle of the main window
    .controls = kControls,
};

// Registered during static initialisation, so that DialogBoxParam can find the template by its
// name.
const bool registered = toolkit::RegisterTemplate(kBackups);

constexpr std::size_t kShownChanges = 8;  // lines of the restore question

// The line holds the kind of file, not its path; PathOf looks the path up each time it is needed.
struct Line {
  Restored file;  // Game or Equipment
  backups::Backup backup;
};

// The lines listed, in list order; the dialog is modal, so one set at a time.
std::vector<Line> lines;

std::string PathOf(Restored file) {
  return std::string(file == Restored::Game ? szFileName.view() : settings::szEqpName.view());
}

void Fill(toolkit::Dialog& dialog) {
  lines.clear();
  const backups::Root root = messages::BackupRoot();
  const auto listed = [&](Restored file) {
    std::vector<Line> of_file;
    const std::string path = PathOf(file);
    // With no file name set there is nothing to look up, and this file adds no lines.
    if (path.empty()) return of_file;
    for (backups::Backup& backup : backups::List(root, path, backups::Check::Content))
      of_file.push_back({file, std::move(backup)});
    return of_file;
  };
  // Each file's in the order they were made, the two interleaved by time.
  const std::vector<Line> game = DStr.Empty() ? std::vector<Line>() : listed(Restored::Game);
  const std::vector<Line> equipment = listed(Restored::Equipment);
  // The merge only picks between the heads of the two lists, so each file's own order stays as
  // backups::List gave it. At equal times the game's line goes first: game times 9, 5 and
  // equipment times 7, 5 give 9, 7, 5 (game), 5 (equipment).
  std::ranges::merge(game, equipment, std::back_inserter(lines),
                     [](const Line& a, const Line& b) { return a.backup.time > b.backup.time; });
  dialog.ListReset(kList);
  for (const Line& line : lines) {
    std::string text = std::string(common::FileNameOf(PathOf(line.file))) + "  " +
                       backups::TimeText(line.backup.time);
    // Backups of one file made in the same second differ by their number.
    const bool same_second = std::ranges::count_if(lines, [&](const Line& other) {
                               // The count includes the line itself, so a shared time gives at
                               // least 2.
                               return other.file == line.file && other.backup.time == line.backup.time;
                             }) > 1;
    if (same_second) {
      // A `sequence` of 0 means the backup has none, and `old_sequence` is shown in its place.
      const std::uint64_t number =
          line.backup.sequence != 0 ? line.backup.sequence : static_cast<std::uint64_t>(line.backup.old_sequence);
      text += " (" + std::to_string(number) + ")";
    }
    if (line.backup.damaged) text += "  (damaged)";
    dialog.ListAdd(kList, text);
  }
  dialog.SetText(kFolder, root.empty() ? std::string() : "Folder: " + root.Text());
  // This goes by `lines`, not by the list box, which is never empty: without backups it holds the
  // one line of explanation added below.
  dialog.Enable(kRestore, !lines.empty());
  if (lines.empty())
    dialog.ListAdd(kList, "No backups yet: one is made before each file is overwritten.");
  else
    dialog.ListSelect(kList, 0);
}

// The largest file of each kind read.
std::uint64_t MaxSize(Restored file) {
  return file == Restored::Game ? UINT32_MAX : equipment::kMaxFileSize;
}

// The backup read whole and checked.
backups::BackupRead ReadOf(const Line& line) {
  // A backup found damaged when the list was made is not read again. Its bytes stay empty, which
  // is enough because RefusalOf returns on the state before it looks at them.
  if (line.backup.damaged) return {backups::BackupState::Damaged, {}};
  return backups::ReadBackup(line.backup.path, MaxSize(line.file));
}

// Why a backup is not put back: damaged, unreadable, or not of the file's
// kind; empty when it may be.
std::string RefusalOf(const Line& line, const backups::BackupRead& read) {
  const std::string name(common::FileNameOf(PathOf(line.file)));
  const bool game = line.file == Restored::Game;
  switch (read.state) {
    case backups::BackupState::Damaged:
      return "This backup of " + name + " is damaged, so it cannot be restored.";
    case backups::BackupState::Unreadable:
      return "The backup of " + name + " cannot be read, so " + name + " was not restored.";
    case backups::BackupState::Good: break;
  }
  // An intact copy can still be of the wrong kind. A game must have a layout that fits at the
  // offset found in its own bytes; an equipment file only has to reach the minimum size.
  const bool fits = game ? savegame::LayoutFits(read.bytes, savegame::FindOffset(read.bytes))
                         : read.bytes.size() >= equipment::kFileSize;
  if (!fits)
    return "This backup of " + name + " is not " + (game ? "a saved game" : "an equipment file") +
           ", so it cannot be restored.";
  return {};
}

// What putting `restored` back would change in the file as it is on disk,
// as the changes dialog lists it: up to kShownChanges lines, then how many
// more. Nothing when the file cannot be read.
std::string WhatItWouldChange(Restored file, std::span<const std::uint8_t> restored) {
  std::vector<std::uint8_t> present;
  // A present file that cannot be read does not stop the restore: the question is then asked
  // without the preview.
  if (!common::ReadWholeFile(PathOf(file).c_str(), present, MaxSize(file))) return {};
  // The present content goes in as "before" and the backup as "after", so the lines read in the
  // direction of the restore. Swapped, each change would be shown backwards.
  const std::vector<changes::Change> list = file == Restored::Game
                                                ? GameChanges(present, restored)
                                                : equipment::CompareEquipment(present, restored);
  if (list.empty()) return "\n\nIt is the same as the present file.";
  std::string text = "\n\nIt would change:";
  // With 11 changes, 8 are listed and "and 3 more" follows; with exactly 8 there is no such last
  // line.
  const std::size_t shown = std::min(list.size(), kShownChanges);
  for (std::size_t i = 0; i < shown; ++i) text += "\n" + changes::Line(list[i], changes::kUtf8);
  if (list.size() > shown) text += "\nand " + std::to_string(list.size() - shown) + " more";
  return text;
}

void OnRestore(toolkit::Dialog& dialog) {
  const int index = dialog.ListSelection(kList);
  // This also catches a double click on the line of explanation: its index is 0 while `lines` is
  // empty.
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return;
  // A copy, so that nothing below depends on `lines`, which Fill clears.
  const Line line = lines[static_cast<std::size_t>(index)];
  const std::string name(common::FileNameOf(PathOf(line.file)));
  // These bytes serve the checks and the preview; the restore functions are given the backup's
  // path instead.
  const backups::BackupRead read = ReadOf(line);
  if (const std::string refusal = RefusalOf(line, read); !refusal.empty()) {
    toolkit::MessageBox(&dialog, refusal, "Restore", toolkit::Icon::Exclamation);
    return;
  }
  const std::string question = "Restore " + name + " as it was on " +
                               backups::TimeText(line.backup.time) +
                               "? Its present content is kept as a backup first, and changes "
                               "not yet saved are lost." +
                               WhatItWouldChange(line.file, read.bytes);
  if (toolkit::MessageBox(&dialog, question, "Restore", toolkit::Icon::Question,
                          toolkit::Buttons::YesNo) != toolkit::kIdYes)
    return;
  bool restored = false;
  if (line.file == Restored::Game) {
    restored = RestoreGame(line.backup.path, &dialog) != 0;
  } else {
    restored = stats::RestoreEqp(line.backup.path, &dialog) != 0;
  }
  if (restored) {
    // The kind of file becomes the dialog's result, which tells the main window what to show
    // afresh.
    dialog.End(static_cast<int>(line.file));
    return;
  }
  Fill(dialog);  // a failed restore may still have made a backup
}

}  // namespace

Restored BackupsDlg(toolkit::Dialog* owner) {
  const int result = toolkit::DialogBoxParam(kBackups.name, owner, BACKUPSDLGPROC);
  lines.clear();
  // Only the two known values count as a restore; any other result of the dialog box becomes
  // Nothing.
  return result == static_cast<int>(Restored::Game)        ? Restored::Game
         : result == static_cast<int>(Restored::Equipment) ? Restored::Equipment
                                                          : Restored::Nothing;
}

bool BACKUPSDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    Fill(dialog);
    return true;
  }
  switch (message.id) {
    case kList:
      if (message.code == toolkit::Notify::DblClick) OnRestore(dialog);
      // Other notifications of the list, such as a changed selection, count as handled and do
      // nothing.
      return true;
    case kRestore:
      OnRestore(dialog);
      return true;
    case kIdCancel:
      dialog.End(static_cast<int>(Restored::Nothing));
      return true;
    default:
      return false;
  }
}

}  // namespace editor
