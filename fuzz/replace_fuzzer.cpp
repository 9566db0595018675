// Any unit names and catalogue names, through Replace and the transport
// picker: Replace rewrites the name after its first space only when the new
// name fits the 20-byte field with its zero byte (else it says so and
// changes nothing), the equipment and transport numbers name the first
// catalogue entry of the chosen name, and no other byte of the game changes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "fuzz/fuzz_support.h"
#include "model/equipment/catalogue.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"

namespace {

namespace window_ids = editor::main_window_ids;
namespace user = toolkit::headless::user;
using fuzz::Bytes;
using fuzz::Require;
using toolkit::headless::HeadlessDialog;

// Offsets from the start of a unit's record: the name takes bytes 0 to 19, the equipment number 21
// and 22, the transport number 23 and 24.
constexpr std::uint32_t kNameSize = 20, kEquipment = 21, kTransport = 23;
constexpr int kAllButton = 131;  // the main window's "All"
// The class buttons are numbered in filter order: button 120 lists class 0, and 137 gives 17, the
// filter for all names.
constexpr int kPickerList = 101, kPickerFirstClass = 120, kPickerLastClass = 137;

// The low byte comes first: 300 is stored as 2C 01.
void Put16(Bytes& bytes, std::size_t pos, std::uint16_t value) {
  bytes[pos] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[pos + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t Get16(const Bytes& bytes, std::size_t pos) {
  return static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
}

// A unit name must not be read as a marker: the game's layout would move.
void Defuse(std::string& name) {
  for (const char* marker : {"Allied", "Program"})
    for (std::size_t at; (at = name.find(marker)) != std::string::npos;) name[at] = '?';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);

  // The catalogue: the fixture's, with some names and classes from the input.
  fixtures::EquipmentFile eqp;
  const int renamed = provider.ConsumeIntegralInRange(0, 12);
  for (int k = 0; k < renamed; ++k) {
    const int index = provider.ConsumeIntegralInRange(0, fixtures::EquipmentFile::kTypes - 1);
    if (provider.ConsumeBool()) {
      // Another entry's name: duplicates must resolve to the first.
      const int other = provider.ConsumeIntegralInRange(0, fixtures::EquipmentFile::kTypes - 1);
      eqp.Name(index, fixtures::EquipmentFile::DefaultName(other));
    } else {
      // May be the full 20 characters, which leaves no room for a zero byte in the field.
      eqp.Name(index, provider.ConsumeRandomLengthString(kNameSize));
    }
    eqp.Class(index, provider.ConsumeIntegral<std::uint8_t>());
  }
  const Bytes eqp_bytes = eqp.Bytes();
  const fuzz::Catalogue catalogue(eqp_bytes);

  // The game: a few units on side 1 whose 20 name bytes come from the input.
  fixtures::SavedGame game;
  const int units = provider.ConsumeIntegralInRange(1, 4);
  for (int slot = 0; slot < units; ++slot) {
    fixtures::UnitBuilder& unit = game.Unit(1, slot);
    std::string name = provider.ConsumeBytesAsString(kNameSize);
    // The provider returns fewer bytes once the input is used up; zeros fill the field, so name[0]
    // exists below.
    name.resize(kNameSize, '\0');
    if (name[0] == '\0') name[0] = '1';  // an occupied slot
    Defuse(name);
    for (std::uint32_t i = 0; i < kNameSize; ++i) unit.Byte(i, static_cast<std::uint8_t>(name[i]));
    unit.Equipment(provider.ConsumeIntegral<std::uint16_t>());
    unit.Transport(provider.ConsumeIntegral<std::uint16_t>());
  }
  const int line = provider.ConsumeIntegralInRange(0, units - 1);
  const int choice = provider.ConsumeIntegralInRange(0, fuzz::Catalogue::kTypes - 1);
  const bool double_click = provider.ConsumeBool();
  const int button = provider.ConsumeIntegralInRange(kPickerFirstClass, kPickerLastClass);
  const std::vector<std::string> picker = catalogue.Lines(button - kPickerFirstClass);
  const int pick = provider.ConsumeIntegralInRange(0, static_cast<int>(picker.size()));
  const bool accept = provider.ConsumeBool();

  // Has to come before LoadEQP, as it empties the catalogue.
  fuzz::ResetProgram();
  const auto eqp_path = fuzz::ScratchDir() / "panzequp.eqp";
  const auto game_path = fuzz::ScratchDir() / "GAME.SAV";
  fuzz::WriteFile(eqp_path, eqp_bytes);
  const Bytes before = game.Bytes();
  fuzz::WriteFile(game_path, before);
  Require(stats::LoadEQP(eqp_path.string()) == 1, "the catalogue loads");

  // What Replace must do to the unit's name field.
  const std::uint32_t pos = game.SlotPos(1, line);
  const auto name =
      std::vector<std::uint8_t>(before.begin() + pos, before.begin() + pos + kNameSize);
  // The name ends at its first zero byte, or after 20 bytes without one; a space behind that zero
  // does not count as the first space.
  const auto end = std::ranges::find(name, 0);
  const auto space = std::find(name.begin(), end, ' ');
  const std::string& type = catalogue.names[static_cast<std::size_t>(choice)];
  const std::size_t prefix = static_cast<std::size_t>(space - name.begin()) + 1;
  // The prefix includes the space, and the 1 is for the zero byte. "1 Alpha" has prefix 2, so a
  // new name of 17 characters just fits: 2 + 17 + 1 = 20.
  const bool fits = space != end && prefix + type.size() + 1 <= kNameSize;
  Bytes expected = before;
  std::string listed(name.begin(), end);
  if (fits) {
    std::ranges::copy(type, expected.begin() + pos + prefix);
    // One zero byte is written and the rest of a longer old name stays. "12 Old Name" with "Gun"
    // becomes "12 Gun", a zero, then the old "Name".
    expected[pos + prefix + type.size()] = 0;
    Put16(expected, pos + kEquipment, static_cast<std::uint16_t>(catalogue.First(type) + 1));
    listed = std::string(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(prefix)) + type;
  }
  // What the picker must write, and what the window then shows.
  std::uint16_t transport = Get16(before, pos + kTransport);
  if (accept) {
    transport = pick == 0 ? 0 : static_cast<std::uint16_t>(catalogue.First(picker[pick - 1]) + 1);
    Put16(expected, pos + kTransport, transport);
  }
  // After Cancel the number is still the input's arbitrary 16 bits, so values outside 1 to 424 do
  // occur, and they show as an empty field.
  const std::string transport_name =
      transport >= 1 && transport <= fuzz::Catalogue::kTypes ? catalogue.names[transport - 1u] : "";

  // The checks below refer to this session and to the locals above, so these must live until
  // MainDlg has returned.
  fuzz::Session session;
  // All is clicked before a type is chosen, so that the replace list holds the whole catalogue and
  // its line numbers equal the catalogue indexes.
  toolkit::headless::Script script{
      user::Click(window_ids::kLoadButton), user::Choose(game_path.string()),
      user::Click(kAllButton),
      user::Select(window_ids::kUnitList, line), user::Select(window_ids::kReplaceList, choice)};
  script.push_back(double_click ? user::DoubleClick(window_ids::kReplaceList, choice)
                                : user::Click(window_ids::kReplaceButton));
  script.push_back(user::Inspect([&](HeadlessDialog& window) {
    const auto& shown = session.backend.shown();
    if (fits) {
      Require(shown.empty(), "a name that fits is replaced silently");
      Require(window.Focus() == window_ids::kUnitList, "the unit list takes the focus");
    } else {
      Require(shown.size() == 1 && shown[0].text == "The new name does not fit." &&
                  shown[0].caption == "Error",
              "a name that does not fit is refused with an Error box");
    }
    Require(window.ListLine(window_ids::kUnitList, line) == listed &&
                window.ListSelection(window_ids::kUnitList) == line &&
                window.ListCount(window_ids::kUnitList) == units,
            "the unit's line shows its name, still selected");
  }));
  // Opens the picker, which takes the next steps until OK or Cancel closes it; the last check then
  // sees the main window again.
  script.push_back(user::Click(window_ids::kChangeButton));
  script.push_back(user::Click(button));
  script.push_back(user::Select(kPickerList, pick));
  script.push_back(user::Inspect([&](HeadlessDialog& dialog) {
    Require(dialog.ListLine(kPickerList, 0) == "<None>" &&
                static_cast<std::size_t>(dialog.ListCount(kPickerList)) == picker.size() + 1,
            "the picker lists <None> and the class's names");
  }));
  script.push_back(user::Click(accept ? toolkit::kIdOk : toolkit::kIdCancel));
  script.push_back(user::Inspect([&](HeadlessDialog& window) {
    Require(window.Text(window_ids::kTransportField) == transport_name,
            "the transport field names the unit's transport");
    // Compares the whole image in memory, so a stray write far from the unit is noticed too.
    Require(std::ranges::equal(editor::DStr.Bytes(), expected),
            "only the name, the equipment and the transport change: " +
                fuzz::FirstDifference(editor::DStr.Bytes(), expected));
  }));
  // If the changes made above bring up the question about saving, the back end answers No.
  script.push_back(user::Click(window_ids::kExitButton));
  session.backend.SetScript(std::move(script));
  editor::MainDlg(nullptr);
  // A step left over would mean that some of the checks in the script never ran.
  Require(session.backend.steps_left() == 0, "the window closed at Exit");
  Require(fuzz::ReadFile(game_path) == before, "Exit without Save leaves the file as it was");
  return 0;
}
