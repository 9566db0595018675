/*
 * Edits the presets used by "Max" and the path of the equipment file. OnInit copies the settings
 * into the controls, and OnOk copies them back once every value has passed its limit in MaxLim.
 * Until then all changes live in the controls alone, so Cancel needs no undoing. Option returns
 * what was passed to End: 1 when the settings were stored, 0 on Cancel.
 */
#include "dialogs/options/options_dialog.h"

#include <cstddef>
#include <string>

#include "common/number.h"
#include "dialogs/common/chooser.h"
#include "dialogs/common/error_box.h"
#include "dialogs/options/options_dialog_ids.h"
#include "settings/settings.h"

namespace options {

// All zero until OnInit fills it, so the limits hold only once the dialog has been opened.
std::array<PresetLimit, 6> MaxLim{};

namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;

using namespace options_ids;
using toolkit::kIdCancel;
using toolkit::kIdOk;

// Given both to the reading of the text and to the number parser, so an eighth character is never
// looked at.
constexpr std::size_t kTypedChars = 7;  // only the first characters of a value count
constexpr const char* kEqpFilter = "Panzeqp (*.eqp)|*.eqp|";

constexpr unsigned kValueStyle = st::kBorder | st::kTabStop;

// Boxes and edits run in parallel: box 109 + i switches the value in edit 102 + i, so "Fuel" is
// 111 with 104. Box 115, "Set to unmoved", is a flag without a value. OnInit and OnOk step through
// these ids by index, so a gap in either run would pair settings with the wrong controls.
constexpr std::array kControls{
    Control{kNoId, Kind::Static, "Set val to be used by \"Max\"", {6, 8, 110, 11}, 0},
    Control{109, Kind::CheckBox, "Experience :", {6, 26, 53, 12}, st::kTabStop},
    Control{102, Kind::Edit, "", {64, 26, 37, 12}, kValueStyle},
    Control{110, Kind::CheckBox, "Strenght :", {6, 40, 44, 12}, st::kTabStop},
    Control{103, Kind::Edit, "", {64, 40, 37, 12}, kValueStyle},
    Control{111, Kind::CheckBox, "Fuel :", {6, 54, 31, 12}, st::kTabStop},
    Control{104, Kind::Edit, "", {64, 54, 37, 12}, kValueStyle},
    Control{112, Kind::CheckBox, "Ammo :", {6, 67, 43, 12}, st::kTabStop},
    Control{105, Kind::Edit, "", {64, 67, 37, 12}, kValueStyle},
    Control{113, Kind::CheckBox, "Ent :", {6, 80, 31, 12}, st::kTabStop},
    Control{106, Kind::Edit, "", {64, 80, 37, 12}, kValueStyle},
    Control{114, Kind::CheckBox, "Move :", {6, 94, 36, 12}, st::kTabStop},
    Control{107, Kind::Edit, "", {64, 94, 37, 12}, kValueStyle},
    Control{115, Kind::CheckBox, "Set to unmoved", {6, 108, 60, 12}, st::kTabStop},
    Control{kNoId, Kind::Static,
            "Location of panzequp.eqp : \n (should be in the \"dat\" directory on your CD)",
            {6, 124, 149, 21}, 0},
    Control{kPath, Kind::Edit, "", {6, 149, 111, 12}, st::kBorder | st::kReadOnly | st::kFileName},
    Control{kBrowse, Kind::PushButton, "Browse", {127, 148, 38, 14}, st::kTabStop},
    Control{kIdOk, Kind::DefPushButton, "OK", {127, 15, 38, 14}, st::kTabStop},
    Control{kIdCancel, Kind::PushButton, "Cancel", {127, 33, 38, 14}, st::kTabStop},
};

constexpr toolkit::Template kOptions{
    .name = "OPTIONS",
    .caption = "Options",
    .rect = {156, 90, 181, 165},
    .controls = kControls,
};

// The initialiser registers the template before Option can look it up by name.
const bool registered = toolkit::RegisterTemplate(kOptions);

void OnInit(toolkit::Dialog& dialog) {
  // Experience may go up to 599, the other five presets up to 255, and none below 0.
  MaxLim = {{{599, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}}};
  for (int i = 0; i < settings::kPresets; ++i)
    dialog.SetText(kFirstValue + i, settings::MaxArr[static_cast<std::size_t>(i)].view());
  dialog.SetText(kPath, settings::szEqpName.view());
  for (int i = 0; i < settings::kFlags; ++i)
    dialog.Check(kFirstFlag + i, settings::MaxTrue[static_cast<std::size_t>(i)] != 0);
  // OK, though Tab reads the window from the top: Enter and Space accept it.
  dialog.SetFocus(kIdOk);
}

// Stores everything only when every value is in range; otherwise reports the
// first bad field, puts the focus there and stores nothing at all.
void OnOk(toolkit::Dialog& dialog) {
  // Values are collected here first, so that a bad one in the last field leaves the settings of
  // the earlier ones unchanged.
  std::array<std::int32_t, settings::kPresets> values{};
  for (int i = 0; i < settings::kPresets; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    const int field = kFirstValue + i;
    const std::int32_t value = common::ReadNumber(dialog.Text(field, kTypedChars), kTypedChars);
    // The check ignores the boxes: a value out of range is refused even when its preset is
    // switched off. Both ends are allowed, so 599 passes for experience and 600 does not.
    if (value > MaxLim[slot].max || value < MaxLim[slot].min) {
      dialogs::MsgError(dialog, field);
      return;
    }
    values[slot] = value;
  }
  // Runs over kFlags, not kPresets, to take in the unmoved flag as well.
  for (int i = 0; i < settings::kFlags; ++i)
    settings::MaxTrue[static_cast<std::size_t>(i)] = dialog.IsChecked(kFirstFlag + i) ? 1 : 0;
  // Stores the number as read, not the text as typed: 12abc is kept as 12.
  for (std::size_t slot = 0; slot < values.size(); ++slot)
    settings::MaxArr[slot] = std::to_string(values[slot]);
  // The path is taken as it stands in the field; nothing here opens the file.
  settings::szEqpName = dialog.Text(kPath);
  dialog.End(1);
}

// Only the field changes; the path reaches szEqpName on OK.
void OnBrowse(toolkit::Dialog& dialog) {
  // The chosen path goes into a local buffer, so a cancelled file dialog leaves the field as it
  // was.
  settings::PathText path;
  if (dialogs::OpenFileName(path, kEqpFilter, &dialog)) dialog.SetText(kPath, path.view());
}

}  // namespace

int Option(toolkit::Dialog* owner) {
  return toolkit::DialogBoxParam("Options", owner, OPTDLGPROC);
}

// OK with a bad value is still a handled message: OnOk returns without End, and the dialog stays
// open for correction.
bool OPTDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    OnInit(dialog);
    return true;
  }
  switch (message.id) {
    case kIdOk:
      OnOk(dialog);
      return true;
    case kIdCancel:
      dialog.End(0);
      return true;
    case kBrowse:
      OnBrowse(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace options
