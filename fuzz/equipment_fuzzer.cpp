// Any file as the equipment file: read as the catalogue (LoadEQP), its names
// and classes are those a second reading of the frame gives; opened in the
// statistics editor, every class is listed, every line's record shown and
// stored, and a confirmed Save writes the file back changed only where the
// user had to correct a date. Inputs of odd length are browsed as a file
// that opens for reading only: nothing is stored and nothing written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/equipment_file.h"
#include "dialogs/stats/stats_dialog.h"
#include "fuzz/fuzz_support.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"

namespace {

namespace user = toolkit::headless::user;
using fuzz::Bytes;
using fuzz::Require;
using toolkit::headless::HeadlessDialog;

constexpr int kTypes = 424;
constexpr std::size_t kFirstRecord = 52, kRecordSize = 50;
constexpr std::size_t kMonth = 46, kYear = 47, kTarget = 28;
constexpr int kSave = 1, kExit = 2, kList = 101, kDate = 102, kTargetField = 117;
constexpr int kFirstClass = 120, kLastClass = 137;

// The statistic fields 103 to 116 and their record offsets.
constexpr std::array<std::size_t, 14> kStatOffsets{41, 36, 33, 37, 38, 31, 32,
                                                   21, 22, 23, 24, 25, 26, 27};

std::size_t RecordPos(int index) { return kFirstRecord + kRecordSize * std::size_t(index); }

std::string TargetText(std::uint8_t code) {
  constexpr std::array<const char*, 4> kTexts{"Soft", "Hard", "Air", "Naval"};
  return code < kTexts.size() ? kTexts[code] : std::to_string(code);
}

// Fields 102 to 117 for the record a list line names: empty when the file
// does not hold that record whole.
std::vector<std::string> Expected(const Bytes& bytes, const fuzz::Catalogue& catalogue,
                                  const std::string& line) {
  const int index = catalogue.First(line);
  const std::size_t pos = index < 0 ? 0 : RecordPos(index);
  if (index < 0 || pos + kRecordSize > bytes.size()) return std::vector<std::string>(16);
  std::vector<std::string> texts{std::to_string(bytes[pos + kMonth]) + "/" +
                                 std::to_string(bytes[pos + kYear])};
  for (std::size_t offset : kStatOffsets) texts.push_back(std::to_string(bytes[pos + offset]));
  texts.push_back(TargetText(bytes[pos + kTarget]));
  return texts;
}

std::vector<std::string> Fields(const HeadlessDialog& dialog) {
  std::vector<std::string> texts;
  for (int id = kDate; id <= kTargetField; ++id) texts.push_back(dialog.Text(id));
  return texts;
}

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += "[" + text + "]";
  return joined;
}

void RequireShown(const HeadlessDialog& dialog, const std::vector<std::string>& expected,
                  std::string_view what) {
  const std::vector<std::string> shown = Fields(dialog);
  if (shown != expected)
    Require(false, std::string(what) + ": " + Join(shown) + " instead of " + Join(expected));
}

std::FILE* RefuseWriting(const char* path, const char* mode) {
  if (std::string_view(mode).find('+') != std::string_view::npos) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetProgram();
  const Bytes before(data, data + size);
  const auto path = fuzz::ScratchDir() / "panzequp.eqp";
  fuzz::WriteFile(path, before);
  const fuzz::Catalogue catalogue(before);
  const bool read_only = size % 2 == 1;

  Require(stats::LoadEQP(path.string()) == 1, "any file that opens gives a catalogue");
  for (std::size_t i = 0; i < kTypes; ++i) {
    Require(stats::eqpStr[i] == catalogue.names[i], "each name is read from its record");
    Require(stats::eqpClass[i] == catalogue.classes[i], "each class is its record's byte 20");
  }

  settings::szEqpName = path.string();
  if (read_only) stats::eqpOpen = RefuseWriting;
  fuzz::Session session;
  const auto& backend = session.backend;
  std::size_t seen = 0;
  // The file as it must be after a confirmed Save: every statistic is shown
  // as a byte, so only a stored date can be refused, and the user's
  // correction is what the store then writes.
  Bytes expected = before;
  auto correct = [&expected](HeadlessDialog& dialog) {
    Require(dialog.Focus() == kDate, "a refused record puts the focus on its date");
    Require(stats::statPos + kRecordSize <= expected.size(), "a refused record is in the file");
    dialog.SetText(kDate, "1/30");
    expected[stats::statPos + kMonth] = 1;
    expected[stats::statPos + kYear] = 30;
  };
  const auto proc = stats::VIEWDLGPROC;

  toolkit::headless::Script script{user::Inspect([&](HeadlessDialog& dialog) {
    Require(dialog.IsEnabled(kSave) == !read_only, "Save is disabled for a read-only file");
    Require(dialog.IsChecked(kFirstClass), "the editor opens on Infantry");
  })};
  for (int id = kFirstClass; id <= kLastClass; ++id) {
    const std::vector<std::string> lines = catalogue.Lines(id - kFirstClass);
    script.push_back(user::Click(id));
    script.push_back(fuzz::Retry(backend, seen, correct, fuzz::ClickAgain(proc, id), 2));
    script.push_back(user::Inspect([&, lines](HeadlessDialog& dialog) {
      Require(dialog.Lines(kList) == lines, "a class lists its types in catalogue order");
      Require(dialog.ListSelection(kList) == (lines.empty() ? -1 : 0), "line 0 is selected");
      const auto shown =
          lines.empty() ? std::vector<std::string>(16) : Expected(expected, catalogue, lines[0]);
      RequireShown(dialog, shown, "the first line's record is shown, or nothing without a line");
    }));
    // Every line once: the class lists show their first line, "All" each.
    if (id != kLastClass) continue;
    for (std::size_t line = 1; line < lines.size(); ++line) {
      script.push_back(user::Select(kList, int(line)));
      script.push_back(
          fuzz::Retry(backend, seen, correct, fuzz::SelectAgain(proc, kList, int(line)), 2));
      script.push_back(user::Inspect([&, name = lines[line]](HeadlessDialog& dialog) {
        const auto shown = Expected(expected, catalogue, name);
        RequireShown(dialog, shown, "each line's record is shown");
      }));
    }
  }
  script.push_back(user::Click(kSave));
  script.push_back(fuzz::Retry(backend, seen, correct, fuzz::ClickAgain(proc, kSave), 2));
  script.push_back(user::Click(kExit));
  session.backend.SetScript(std::move(script));
  stats::View(nullptr);
  Require(session.backend.steps_left() == 0, "the editor closed at Exit");
  Require(stats::eqpImage.Empty(), "Exit releases the image");

  const Bytes after = fuzz::ReadFile(path);
  if (read_only) {
    Require(backend.shown().empty(), "browsing a read-only file shows no message");
    Require(after == before, "a read-only file is left as it was");
    return 0;
  }
  Require(!backend.shown().empty() && backend.shown().back().caption == "Note",
          "Save asks before writing, and nothing is shown after");
  Require(after.size() == before.size(), "the saved file keeps its length");
  Require(after == expected,
          "only corrected dates change: " + fuzz::FirstDifference(after, expected));
  return 0;
}
