/*
 * Runs the two dialogs that ask where the equipment file is, and stores the accepted path in
 * settings::szEqpName. NewDlg and UnableDlg open a template by name with its dialog procedure,
 * which passes button clicks to a small handler per button. A handler closes the dialog with End,
 * and that value comes back as the result: 1 for an accepted path, 0 otherwise. NEW checks only
 * the file's name, while UNABLE accepts a path once the catalogue has been read from it.
 */
#include "app/location_dialogs.h"

#include <array>
#include <string>
#include <string_view>

#include "app/location_dialogs_ids.h"
#include "common/file.h"
#include "dialogs/common/chooser.h"
#include "dialogs/common/error_box.h"
#include "dialogs/stats/catalogue.h"
#include "settings/settings.h"

namespace app {

// Set by Browse and read by Ok in NEW; zero until a Browse returns a file of the right name.
std::int16_t EQPFOUND = 0;

namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;

constexpr std::string_view kEqpFilter = "Panzeqp (*.eqp)|*.eqp|";

// ---- NEW: a first run, no settings file ------------------------------------

constexpr std::array kNewControls{
    Control{new_ids::kBrowse, Kind::DefPushButton, "Browse", {11, 77, 50, 14}, st::kTabStop},
    Control{toolkit::kIdOk, Kind::PushButton, "Ok", {68, 77, 50, 14}, st::kTabStop},
    Control{toolkit::kIdCancel, Kind::PushButton, "Cancel", {125, 77, 50, 14}, st::kTabStop},
    Control{new_ids::kPath, Kind::Edit, "", {11, 45, 164, 12},
            st::kBorder | st::kReadOnly | st::kFileName},
    Control{kNoId, Kind::Static,
            "Please enter the location of panzequp.eqp : \n (should be in  /AlliedGeneral/data )",
            {16, 12, 153, 21}, 0},
};

// Browse is the default button here rather than Ok, which only shows a note until a suitable file
// has been chosen.
constexpr toolkit::Template kNew{
    .name = "NEW",
    .caption = "New Installation or missing \"ini\" file",
    .rect = {172, 102, 186, 99},
    .controls = kNewControls,
};

// ---- UNABLE: the recorded path cannot be opened ----------------------------

constexpr std::array kUnableControls{
    Control{kNoId, Kind::Static, "Wrong path or CD not in tray!", {48, 11, 97, 12}, 0},
    Control{unable_ids::kPath, Kind::Edit, "", {24, 33, 145, 12},
            st::kBorder | st::kTabStop | st::kFileName},
    Control{unable_ids::kBrowse, Kind::PushButton, "Browse", {10, 63, 50, 14}, st::kTabStop},
    Control{toolkit::kIdOk, Kind::DefPushButton, "Retry", {72, 63, 50, 14}, st::kTabStop},
    Control{toolkit::kIdCancel, Kind::PushButton, "Cancel", {134, 63, 50, 14}, st::kTabStop},
};

// Unlike in NEW, the path can be typed, and the button with the Ok id reads "Retry".
constexpr toolkit::Template kUnable{
    .name = "UNABLE",
    .caption = "Unable to open panzequp.eqp",
    .rect = {144, 110, 194, 83},
    .controls = kUnableControls,
};

// Kept for its initialiser, which registers both templates before a function here can open them by
// name.
const bool registered = toolkit::RegisterTemplate(kNew) && toolkit::RegisterTemplate(kUnable);

// The file's own name, in any case: a copy from a CD is often "Panzequp.eqp",
// and a folder of that name is no equipment file.
bool NamesEquipmentFile(std::string_view path) {
  constexpr std::string_view kName = "panzequp.eqp";
  // The length check rules out longer names that end the same way, such as "old-panzequp.eqp" with
  // 16 characters against 12.
  return common::FileNameOf(path).size() == kName.size() && common::HasExtension(path, kName);
}

// Each Browse decides afresh, so Ok takes only the path now shown when it was accepted.
void NewBrowse(toolkit::Dialog& dialog) {
  std::string path;
  // A cancelled file dialog leaves both the path shown and the earlier verdict as they were.
  if (!dialogs::OpenFileName(path, kEqpFilter, &dialog)) return;
  // A file of another name is still shown, but clears the flag, so Ok refuses it.
  EQPFOUND = NamesEquipmentFile(path) ? 1 : 0;
  dialog.SetText(new_ids::kPath, path);
}

void NewOk(toolkit::Dialog& dialog) {
  if (!EQPFOUND) {
    toolkit::MessageBox(&dialog, "Choose the file panzequp.eqp with Browse.", "Note",
                        toolkit::Icon::Exclamation);
    return;
  }
  // The file is not opened here. If it cannot be read, WinMain's LoadEQP fails next and UNABLE
  // comes up with this path.
  settings::szEqpName = dialog.Text(new_ids::kPath, settings::PathText::kCapacity);
  settings::DefMax();
  dialog.End(1);
}

void UnableBrowse(toolkit::Dialog& dialog) {
  std::string path;
  if (dialogs::OpenFileName(path, kEqpFilter, &dialog)) dialog.SetText(unable_ids::kPath, path);
}

void UnableRetry(toolkit::Dialog& dialog) {
  const std::string path = dialog.Text(unable_ids::kPath, settings::PathText::kCapacity);
  // The path is recorded only after the catalogue has loaded, so a failed try leaves the setting
  // alone and the dialog open. The file's name is not checked here.
  if (stats::LoadEQP(path)) {
    settings::szEqpName = path;
    dialog.End(1);
    return;
  }
  dialogs::ErrorBox(&dialog, "panzequp.eqp not found");
}

void UnableCancel(toolkit::Dialog& dialog) {
  // The program goes on after this: WinMain stores the 0 in stats::EQP and opens the main window.
  toolkit::MessageBox(&dialog, "Some features will not work", "Note",
                      toolkit::Icon::Exclamation);
  dialog.End(0);
}

bool IsClick(const toolkit::Message& message) {
  return message.type == toolkit::Message::Type::Command &&
         message.code == toolkit::Notify::Clicked;
}

}  // namespace

int NewDlg(toolkit::Dialog* owner) {
  // Any result other than 1 counts as Cancel, on which WinMain ends the program before a settings
  // file is written.
  return toolkit::DialogBoxParam("New", owner, NEWDLGPROC) == 1 ? 1 : 0;
}

int UnableDlg(toolkit::Dialog* owner) {
  // WinMain takes this value as stats::EQP, so 1 must mean that the catalogue is loaded.
  return toolkit::DialogBoxParam("unable", owner, UNABLEDLGPROC) == 1 ? 1 : 0;
}

bool NEWDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  // Browse, the only way to fill the read-only path, is the first tab stop
  // and so takes the opening focus.
  if (message.type == toolkit::Message::Type::Init) return true;
  // Commands with another notification code are left unhandled, so only a real click reaches the
  // buttons' handlers.
  if (!IsClick(message)) return false;
  switch (message.id) {
    case new_ids::kBrowse: NewBrowse(dialog); return true;
    case toolkit::kIdOk: NewOk(dialog); return true;
    case toolkit::kIdCancel: dialog.End(0); return true;
    default: return false;
  }
}

bool UNABLEDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    dialog.SetText(unable_ids::kPath, settings::szEqpName.view());
    // Keeps typed text within what szEqpName is read with on Retry.
    dialog.LimitText(unable_ids::kPath, settings::PathText::kCapacity);
    // The failing path is what the user most likely wants to correct.
    dialog.SetFocus(unable_ids::kPath);
    return true;
  }
  if (!IsClick(message)) return false;
  switch (message.id) {
    case unable_ids::kBrowse: UnableBrowse(dialog); return true;
    case toolkit::kIdOk: UnableRetry(dialog); return true;
    case toolkit::kIdCancel: UnableCancel(dialog); return true;
    default: return false;
  }
}

}  // namespace app
