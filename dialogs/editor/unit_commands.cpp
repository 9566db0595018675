#include "dialogs/editor/unit_commands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/number.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "model/savegame/unit_record.h"
#include "settings/settings.h"

namespace editor {

using namespace main_window_ids;
namespace {

namespace unit = savegame::unit;

constexpr int kEntrenchmentPreset = 4;
constexpr const char* kNameTooLong = "The new name does not fit.";

// The class rule of the entrenchment preset: aircraft are never entrenched.
// An equipment number outside the catalogue names no class.
bool IsAircraft(std::uint32_t pos) {
  const std::uint16_t number = unit::GetNumber(DStr, pos, unit::kEquipment);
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
  auto& image = DStr;
  auto byte = [](std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  if (PresetOn(0)) unit::SetExperience(image, pos, PresetValue(0));
  if (PresetOn(1)) unit::SetByte(image, pos, unit::kStrength, byte(PresetValue(1)));
  if (PresetOn(2)) unit::SetByte(image, pos, unit::kFuel, byte(PresetValue(2)));
  if (PresetOn(3)) unit::SetByte(image, pos, unit::kAmmo, byte(PresetValue(3)));
  if (PresetOn(kEntrenchmentPreset) && !IsAircraft(pos))
    unit::SetByte(image, pos, unit::kEntrenchment, byte(PresetValue(kEntrenchmentPreset)));
  if (PresetOn(5)) unit::SetByte(image, pos, unit::kMoves, byte(PresetValue(5)));
  if (PresetOn(settings::kUnmovedFlag)) unit::SetByte(image, pos, unit::kHasMoved, 0);
}

// The name field of the record at `pos`: its 20 bytes, or nothing when they
// do not all lie inside the image.
std::span<std::uint8_t> NameField(std::uint32_t pos) {
  auto& image = DStr;
  if (!common::Fits(image.size(), std::uint64_t{pos} + unit::kName, unit::kNameSize)) return {};
  return std::span(image).subspan(pos + unit::kName, unit::kNameSize);
}

}  // namespace

void Replace(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  const int line = window.ListSelection(kReplaceList);
  if (line < 0) return;
  const std::string chosen = window.ListLine(kReplaceList, line);
  const std::optional<int> index = stats::FindEqp(chosen);
  if (!index) return;
  const std::span<std::uint8_t> name = NameField(curPos);
  if (name.empty()) return;

  // The prefix runs up to and including the first space of the name.
  const auto end = std::ranges::find(name, std::uint8_t{0});
  const auto space = std::find(name.begin(), end, std::uint8_t{' '});
  const std::size_t prefix = static_cast<std::size_t>(space - name.begin()) + 1;
  const std::string_view type = stats::eqpStr[static_cast<std::size_t>(*index)].view();
  if (space == end || prefix + type.size() + 1 > name.size()) {
    toolkit::MessageBox(&window, kNameTooLong, "Error", toolkit::Icon::Exclamation);
    return;
  }

  // Bytes of the old name beyond the new terminator stay as they were.
  std::ranges::copy(type, name.begin() + static_cast<std::ptrdiff_t>(prefix));
  name[prefix + type.size()] = 0;
  unit::SetNumber(DStr, curPos, unit::kEquipment,
                  static_cast<std::uint16_t>(*index + 1));

  std::string entry(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(prefix));
  entry += type;
  const int selected = curSel;
  window.ListDelete(kUnitList, selected);
  window.ListInsert(kUnitList, selected, entry);
  window.ListSelect(kUnitList, selected);
  window.SetFocus(kUnitList);
}

void Max(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  const bool aircraft = IsAircraft(curPos);
  for (int k = 0; k < settings::kPresets; ++k) {
    if (!PresetOn(k) || (k == kEntrenchmentPreset && aircraft)) continue;
    window.SetText(kExperienceField + k, settings::MaxArr[static_cast<std::size_t>(k)].view());
  }
  if (PresetOn(settings::kUnmovedFlag))
    unit::SetByte(DStr, curPos, unit::kHasMoved, 0);
}

void MaxAll(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  const int count = std::min(window.ListCount(kUnitList),
                             static_cast<int>(PosArr.size()));
  for (int i = count - 1; i >= 0; --i) WritePresets(PosArr[static_cast<std::size_t>(i)]);
  Max(window);
}

void Delete(toolkit::Dialog& window) {
  if (!HasCurrentUnit(window)) return;
  window.SetText(kStrengthField, "0");
}

}  // namespace editor
