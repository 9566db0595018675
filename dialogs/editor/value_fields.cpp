#include "dialogs/editor/value_fields.h"

#include <algorithm>
#include <string>

#include "common/bytes.h"
#include "common/number.h"
#include "model/equipment/catalogue.h"
#include "dialogs/editor/game_file.h"
#include "model/savegame/unit_record.h"

namespace savegame {
namespace {

constexpr std::array<Limit, 9> kInitialLim{{
    {599, 0},    // experience
    {255, 0},    // strength
    {255, 0},    // fuel
    {255, 0},    // ammunition
    {255, 0},    // entrenchment
    {254, 0},    // moves
    {254, 1},    // X
    {254, 1},    // Y
    {65535, 0},  // prestige
}};
constexpr std::size_t kX = 6, kY = 7;
// A relaxed maximum of 255 rather than 256: a byte cannot hold 256.
constexpr std::uint32_t kRelaxedCoordinateMax = 255;
constexpr std::int8_t kRelaxBelow = 38;

// The record bytes shown in fields 103 .. 109, in field order.
constexpr std::array<std::uint32_t, 7> kFieldBytes{
    unit::kStrength, unit::kFuel, unit::kAmmo, unit::kEntrenchment,
    unit::kMoves,    unit::kX,    unit::kY};

void Error(toolkit::Dialog& window, std::string_view text) {
  toolkit::MessageBox(&window, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
}

// The catalogue name of a transport number; empty for none, and for a
// number that names no catalogue entry.
std::string_view TransportName(std::uint16_t number) {
  if (number == 0 || number > equipment::kTypes) return {};
  return equipment::eqpStr[number - 1].view();
}

// Shows the unit at pos as ShowUnit does.
void ShowRecord(toolkit::Dialog& window, std::uint32_t pos) {
  window.SetText(kExperienceField, std::to_string(unit::GetExperience(DStr, pos)));
  for (std::size_t i = 0; i < kFieldBytes.size(); ++i)
    window.SetText(kStrengthField + static_cast<int>(i),
                   std::to_string(unit::GetByte(DStr, pos, kFieldBytes[i])));
  if (equipment::EQP != 0)
    window.SetText(kTransportField, TransportName(unit::GetNumber(DStr, pos, unit::kTransport)));
}

bool RecordInImage(std::uint32_t pos) { return common::Fits(DStr.size(), pos, unit::kSize); }

}  // namespace

std::array<Limit, 9> Lim = kInitialLim;
std::uint32_t curPos = 0;
std::int16_t curSel = 0;

void InitLim() { Lim = kInitialLim; }

void SetCoordinateLimits() {
  std::uint32_t max = kInitialLim[kX].max;
  if (DStr.size() > kCoordinateLimitPos &&
      static_cast<std::int8_t>(DStr[kCoordinateLimitPos]) < kRelaxBelow)
    max = kRelaxedCoordinateMax;
  Lim[kX].max = max;
  Lim[kY].max = max;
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
    const Limit& limit = Lim[static_cast<std::size_t>(k)];
    if (v > limit.max || v < limit.min) {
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
  for (int i = listed - 1; i >= 0; --i) {
    const std::uint32_t pos = PosArr[static_cast<std::size_t>(i)];
    if (!RecordInImage(pos) || unit::GetByte(DStr, pos, unit::kStrength) == 0) continue;
    int field;
    if (unit::GetByte(DStr, pos, unit::kX) > Lim[kX].max)
      field = kXField;
    else if (unit::GetByte(DStr, pos, unit::kY) > Lim[kY].max)
      field = kYField;
    else
      continue;
    Error(window, "Illegal Value!\n");
    window.SetFocus(field);
    window.ListSelect(kUnitList, i);
    ShowRecord(window, pos);
    return {0, i};
  }
  return {1, -1};
}

}  // namespace savegame
