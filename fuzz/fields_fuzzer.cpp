// Any texts typed into the fields that hold numbers: the number reading
// agrees with strtol over the characters that count, and the three checks
// built on it (the main window's store and Save, the options' OK, the
// statistics editor's store) either refuse with "Illegal Value!" at the
// first bad field in their order, storing nothing, or store exactly the
// values typed.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/number.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/options/options_dialog.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "fuzz/fuzz_support.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"

namespace {

namespace window_ids = editor::main_window_ids;
namespace user = toolkit::headless::user;
using fuzz::Bytes;
using fuzz::ExpectedNumber;
using fuzz::Require;
using toolkit::headless::HeadlessDialog;

// Well above the seven characters a number field counts, so texts with a long ignored tail are
// typed as well.
constexpr std::size_t kMaxText = 200;

// Both ends belong to the range. The 64-bit members hold each 32-bit value and each limit used
// below without conversion.
struct Range {
  std::int64_t min, max;
  bool Holds(std::int64_t v) const { return v >= min && v <= max; }
};

// Exactly one box may have been shown by the end of the session, so a refusal repeated at Exit
// fails here too. The question Exit asks about unsaved values is counted apart, by
// drop_questions().
bool OneRefusal(const fuzz::AnsweringBackend& backend) {
  return backend.shown().size() == 1 && backend.shown()[0].text == "Illegal Value!" &&
         backend.shown()[0].caption == "Error" &&
         backend.shown()[0].icon == toolkit::Icon::Exclamation;
}

// ---- Number reading ------------------------------------------------------------

void CheckReading(std::string_view text) {
  // Length 0 must read nothing, 7 is what the number fields count, and 12 goes past the 11
  // characters of -2147483648, so values outside 32 bits are compared too.
  for (std::size_t n = 0; n <= 12; ++n)
    Require(common::ReadNumber(text, n) == ExpectedNumber(text, n),
            "the number read agrees with strtol over the first characters");
  Require(common::ReadNumber(text, text.size()) == ExpectedNumber(text, text.size()),
          "the number read agrees with strtol over the whole text");
}

// ---- Main window: StoreUnit through Save -----------------------------------------

struct Game {
  // Kept beside its bytes because the checks ask it where a slot's record and a side's prestige
  // lie.
  fixtures::SavedGame game;
  std::filesystem::path path;
  // The content as built: what the file is reset to before a run and what a refused Save must
  // leave.
  Bytes bytes;
};

// The coordinate byte decides which X and Y limits the window applies: the callers pass 40 for the
// strict ones and 20 for the relaxed ones. The second unit is never edited, so a store that hits
// the wrong record shows up as a difference.
Game MakeGame(std::uint8_t coordinate_byte, const char* name) {
  Game made;
  made.game.CoordinateByte(coordinate_byte);
  made.game.Unit(1, 0).Name("1 Able");
  made.game.Unit(1, 1).Name("2 Baker");
  made.game.Prestige(1, 1000);
  made.path = fuzz::ScratchDir() / name;
  made.bytes = made.game.Bytes();
  return made;
}

// Predicts the outcome from the texts alone, then plays Load, typing, Save and Exit in the real
// window and compares the file on disk with the prediction.
void CheckStoreUnit(const std::array<std::string, 9>& texts, bool relaxed) {
  static const Game strict = MakeGame(40, "STRICT.SAV");
  static const Game loose = MakeGame(20, "LOOSE.SAV");
  const Game& game = relaxed ? loose : strict;
  // Written anew on each call, since an accepted Save of an earlier input has changed the file.
  fuzz::WriteFile(game.path, game.bytes);

  // The limits a stored value must meet; the relaxed X and Y maximum is 255,
  // since a byte cannot hold 256.
  const std::int64_t xy = relaxed ? 255 : 254;
  // In the order of the controls from kExperienceField on, so one index k serves for the text, its
  // limits and its control id.
  const std::array<Range, 9> limits{
      {{0, 599}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 254}, {1, xy}, {1, xy}, {0, 65535}}};
  std::array<std::int32_t, 9> values{};
  std::optional<int> bad;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // Only the first seven characters count: "00000599" is read as "0000059", which gives 59 and
    // is accepted.
    values[k] = ExpectedNumber(texts[k], 7);
    // Keeps the first bad field only, because the window stops there and puts the focus on it.
    if (!bad && !limits[k].Holds(values[k])) bad = static_cast<int>(k);
  }

  fuzz::ResetProgram();
  fuzz::Session session;
  toolkit::headless::Script script{user::Click(window_ids::kLoadButton),
                                   user::Choose(game.path.string())};
  for (std::size_t k = 0; k < texts.size(); ++k)
    script.push_back(user::Type(window_ids::kExperienceField + static_cast<int>(k), texts[k]));
  script.push_back(user::Click(window_ids::kSaveButton));
  // Played after an accepted Save too, but the focus is only prescribed after a refusal.
  script.push_back(user::Inspect([&](HeadlessDialog& window) {
    if (bad)
      Require(window.Focus() == window_ids::kExperienceField + *bad,
              "the focus goes to the first bad field");
  }));
  // After a refused Save the typed values are still pending, so this click raises the one question
  // counted below.
  script.push_back(user::Click(window_ids::kExitButton));
  session.backend.SetScript(std::move(script));
  editor::MainDlg(nullptr);

  const Bytes saved = fuzz::ReadFile(game.path);
  if (bad) {
    Require(OneRefusal(session.backend), "a bad value is refused once, with the error box");
    Require(saved == game.bytes, "a refused Save leaves the file as it was");
    Require(session.backend.drop_questions() == 1, "Exit asks once before the typed values go");
    return;
  }
  Require(session.backend.shown().empty(), "values within the limits are saved silently");
  // Starts from the whole old file, so a byte changed anywhere but at the offsets below is a
  // failure.
  Bytes expected = game.bytes;
  const std::uint32_t unit = game.game.SlotPos(1, 0);
  const auto byte = [](std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
  // Two bytes in base 100, not 256: 599 is stored as 99 here and 5 in the next byte.
  expected[unit + 39] = byte(values[0] % 100);
  expected[unit + 40] = byte(values[0] / 100);
  expected[unit + 31] = byte(values[1]);
  expected[unit + 35] = byte(values[2]);
  expected[unit + 36] = byte(values[3]);
  expected[unit + 37] = byte(values[4]);
  expected[unit + 41] = byte(values[5]);
  expected[unit + 27] = byte(values[6]);
  expected[unit + 29] = byte(values[7]);
  // Prestige belongs to the side and lies outside the unit's record, low byte first: 1000 becomes
  // E8 03.
  const std::uint32_t prestige = game.game.PrestigePos(1);
  expected[prestige] = byte(values[8]);
  expected[prestige + 1] = byte(values[8] >> 8);
  Require(saved == expected,
          "Save writes the values typed: " + fuzz::FirstDifference(saved, expected));
}

// ---- Options: OK ----------------------------------------------------------------

void CheckOptions(const std::array<std::string, 6>& texts, std::uint8_t toggles) {
  fuzz::ResetProgram();
  // Several of these are not numbers in normal form, so a refused OK that merely tidied up a
  // preset would be noticed.
  const std::array<const char*, 6> start{"7", "0015", "x", "", "255", "-3"};
  // Any value but 0 counts as a checked box, hence the 2 and the -1.
  const std::array<std::int16_t, 7> flags{1, 0, 2, 0, -1, 0, 1};
  for (std::size_t i = 0; i < start.size(); ++i) settings::MaxArr[i] = start[i];
  settings::MaxTrue = flags;
  settings::szEqpName = "c:\\dat\\panzequp.eqp";

  std::array<std::int32_t, 6> values{};
  std::optional<int> bad;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    values[i] = ExpectedNumber(texts[i], 7);
    if (!bad && !Range{0, i == 0 ? 599 : 255}.Holds(values[i])) bad = static_cast<int>(i);
  }

  fuzz::Session session;
  toolkit::headless::Script script;
  for (std::size_t i = 0; i < texts.size(); ++i)
    script.push_back(user::Type(102 + static_cast<int>(i), texts[i]));
  // Bit i of toggles clicks box 109 + i once, which inverts it.
  for (int i = 0; i < settings::kFlags; ++i)
    if (toggles >> i & 1) script.push_back(user::Click(109 + i));
  script.push_back(user::Click(toolkit::kIdOk));
  // Reached only when OK was refused.
  script.push_back(user::Inspect([&](HeadlessDialog& dialog) {
    Require(bad && dialog.Focus() == 102 + *bad,
            "a refused OK puts the focus on the first bad field");
  }));
  // Closes the dialog after a refusal, which makes Option return 0; an accepted OK has already
  // ended it with 1.
  script.push_back(user::Click(toolkit::kIdCancel));
  session.backend.SetScript(std::move(script));
  const int result = options::Option(nullptr);

  Require(settings::szEqpName == "c:\\dat\\panzequp.eqp", "the path stays without a Browse");
  if (bad) {
    Require(result == 0 && OneRefusal(session.backend),
            "a bad value is refused with the error box");
    // Fields before the bad one must stay as well: with "5" then "300" typed, the first preset is
    // still "7".
    for (std::size_t i = 0; i < start.size(); ++i)
      Require(settings::MaxArr[i] == start[i], "a refused OK stores no preset");
    Require(settings::MaxTrue == flags, "a refused OK stores no flag");
    return;
  }
  Require(result == 1 && session.backend.shown().empty(), "values in range are accepted silently");
  // Normal form has no leading zeros or trailing text: "0015" is stored as "15", and an empty
  // field as "0".
  for (std::size_t i = 0; i < texts.size(); ++i)
    Require(settings::MaxArr[i] == std::to_string(values[i]), "each preset is stored in normal form");
  // The != between the two conditions is an exclusive or. A flag of 2 is stored as 1 when its box
  // is left alone and as 0 when it is clicked.
  for (std::size_t i = 0; i < flags.size(); ++i)
    Require(settings::MaxTrue[i] == ((flags[i] != 0) != ((toggles >> i & 1) != 0) ? 1 : 0),
            "each flag is stored as its box shows it");
}

// ---- Statistics editor: SaveStats -------------------------------------------------

void CheckStats(const std::array<std::string, 15>& texts) {
  // Written once for all inputs: no step below clicks the editor's Save, so the stored values are
  // looked for in the image in memory.
  static const std::filesystem::path path = [] {
    const auto file = fuzz::ScratchDir() / "panzequp.eqp";
    fuzz::WriteFile(file, fixtures::EquipmentFile().Bytes());
    return file;
  }();
  static const Bytes file = fixtures::EquipmentFile().Bytes();

  // Fields 103 to 116 are read first, then the date 102 (texts[0]).
  constexpr std::array<std::size_t, 14> kOffsets{41, 36, 33, 37, 38, 31, 32,
                                                 21, 22, 23, 24, 25, 26, 27};
  std::array<std::int32_t, 14> stats{};
  std::optional<int> bad;
  for (std::size_t i = 0; i < stats.size(); ++i) {
    // The date takes texts[0], so statistic i is texts[i + 1], typed into field 103 + i and stored
    // at kOffsets[i].
    stats[i] = ExpectedNumber(texts[i + 1], 7);
    if (!bad && !Range{0, 255}.Holds(stats[i])) bad = 103 + static_cast<int>(i);
  }
  // Nine characters of the date count: "0000001/30" is cut to "0000001/3", whose year 3 is
  // refused.
  const std::string date = texts[0].substr(0, 9);
  const std::size_t slash = date.find('/');
  std::int32_t month = 0, year = 0;
  if (slash != std::string::npos) {
    month = ExpectedNumber(date.substr(0, slash), slash);
    // Reading stops at the first character that is no digit, so "1/30/5" passes as month 1, year
    // 30.
    year = ExpectedNumber(date.substr(slash + 1), date.size());
  }
  // The date is judged last: with a bad statistic as well, the focus goes to the statistic.
  if (!bad &&
      (slash == std::string::npos || !Range{1, 12}.Holds(month) || !Range{30, 45}.Holds(year)))
    bad = 102;

  fuzz::ResetProgram();
  Require(stats::LoadEQP(path.string()) == 1, "the catalogue loads");
  settings::szEqpName = path.string();
  fuzz::Session session;
  // Copied while the dialog is open, because Exit releases eqpImage and nothing would be left to
  // compare after View.
  Bytes image;
  toolkit::headless::Script script;
  for (std::size_t i = 0; i < texts.size(); ++i)
    script.push_back(user::Type(102 + static_cast<int>(i), texts[i]));
  script.push_back(user::Click(121));  // "Tank": stores the infantry type shown
  script.push_back(user::Inspect([&](HeadlessDialog& dialog) {
    image.assign(stats::eqpImage.Bytes().begin(), stats::eqpImage.Bytes().end());
    if (bad) Require(dialog.Focus() == *bad, "the focus goes to the first bad field");
  }));
  script.push_back(user::Click(2));
  session.backend.SetScript(std::move(script));
  stats::View(nullptr);

  if (bad) {
    Require(OneRefusal(session.backend), "a bad value is refused once, with the error box");
    Require(image == file, "a refused store changes nothing");
    return;
  }
  Require(session.backend.shown().empty(), "values in range are stored silently");
  Bytes expected = file;
  // Record 0 is the infantry type the editor opens on, the one stored when the class changes.
  const std::size_t record = fixtures::EquipmentFile::RecordPos(0);
  expected[record + 46] = static_cast<std::uint8_t>(month);
  expected[record + 47] = static_cast<std::uint8_t>(year);
  for (std::size_t i = 0; i < stats.size(); ++i)
    expected[record + kOffsets[i]] = static_cast<std::uint8_t>(stats[i]);
  Require(image == expected,
          "the store writes the values typed: " + fuzz::FirstDifference(image, expected));
}

}  // namespace

// Exhausted data yields empty texts, false and 0, so even an empty input runs all three checks:
// the unit is refused at X, whose minimum is 1, the options are accepted as zeros, and the
// statistics are refused for a date without a slash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  std::array<std::string, 9> unit;
  for (auto& text : unit) text = provider.ConsumeRandomLengthString(kMaxText);
  std::array<std::string, 6> presets;
  for (auto& text : presets) text = provider.ConsumeRandomLengthString(kMaxText);
  std::array<std::string, 15> stats;
  for (auto& text : stats) text = provider.ConsumeRandomLengthString(kMaxText);
  const bool relaxed = provider.ConsumeBool();
  const auto toggles = provider.ConsumeIntegral<std::uint8_t>();

  for (const std::string& text : unit) CheckReading(text);
  for (const std::string& text : presets) CheckReading(text);
  for (const std::string& text : stats) CheckReading(text);

  CheckStoreUnit(unit, relaxed);
  CheckOptions(presets, toggles);
  CheckStats(stats);
  return 0;
}
