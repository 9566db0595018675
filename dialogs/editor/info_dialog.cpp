#include "dialogs/editor/info_dialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/info_dialog_ids.h"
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
    .font = "MS Sans Serif",
    .points = 8,
    .frame = toolkit::frame::kCaption | toolkit::frame::kModalFrame,  // no system menu
    .window_name = {},
    .controls = kControls,
};

const bool registered = toolkit::RegisterTemplate(kInfo);

struct Country {
  int code;
  std::string_view name;
};

constexpr std::array kCountries{
    Country{2, "Belgium"},  Country{3, "Bulgaria"},    Country{7, "France"},
    Country{8, "Germany"},  Country{9, "Greece"},      Country{10, "United States"},
    Country{11, "Hungary"}, Country{13, "Italy"},      Country{15, "Norway"},
    Country{16, "Poland"},  Country{18, "Romania"},    Country{20, "Russia"},
    Country{23, "England"}, Country{24, "Yugoslavia"}, Country{32, "Netherlands"},
};


std::uint32_t Position(const toolkit::Dialog& dialog) {
  return static_cast<std::uint32_t>(dialog.Param());
}

bool RecordFits(std::span<const std::uint8_t> image, std::uint32_t pos) {
  return common::Fits(image.size(), pos, unit::kSize);
}

// The name up to its zero byte, never past the name field.
std::string UnitName(std::span<const std::uint8_t> image, std::uint32_t pos) {
  std::string name;
  for (std::uint32_t i = 0; i < unit::kNameSize; ++i) {
    const std::uint8_t byte = unit::GetByte(image, pos, unit::kName + i);
    if (byte == 0) break;
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

std::int8_t SignedByte(std::span<const std::uint8_t> image, std::uint32_t pos,
                       std::uint32_t offset) {
  return static_cast<std::int8_t>(unit::GetByte(image, pos, offset));
}

void OnInit(toolkit::Dialog& dialog) {
  const std::uint32_t pos = Position(dialog);
  // A record that does not lie wholly in the image reads as an empty one.
  std::span<const std::uint8_t> image = Image();
  if (!RecordFits(image, pos)) image = {};

  dialog.SetText(kName, UnitName(image, pos));
  common::FixedText<14> country;
  GetCountry(country, SignedByte(image, pos, unit::kCountry));
  dialog.SetText(kCountry, country.view());
  dialog.SetText(kKills, std::to_string(SignedByte(image, pos, unit::kKills)));

  dialog.Check(kMounted, unit::GetByte(image, pos, unit::kMounted) != 0);
  dialog.Enable(kMounted, unit::GetNumber(image, pos, unit::kTransport) != 0);
  dialog.Check(kVisible, unit::GetByte(image, pos, unit::kVisible) != 0);
  dialog.Check(kHasMoved, unit::GetByte(image, pos, unit::kHasMoved) != 0);
  // OK, though Tab reads the window from the top: Enter and Space accept it.
  dialog.SetFocus(kIdOk);
}

// Writes all five flag bytes, changed or not, so each pair ends up equal.
void OnOk(toolkit::Dialog& dialog) {
  const std::uint32_t pos = Position(dialog);
  const std::span<std::uint8_t> image = Image();
  if (!RecordFits(image, pos)) {
    dialog.End(0);
    return;
  }
  auto state = [&](int id) -> std::uint8_t { return dialog.IsChecked(id) ? 1 : 0; };
  unit::SetByte(image, pos, unit::kMounted, state(kMounted));
  unit::SetByte(image, pos, unit::kVisibleCopy, state(kVisible));
  unit::SetByte(image, pos, unit::kVisible, state(kVisible));
  unit::SetByte(image, pos, unit::kHasMovedCopy, state(kHasMoved));
  unit::SetByte(image, pos, unit::kHasMoved, state(kHasMoved));
  dialog.End(1);
}

}  // namespace

void GetCountry(common::FixedText<14>& result, int code) {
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
