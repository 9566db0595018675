#include "dialogs/editor/value_fields.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "common/bytes.h"
#include "common/number.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/catalogue.h"
#include "model/savegame/unit_record.h"

namespace editor {

using namespace main_window_ids;
namespace {

using savegame::kX;
using savegame::kY;
namespace unit = savegame::unit;
// The record bytes shown in fields 103 .. 109, in field order.
constexpr std::array<std::uint32_t, 7> kFieldBytes{
    unit::kStrength, unit::kFuel, unit::kAmmo, unit::kEntrenchment,
    unit::kMoves,    unit::kX,    unit::kY};

void Error(toolkit::Dialog& window, std::string_view text) {
  toolkit::MessageBox(&window, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
}

// Shows the unit at pos as ShowUnit does.
void ShowRecord(toolkit::Dialog& window, std::uint32_t pos) {
  window.SetText(kExperienceField, std::to_string(unit::GetExperience(DStr, pos)));
  for (std::size_t i = 0; i < kFieldBytes.size(); ++i)
    window.SetText(kStrengthField + static_cast<int>(i),
                   std::to_string(unit::GetByte(DStr, pos, kFieldBytes[i])));
  if (stats::EQP != 0)
    window.SetText(kTransportField, stats::TransportName(unit::GetNumber(DStr, pos, unit::kTransport)));
}

bool RecordInImage(std::uint32_t pos) { return common::Fits(DStr.size(), pos, unit::kSize); }

}  // namespace

savegame::Limits Lim = savegame::kInitialLimits;
std::uint32_t curPos = 0;
std::int16_t curSel = 0;

void InitLim() { Lim = savegame::kInitialLimits; }

void SetCoordinateLimits() {
  Lim[kX].max = Lim[kY].max = savegame::CoordinateMax(DStr);
}

bool HasCurrentUnit(const toolkit::Dialog& window) {
  return window.ListCount(kUnitList) > 0 && RecordInImage(curPos);
}

void ShowUnit(toolkit::Dialog& window) {
  if (HasCurrentUnit(window)) ShowRecord(window, curPos);
}

void ShowPrestige(toolkit::Dialog& window) {
  const std::uint32_t pos = PrestigePos(AXIS);
  if (common::Fits(DStr.size(), pos, 2))
    window.SetText(kPrestigeField, std::to_string(common::Get16(DStr, pos)));
}

int StoreUnit(toolkit::Dialog& window, int count) {
  count = std::clamp(count, 0, kAllFields);
  // Without a unit shown there is no record to check the unit fields for.
  const bool unit_shown = HasCurrentUnit(window);
  std::array<std::uint32_t, 9> value{};
  for (int k = unit_shown ? 0 : kUnitFields; k < count; ++k) {
    const int id = kExperienceField + k;
    // Compared unsigned, so a negative number is always out of range.
    const auto v =
        static_cast<std::uint32_t>(common::ReadNumber(window.Text(id, kFieldChars), kFieldChars));
    if (!Lim[static_cast<std::size_t>(k)].Admits(v)) {
      Error(window, "Illegal Value!");
      window.SetFocus(id);
      return 0;
    }
    value[static_cast<std::size_t>(k)] = v;
  }
  if (unit_shown && count > 0) {
    unit::SetExperience(DStr, curPos, value[0]);
    for (std::size_t k = 1; k < static_cast<std::size_t>(std::min(count, kUnitFields)); ++k)
      unit::SetByte(DStr, curPos, kFieldBytes[k - 1], static_cast<std::uint8_t>(value[k]));
  }
  if (count == kAllFields)
    common::Put16(DStr, PrestigePos(AXIS), static_cast<std::uint16_t>(value[8]));
  return 1;
}

PositionCheck TestLim(toolkit::Dialog& window) {
  const int listed = std::min(window.ListCount(kUnitList), static_cast<int>(PosArr.size()));
  const auto out = savegame::CheckPositions(
      DStr, std::span(PosArr).first(static_cast<std::size_t>(std::max(listed, 0))), Lim);
  if (!out) return {1, -1};
  const int line = static_cast<int>(out->index);
  Error(window, "Illegal Value!\n");
  window.SetFocus(out->value == kX ? kXField : kYField);
  window.ListSelect(kUnitList, line);
  ShowRecord(window, PosArr[out->index]);
  return {0, line};
}

}  // namespace editor
