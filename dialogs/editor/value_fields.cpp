/*
 * Moves values between the nine fields of the main window and the image DStr. ShowUnit and
 * ShowPrestige fill the fields; StoreUnit reads them back, checks them against Lim and writes
 * them; FieldsTyped compares the two sides without changing either. They share curPos, the record
 * shown, and rely on field ids running in the order of savegame::Value from kExperienceField.
 * TestLim checks the stored positions, not the typed ones, so typed values must be stored before
 * it can see them.
 */
#include "dialogs/editor/value_fields.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "common/bytes.h"
#include "common/number.h"
#include "dialogs/common/error_box.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/stats/catalogue.h"
#include "model/savegame/unit_edits.h"
#include "model/savegame/unit_record.h"

namespace editor {

using namespace main_window_ids;
namespace {

using savegame::kX;
using savegame::kY;
namespace unit = savegame::unit;

// Shows the unit at pos as ShowUnit does.
void ShowRecord(toolkit::Dialog& window, std::uint32_t pos) {
  const std::span<const std::uint8_t> image = DStr.Bytes();
  for (int k = 0; k < kUnitFields; ++k)
    window.SetText(kExperienceField + k,
                   std::to_string(unit::GetValue(image, pos, savegame::FieldValue(k))));
  // Transport names come from the catalogue; without one the field keeps its text.
  if (stats::EQP != 0)
    window.SetText(kTransportField,
                   stats::TransportName(unit::GetNumber(image, pos, unit::kTransport)));
}

bool RecordInImage(std::uint32_t pos) { return unit::InImage(DStr.Bytes(), pos); }

}  // namespace

savegame::Limits Lim = savegame::kInitialLimits;
std::uint32_t curPos = 0;
std::int16_t curSel = 0;

void InitLim() { Lim = savegame::kInitialLimits; }

// Reads the image, so it has to follow a load; both axes get the same maximum.
void SetCoordinateLimits() {
  Lim[kX].max = Lim[kY].max = savegame::CoordinateMax(DStr.Bytes());
}

// A filled list is not enough: curPos starts at 0 and must also point at a record wholly inside
// the image.
bool HasCurrentUnit(const toolkit::Dialog& window) {
  return window.ListCount(kUnitList) > 0 && RecordInImage(curPos);
}

void ShowUnit(toolkit::Dialog& window) {
  if (HasCurrentUnit(window)) ShowRecord(window, curPos);
}

// The prestige is a two-byte word; when it does not fit in the image the field is left alone.
void ShowPrestige(toolkit::Dialog& window) {
  if (common::Fits(DStr.Size(), PrestigePos(AXIS), 2))
    window.SetText(kPrestigeField, std::to_string(savegame::GetPrestige(DStr.Bytes(), Offset, AXIS)));
}

int StoreUnit(toolkit::Dialog& window, int count) {
  count = std::clamp(count, 0, kAllFields);
  // Without a unit shown there is no record to check the unit fields for.
  const bool unit_shown = HasCurrentUnit(window);
  std::array<std::uint32_t, 9> value{};
  // Without a unit the loop starts at 8: count 9 then checks only the prestige, and count 8 checks
  // nothing and still returns 1.
  for (int k = unit_shown ? 0 : kUnitFields; k < count; ++k) {
    const int id = kExperienceField + k;
    const std::int32_t v = common::ReadNumber(window.Text(id, kFieldChars), kFieldChars);
    if (!Lim[static_cast<std::size_t>(k)].Admits(v)) {
      dialogs::MsgError(window, id);
      return 0;
    }
    value[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(v);
  }
  // Opened only after every value has passed, so a refused value starts no step. Its scope covers
  // the unit fields and the prestige, which makes them one step.
  const common::ImageStep step(DStr);
  if (unit_shown)
    for (int k = 0; k < std::min(count, kUnitFields); ++k)
      unit::SetValue(DStr, curPos, savegame::FieldValue(k), value[static_cast<std::size_t>(k)]);
  if (count == kAllFields)
    savegame::SetPrestige(DStr, Offset, AXIS, static_cast<std::uint16_t>(value[8]));
  return 1;
}

bool FieldsTyped(const toolkit::Dialog& window) {
  const auto differs = [&](int id, std::uint32_t held) {
    const std::int32_t v = common::ReadNumber(window.Text(id, kFieldChars), kFieldChars);
    // A negative number always counts as typed. It is tested first because the cast would turn -1
    // into 4294967295.
    return v < 0 || static_cast<std::uint32_t>(v) != held;
  };
  if (HasCurrentUnit(window))
    for (int k = 0; k < kUnitFields; ++k)
      if (differs(kExperienceField + k,
                  unit::GetValue(DStr.Bytes(), curPos, savegame::FieldValue(k))))
        return true;
  return common::Fits(DStr.Size(), PrestigePos(AXIS), 2) &&
         differs(kPrestigeField, savegame::GetPrestige(DStr.Bytes(), Offset, AXIS));
}

// The index found serves both as list line and as index into PosArr. The record is shown straight
// from its position, as curPos and curSel are not set here; the caller gets the line in the
// result.
PositionCheck TestLim(toolkit::Dialog& window) {
  const auto out = savegame::CheckPositions(DStr.Bytes(), ListedUnits(window), Lim);
  if (!out) return {1, -1};
  const int line = static_cast<int>(out->index);
  dialogs::MsgError(window, out->value == kX ? kXField : kYField, "\n");
  window.ListSelect(kUnitList, line);
  ShowRecord(window, PosArr[out->index]);
  return {0, line};
}

}  // namespace editor
