#include "dialogs/common/changes_dialog.h"

#include <array>
#include <cstdint>

#include "dialogs/common/changes_dialog_ids.h"

namespace dialogs {
namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kIdCancel;
namespace st = toolkit::style;

using namespace changes_ids;

// The static names the file once the dialog opens, so it holds the file
// system's text.
constexpr std::array kControls{
    Control{kName, Kind::Static, "Changes not yet saved:", {6, 6, 248, 10}, st::kFileName},
    Control{kList, Kind::ListBox, "", {6, 18, 248, 116},
            st::kBorder | st::kVScroll | st::kNotify | st::kTabStop},
    Control{kUndo, Kind::PushButton, "Undo", {6, 140, 50, 14}, st::kTabStop},
    Control{kRedo, Kind::PushButton, "Redo", {62, 140, 50, 14}, st::kTabStop},
    Control{kUndoAll, Kind::PushButton, "Undo all", {118, 140, 50, 14}, st::kTabStop},
    Control{kIdCancel, Kind::DefPushButton, "Close", {204, 140, 50, 14}, st::kTabStop},
};

constexpr toolkit::Template kChanges{
    .name = "CHANGES",
    .caption = "Changes",
    .rect = {38, 30, 260, 160},  // over the middle of the main window or STAT
    .controls = kControls,
};

const bool registered = toolkit::RegisterTemplate(kChanges);

// The changes listed, in list order; the dialog is modal, so one set at a time.
std::vector<changes::Change> shown;

ChangesHost& HostOf(const toolkit::Dialog& dialog) {
  return *reinterpret_cast<ChangesHost*>(dialog.Param());
}

// The list afresh, the selection kept on its line where there still is one.
void Fill(toolkit::Dialog& dialog) {
  const int selected = dialog.ListSelection(kList);
  shown = HostOf(dialog).List();
  dialog.ListReset(kList);
  for (const changes::Change& change : shown)
    dialog.ListAdd(kList, changes::Line(change, changes::kWindows1252));
  const int count = dialog.ListCount(kList);
  if (selected >= 0 && count > 0) dialog.ListSelect(kList, selected < count ? selected : count - 1);
}

void OnSelect(toolkit::Dialog& dialog) {
  const int index = dialog.ListSelection(kList);
  if (index < 0 || static_cast<std::size_t>(index) >= shown.size()) return;
  HostOf(dialog).Select(shown[static_cast<std::size_t>(index)]);
}

}  // namespace

int ChangesDlg(toolkit::Dialog* owner, ChangesHost& host) {
  const int result = toolkit::DialogBoxParam(kChanges.name, owner, CHANGESDLGPROC,
                                             reinterpret_cast<std::intptr_t>(&host));
  shown.clear();
  return result;
}

bool CHANGESDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    dialog.SetText(kName, "Changes to " + HostOf(dialog).FileName() + " not yet saved:");
    Fill(dialog);
    return true;
  }
  ChangesHost& host = HostOf(dialog);
  switch (message.id) {
    case kList:
      if (message.code == toolkit::Notify::DblClick) OnSelect(dialog);
      return true;
    case kUndo:
      host.Undo();
      break;
    case kRedo:
      host.Redo();
      break;
    case kUndoAll:
      host.UndoAll();
      break;
    case kIdCancel:
      dialog.End(0);
      return true;
    default:
      return false;
  }
  Fill(dialog);
  return true;
}

}  // namespace dialogs
