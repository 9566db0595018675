/*
 * Carries out the commands that change the unit shown or all listed units. Replace and MaxAll
 * write into the image DStr at once, while Max and Delete mainly fill the window's value fields,
 * which reach the record only when the fields are stored through StoreUnit. Each command first
 * asks HasCurrentUnit and does nothing without a unit. The presets come from settings::MaxArr,
 * each switched on by its flag in settings::MaxTrue.
 */
#include "dialogs/editor/unit_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/number.h"
#include "dialogs/common/error_box.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/unit_edits.h"
#include "model/savegame/unit_record.h"
#include "settings/settings.h"

namespace editor {

using namespace main_window_ids;
namespace {

namespace unit = savegame::unit;

constexpr const char* kNameTooLong = "The new name does not fit.";

// The class rule of the entrenchment preset: aircraft are never entrenched.
// An equipment number outside the catalogue names no class.
bool IsAircraft(std::uint32_t pos) {
  const std::uint16_t number = unit::GetNumber(DStr.Bytes(), pos, unit::kEquipment);
  const std::optional<std::uint8_t> code = stats::eqpCatalogue.ClassOf(number);
  return code && equipment::IsAirClass(*code);
}

bool PresetOn(int k) { return settings::MaxTrue[static_cast<std::size_t>(k)] != 0; }

// The preset's leading decimal number; bytes take its low 8 bits.
std::uint32_t PresetValue(int k) {
  const auto& text = settings::MaxArr[static_cast<std::size_t>(k)];
  return static_cast<std::uint32_t>(common::ReadNumber(text.view(), text.kCapacity));
}

// Writes the enabled presets straight into the record at `pos`.
void WritePresets(std::uint32_t pos) {
  // The class is looked up once per record, since PresetApplies needs it for each preset.
  const bool aircraft = IsAircraft(pos);
  for (int k = 0; k < settings::kPresets; ++k)
    if (PresetOn(k) && unit::PresetApplies(savegame::FieldValue(k), aircraft))
      unit::SetValue(DStr, pos, savegame::FieldValue(k), PresetValue(k));
  // The unmoved flag has no value in MaxArr, so it is handled outside the loop.
  if (PresetOn(settings::kUnmovedFlag)) unit::SetUnmoved(DStr, pos);
}

}  // namespace

// Any missing precondition (no unit, no line selected, a name not in the catalogue) ends quietly;
// only a name that does not fit is reported. The equipment number is the catalogue index plus 1,
// so index 0 gives 1.
void Replace(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  const int line = window.ListSelection(kReplaceList);
  if (line < 0) return;
  const std::string chosen = window.ListLine(kReplaceList, line);
  const std::optional<int> index = stats::FindEqp(chosen);
  if (!index) return;
  const std::string_view type = stats::eqpStr[static_cast<std::size_t>(*index)].view();
  const std::optional<std::string> entry =
      unit::Replace(DStr, curPos, static_cast<std::uint16_t>(*index + 1), type);
  if (!entry) {
    dialogs::ErrorBox(&window, kNameTooLong);
    return;
  }

  // The new entry goes back on the same line, because list lines and the unit positions in PosArr
  // share one index.
  const int selected = curSel;
  window.ListDelete(kUnitList, selected);
  window.ListInsert(kUnitList, selected, *entry);
  window.ListSelect(kUnitList, selected);
  window.SetFocus(kUnitList);
}

// Fills only the fields, using the shared order of presets and field ids: k = 2 is field 104,
// fuel. The unmoved flag has no field and goes straight into the record.
void Max(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  const bool aircraft = IsAircraft(curPos);
  for (int k = 0; k < settings::kPresets; ++k) {
    if (!PresetOn(k) || !unit::PresetApplies(savegame::FieldValue(k), aircraft)) continue;
    window.SetText(kExperienceField + k, settings::MaxArr[static_cast<std::size_t>(k)].view());
  }
  if (PresetOn(settings::kUnmovedFlag)) unit::SetUnmoved(DStr, curPos);
}

void MaxAll(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  const auto listed = ListedUnits(window);
  for (auto pos = listed.rbegin(); pos != listed.rend(); ++pos) WritePresets(*pos);
  // The unit shown has had its record written too, but its fields still hold the old values.
  // Without this call the next StoreUnit would write those back over the presets.
  Max(window);
}

// Only types a strength of 0; the record and the list line stay until the fields are stored.
void Delete(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  window.SetText(kStrengthField, "0");
}

}  // namespace editor
