/*
 * Shows one unit record in a dialog and writes its three flags back on OK. InfoDlg passes the
 * record's position as the dialog parameter; OnInit and OnOk each take it from there and look the
 * record up in DStr, so no copy of the unit is kept. Only OnOk changes the image, and the value
 * given to End tells the caller which way the dialog closed.
 */
#include "dialogs/editor/info_dialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog_ids.h"
#include "model/savegame/unit_edits.h"
#include "model/savegame/unit_record.h"

namespace editor {
namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;
namespace unit = savegame::unit;

using namespace info_ids;
using toolkit::kIdCancel;
using toolkit::kIdOk;

// Name and country are static texts and the kills field is read-only, which leaves the check boxes
// as the only values a user can change.
constexpr std::array kControls{
    Control{kNoId, Kind::Static, "Name :", {14, 6, 25, 12}, 0},
    Control{kName, Kind::Static, "", {49, 6, 83, 12}, 0},
    Control{kNoId, Kind::Static, "Country :", {14, 23, 32, 12}, 0},
    Control{kCountry, Kind::Static, "", {49, 23, 83, 12}, 0},
    Control{kMounted, Kind::CheckBox, "Mounted", {15, 42, 60, 12}, st::kTabStop},
    Control{kVisible, Kind::CheckBox, "Visible", {15, 59, 60, 12}, st::kTabStop},
    Control{kHasMoved, Kind::CheckBox, "Has moved this turn", {15, 76, 81, 12}, st::kTabStop},
    Control{kNoId, Kind::Static, "Nr of kills :", {15, 98, 42, 8}, 0},
    Control{kKills, Kind::Edit, "", {64, 96, 43, 12}, st::kReadOnly},
    Control{kIdOk, Kind::DefPushButton, "OK", {12, 123, 50, 14}, st::kTabStop},
    Control{kIdCancel, Kind::PushButton, "Cancel", {83, 123, 50, 14}, st::kTabStop},
};

constexpr toolkit::Template kInfo{
    .name = "INFO",
    .caption = "Information",
    .rect = {193, 120, 146, 146},
    .controls = kControls,
};

// Runs during static initialization, so the template is registered before InfoDlg asks for it.
const bool registered = toolkit::RegisterTemplate(kInfo);

struct Country {
  int code;
  std::string_view name;
};

// The codes have gaps, so they are searched for and not used as an index. Names must fit
// GetCountry's FixedText<14>; the longest, "United States", has 13 characters.
constexpr std::array kCountries{
    Country{2, "Belgium"},  Country{3, "Bulgaria"},    Country{7, "France"},
    Country{8, "Germany"},  Country{9, "Greece"},      Country{10, "United States"},
    Country{11, "Hungary"}, Country{13, "Italy"},      Country{15, "Norway"},
    Country{16, "Poland"},  Country{18, "Romania"},    Country{20, "Russia"},
    Country{23, "England"}, Country{24, "Yugoslavia"}, Country{32, "Netherlands"},
};


std::uint32_t Position(const toolkit::Dialog& dialog) {
  // Undoes the cast to intptr_t in InfoDlg and gives the same 32-bit position.
  return static_cast<std::uint32_t>(dialog.Param());
}

void OnInit(toolkit::Dialog& dialog) {
  const std::uint32_t pos = Position(dialog);
  // A record that does not lie wholly in the image reads as an empty one.
  std::span<const std::uint8_t> image = DStr.Bytes();
  if (!unit::InImage(image, pos)) image = {};

  dialog.SetText(kName, unit::Name(image, pos));
  common::FixedText<14> country;
  GetCountry(country, unit::Country(image, pos));
  dialog.SetText(kCountry, country.view());
  dialog.SetText(kKills, std::to_string(unit::Kills(image, pos)));

  const unit::Flags flags = unit::GetFlags(image, pos);
  dialog.Check(kMounted, flags.mounted);
  // A unit whose transport cannot mount it gets a disabled box, which still holds the state set
  // above; OnOk writes that state back.
  dialog.Enable(kMounted, unit::CanMount(unit::GetNumber(image, pos, unit::kTransport)));
  dialog.Check(kVisible, flags.visible);
  dialog.Check(kHasMoved, flags.moved);
  // OK, though Tab reads the window from the top: Enter and Space accept it.
  dialog.SetFocus(kIdOk);
}

// Writes all five flag bytes, changed or not.
void OnOk(toolkit::Dialog& dialog) {
  const std::uint32_t pos = Position(dialog);
  // Tested again because OnInit opens the dialog even for a record outside the image. Nothing is
  // written then, and the result is 0 as for Cancel.
  if (!unit::InImage(DStr.Bytes(), pos)) {
    dialog.End(0);
    return;
  }
  // The values are positional, so they must stand in the order in which unit::Flags declares its
  // fields.
  unit::SetFlags(DStr, pos,
                 {dialog.IsChecked(kMounted), dialog.IsChecked(kVisible), dialog.IsChecked(kHasMoved)});
  dialog.End(1);
}

}  // namespace

void GetCountry(common::FixedText<14>& result, int code) {
  // Code 10 gives "United States"; code 1 has no entry and gives "Unidentified".
  const auto found =
      std::ranges::find_if(kCountries, [code](const Country& c) { return c.code == code; });
  result = found != kCountries.end() ? found->name : std::string_view("Unidentified");
}

int InfoDlg(toolkit::Dialog* owner, std::uint32_t pos) {
  return toolkit::DialogBoxParam("Info", owner, INFODLGPROC, static_cast<std::intptr_t>(pos));
}

bool INFODLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    OnInit(dialog);
    return true;
  }
  // Clicks on the check boxes fall through to the default: their state is read only at OK, so
  // Cancel has nothing to take back.
  switch (message.id) {
    case kIdOk:
      OnOk(dialog);
      return true;
    case kIdCancel:
      dialog.End(0);
      return true;
    default:
      return false;
  }
}

}  // namespace editor
