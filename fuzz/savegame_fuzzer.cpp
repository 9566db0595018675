// Any file as a saved game, loaded through the main window's "Load": a file
// the editor cannot place its table in is refused with an "Error" box and
// left alone; any other is listed side by side as a second account of the
// layout (the fixtures' one) predicts, every listed unit is shown, stored and
// position-checked, each side is saved, and the file then differs from what
// it was only in bytes the stores name: the experience bytes the store
// normalises, and the fields the user had to correct.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// Record offsets, from the file format.
constexpr std::uint32_t kX = 27, kY = 29, kStrength = 31, kFuel = 35, kAmmo = 36,
                        kEntrenchment = 37, kExpUnits = 39, kExpHundreds = 40, kMoves = 41;
// Nine bytes for eight fields, as the experience takes two. In a corrected record CheckSaved lets
// these bytes change and no others, so a store that touched the name or the transport word would
// still fail the run.
constexpr std::array<std::uint32_t, 9> kValueBytes{
    kX, kY, kStrength, kFuel, kAmmo, kEntrenchment, kExpUnits, kExpHundreds, kMoves};
constexpr std::uint32_t kTransport = 23;
constexpr std::uint32_t kNameSize = 20;

// An occupied slot. pos is the record's offset in the file, the same number editor::curPos holds
// while the unit is current, so it serves both to find the bytes and to check the selection.
struct Unit {
  std::uint32_t pos;
  std::string name;
};

// The game as the fixtures' account of the layout reads it.
struct Expected {
  fixtures::Layout layout;
  std::array<std::vector<Unit>, 2> units;  // by side
};

// Gives the offset of the first occurrence, or nullopt when the text is absent. The cast to
// unsigned keeps the comparison right on systems where char is signed.
std::optional<std::uint32_t> Find(const Bytes& bytes, std::string_view text) {
  const auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end(),
                              [](std::uint8_t b, char c) { return b == std::uint8_t(c); });
  if (it == bytes.end()) return std::nullopt;
  return static_cast<std::uint32_t>(it - bytes.begin());
}

// Builds the second account from the raw bytes alone, without calling the editor. nullopt means
// the table has no room, and the run then expects the refusal instead of a listing.
std::optional<Expected> Predict(const Bytes& bytes) {
  Expected expected;
  expected.layout.size = static_cast<std::uint32_t>(bytes.size());
  expected.layout.marker = Find(bytes, "Allied");
  expected.layout.program = Find(bytes, "Program").has_value();
  // Must come before the loop: the offsets SlotPos gives are used to index the bytes without a
  // further check.
  if (!expected.layout.Fits()) return std::nullopt;
  for (int side : {0, 1})
    for (int slot = 0; slot < fixtures::Layout::kSlots; ++slot) {
      const std::uint32_t pos = expected.layout.SlotPos(side, slot);
      if (bytes[pos] == 0) continue;
      std::string name;
      // A name that fills all 20 bytes has no terminating zero, so the size ends the loop as well.
      for (std::uint32_t i = 0; i < kNameSize && bytes[pos + i] != 0; ++i)
        name.push_back(static_cast<char>(bytes[pos + i]));
      expected.units[static_cast<std::size_t>(side)].push_back({pos, name});
    }
  return expected;
}

std::uint16_t Word(const Bytes& bytes, std::uint32_t pos) {
  // The low byte comes first, and + binds tighter than <<, which binds tighter than |: bytes 0x2C
  // 0x01 give 0x012C, 300.
  return static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
}

// What the value fields must show for the record at pos.
std::vector<std::string> Shown(const Bytes& bytes, std::uint32_t pos) {
  // The units byte is not limited to 99 here: hundreds 2 and units 130 show as 330. The order of
  // the texts must match Fields, since the two vectors are compared whole.
  std::vector<std::string> texts{
      std::to_string(bytes[pos + kExpHundreds] * 100 + bytes[pos + kExpUnits])};
  for (std::uint32_t offset : {kStrength, kFuel, kAmmo, kEntrenchment, kMoves, kX, kY})
    texts.push_back(std::to_string(bytes[pos + offset]));
  // The transport word counts types from 1 while DefaultName counts from 0, so word 1 shows name
  // 0. Zero or a number past the last type shows an empty field.
  const std::uint16_t transport = Word(bytes, pos + kTransport);
  texts.push_back(transport >= 1 && transport <= fixtures::EquipmentFile::kTypes
                      ? fixtures::EquipmentFile::DefaultName(transport - 1)
                      : std::string());
  return texts;
}

std::vector<std::string> Fields(const HeadlessDialog& window) {
  std::vector<std::string> texts;
  // Relies on the ids from the experience field to the Y field being consecutive and in the order
  // Shown uses; the transport field's id is read separately, last.
  for (int id = window_ids::kExperienceField; id <= window_ids::kYField; ++id)
    texts.push_back(window.Text(id));
  texts.push_back(window.Text(window_ids::kTransportField));
  return texts;
}

std::vector<std::string> Names(const std::vector<Unit>& units) {
  std::vector<std::string> names;
  for (const Unit& unit : units) names.push_back(unit.name);
  return names;
}

// The initialiser of the static runs once per process, so the equipment file is written on the
// first call and reused by later inputs.
const std::string& CataloguePath() {
  static const std::string path = [] {
    const auto file = fuzz::ScratchDir() / "panzequp.eqp";
    fuzz::WriteFile(file, fixtures::EquipmentFile().Bytes());
    return file.string();
  }();
  return path;
}

// The bytes of the file after the run may differ from those before only in
// the records' value bytes: for a record the user corrected, any of them;
// for any other, only the experience bytes, and only when the store
// normalised them (a units byte of 100 or more).
void CheckSaved(const Bytes& before, const Bytes& after, const Expected& expected,
                const std::set<std::uint32_t>& corrected) {
  // Equal lengths are required first, because the checks below index both images with the same
  // offsets.
  Require(after.size() == before.size(), "the saved file keeps its length");
  std::vector<bool> may_change(before.size(), false);
  for (const auto& side : expected.units)
    for (const Unit& unit : side) {
      if (corrected.contains(unit.pos)) {
        // The corrected values themselves are not compared, only allowed to differ.
        for (std::uint32_t offset : kValueBytes) may_change[unit.pos + offset] = true;
        continue;
      }
      const std::uint8_t units = before[unit.pos + kExpUnits];
      // Hundreds 1 and units 130 make 230, so the saved bytes must be 2 and 30. A units byte of 99
      // or less is in normal form already, and both bytes then have to stay as they were.
      if (units >= 100) {
        const unsigned experience = before[unit.pos + kExpHundreds] * 100u + units;
        Require(after[unit.pos + kExpUnits] == experience % 100 &&
                    after[unit.pos + kExpHundreds] == experience / 100,
                "the experience is stored as its hundreds and the rest");
        may_change[unit.pos + kExpUnits] = may_change[unit.pos + kExpHundreds] = true;
      }
    }
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!may_change[i] && before[i] != after[i])
      Require(false, "a byte no store names changed: " + fuzz::FirstDifference(after, before));
}

}  // namespace

// Runs one input from file to file: predict, queue the user's steps, let MainDlg play them, then
// compare what is on disk. libFuzzer calls it many times in one process, so the program's state is
// reset first, and the catalogue is loaded before the window needs transport names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetProgram();
  Require(stats::LoadEQP(CataloguePath()) == 1, "the catalogue loads");
  // Kept apart from the file, which the saves overwrite: the expectations and the final comparison
  // all read this copy.
  const Bytes before(data, data + size);
  const auto path = fuzz::ScratchDir() / "GAME.SAV";
  fuzz::WriteFile(path, before);
  const std::optional<Expected> expected = Predict(before);

  fuzz::Session session;
  const auto& backend = session.backend;
  std::size_t seen = 0;
  std::set<std::uint32_t> corrected;
  // "1" is within the limits of every field.
  auto correct = [&corrected](HeadlessDialog& window) {
    // The focus tells which field was refused. The record is noted by its position, so several
    // refusals in one unit leave a single entry, and CheckSaved later accepts changes in that
    // record.
    const int field = window.Focus();
    Require(field >= window_ids::kExperienceField && field <= window_ids::kYField,
            "a refused store puts the focus on a unit field");
    corrected.insert(editor::curPos);
    window.SetText(field, "1");
  };
  const auto proc = editor::MAINDLGPROC;

  // Nothing here runs yet; the steps are only queued, and the lambdas are called while MainDlg
  // runs below. What they capture by reference has to live until then.
  toolkit::headless::Script script{
      user::Click(window_ids::kLoadButton), user::Choose(path.string()),
      user::Inspect([&](HeadlessDialog& window) {
        if (!expected) {
          Require(backend.shown().size() == 1 && backend.shown()[0].caption == "Error" &&
                      backend.shown()[0].text == "GAME.SAV is too short to be a saved game.",
                  "a file without room for the table is refused with an Error box");
          Require(editor::LOAD == 0 && window.ListCount(window_ids::kUnitList) == 0 &&
                      window.Caption() == "Axis",
                  "a refused game leaves the window as it was");
          seen = backend.shown().size();
        } else {
          Require(backend.shown().empty(), "a game with room for the table loads silently");
        }
      })};
  if (expected) {
    // Side 1, captioned Allies, is the one shown after loading; the side button then leads to side
    // 0, captioned Axis.
    for (int side : {1, 0}) {
      const std::vector<Unit>& units = expected->units[static_cast<std::size_t>(side)];
      const std::uint32_t prestige = expected->layout.PrestigePos(side);
      // side and prestige are captured by value because they end with this pass of the loop, long
      // before the step runs. units refers to a vector inside expected, which outlives the script.
      script.push_back(user::Inspect([&, side, prestige](HeadlessDialog& window) {
        Require(editor::AXIS == side, "the side shown is the one switched to");
        Require(window.Lines(window_ids::kUnitList) == Names(units),
                "the side lists the occupied slots by name, in slot order");
        Require(window.Text(window_ids::kPrestigeField) == std::to_string(Word(before, prestige)),
                "the prestige shown is the side's word");
        Require(window.Caption() == std::string("GAME.SAV") + (side ? " - Allies" : " - Axis"),
                "the caption names the file and the side");
        if (!units.empty())
          Require(Fields(window) == Shown(before, units[0].pos), "the first unit is shown");
      }));
      // Starts at 1 since unit 0 is shown without a selection. Comparing with the bytes from
      // before the run works because a record is corrected only while it is current, after it has
      // been inspected.
      for (std::size_t i = 1; i < units.size(); ++i) {
        const int line = static_cast<int>(i);
        script.push_back(user::Select(window_ids::kUnitList, line));
        // Selecting another line can be refused over a value of the unit being left. Retry is
        // given the correction and the selection to repeat, so the next step finds the new unit
        // current.
        script.push_back(fuzz::Retry(backend, seen, correct,
                                     fuzz::SelectAgain(proc, window_ids::kUnitList, line), 8));
        script.push_back(user::Inspect([&, i](HeadlessDialog& window) {
          Require(editor::curPos == units[i].pos, "the unit selected is the current one");
          Require(Fields(window) == Shown(before, units[i].pos), "the unit selected is shown");
        }));
      }
      script.push_back(user::Click(window_ids::kSaveButton));
      script.push_back(
          fuzz::Retry(backend, seen, correct, fuzz::ClickAgain(proc, window_ids::kSaveButton), 8));
      // Only side 1 is followed by a switch; after side 0 the script goes on to Exit.
      if (side == 1) {
        script.push_back(user::Click(window_ids::kSideButton));
        script.push_back(fuzz::Retry(backend, seen, correct,
                                     fuzz::ClickAgain(proc, window_ids::kSideButton), 8));
      }
    }
  } else {
    // The commands that need a game do nothing.
    for (int id : {window_ids::kSaveButton, window_ids::kSideButton, window_ids::kMaxAllButton,
                   window_ids::kInfoButton, window_ids::kChangeButton})
      script.push_back(user::Click(id));
  }
  script.push_back(user::Click(window_ids::kExitButton));
  session.backend.SetScript(std::move(script));
  editor::MainDlg(nullptr);
  // Steps left over would mean that some checks above never ran.
  Require(session.backend.steps_left() == 0, "the window closed at Exit");

  // For a loaded game every box must be a refused value. A refused file's exact text was checked
  // in the script, so only caption and owner matter here.
  for (const auto& box : session.backend.shown())
    Require(box.caption == "Error" && box.owner == "EDITOR" &&
                (box.text.starts_with("Illegal Value!") || !expected),
            "the only boxes are the refusals of a value or of the file");

  const Bytes saved = fuzz::ReadFile(path);
  if (!expected) {
    Require(saved == before, "a refused file is left as it was");
    return 0;
  }
  CheckSaved(before, saved, *expected, corrected);
  return 0;
}
