/*
 * Compares two files and prints the differences, one per line or as a CSV table. Both files are
 * read whole, and the endings of their names decide how they are compared: as equipment, as saved
 * games, or just byte by byte when the kinds differ. Whichever way is taken fills one list of
 * changes, and that list drives both the output and the exit status. Trouble reports a failure on
 * err and returns 2, so that it can't be mistaken for a difference.
 */
#include "cli/diff.h"

#include <cstdint>
#include <vector>

#include "cli/csv.h"
#include "cli/inputs.h"
#include "common/printable.h"
#include "common/windows_1252.h"
#include "model/equipment/diff.h"
#include "model/savegame/diff.h"
#include "model/savegame/game.h"

namespace cli {
namespace {

// The table's row of a change: a value with its parts, anything else as
// its line in the field column.
std::vector<std::string> Row(const changes::Change& change) {
  // Names and values come as Windows-1252 while the table is UTF-8, so they are converted cell by
  // cell.
  const auto text = [](const std::string& s) { return common::Windows1252ToUtf8(s); };
  // Slot 0 is a real slot and is written as "0"; a negative one leaves the cell empty.
  const std::string slot = change.slot >= 0 ? std::to_string(change.slot) : "";
  switch (change.kind) {
    case changes::Kind::Value:
      return {change.where, slot, text(change.name), change.field, text(change.old_value),
              text(change.new_value)};
    case changes::Kind::Added:
    case changes::Kind::Removed:
      return {change.where, slot, text(change.name),
              change.kind == changes::Kind::Added ? "added" : "removed", "", ""};
    case changes::Kind::OtherBytes:
    case changes::Kind::Layout:
    case changes::Kind::Kinds: break;
  }
  // Changes without parts get the sentence of the text output, here in the fourth of the six
  // columns.
  return {"", "", "", changes::Line(change, changes::kUtf8), "", ""};
}

int Trouble(std::ostream& err, const std::string& text) {
  err << "muro-cli: " << common::Printable(text) << "\n";
  return kDiffTrouble;
}

}  // namespace

int Diff(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& old_path = options.operands[0];
  const std::string& new_path = options.operands[1];
  const BytesRead old_file = ReadBytes(old_path, UINT32_MAX);
  if (!old_file.failure.empty()) return Trouble(err, old_file.failure);
  const BytesRead new_file = ReadBytes(new_path, UINT32_MAX);
  if (!new_file.failure.empty()) return Trouble(err, new_file.failure);
  const std::vector<std::uint8_t>& before = old_file.bytes;
  const std::vector<std::uint8_t>& after = new_file.bytes;

  std::vector<changes::Change> list;
  const FileKind kind = KindOf(old_path);
  if (kind != KindOf(new_path)) {
    // Files of different kinds give a single change holding the count of differing bytes. With
    // equal bytes the list stays empty and the exit status is 0, whatever the names say.
    if (const std::uint64_t count = changes::DifferingBytes(before, after); count > 0) {
      changes::Change change;
      change.kind = changes::Kind::Kinds;
      change.count = count;
      list.push_back(change);
    }
  } else if (kind == FileKind::Equipment) {
    list = equipment::CompareEquipment(before, after);
  } else {
    const NamesRead names = LoadNames(options.equipment, "equipment is shown by number");
    if (!names.failure.empty()) return Trouble(err, names.failure);
    if (!names.warning.empty()) err << "muro-cli: " << common::Printable(names.warning) << "\n";
    savegame::NameOf name_of;
    if (names.names) {
      // The lambda refers to the catalogue inside names instead of copying it, so name_of must not
      // be used after this block. Without a catalogue name_of stays empty.
      name_of = [&catalogue = *names.names](std::uint16_t number) {
        return std::string(catalogue.NameOf(number));
      };
    }
    list = savegame::CompareGames(before, after, name_of);
  }

  if (options.csv) {
    std::string table;
    csv::AppendRow(table, std::vector<std::string>{"where", "slot", "name", "field", "old", "new"});
    for (const auto& change : list) csv::AppendRow(table, Row(change));
    out << table;
  } else {
    for (const auto& change : list) out << changes::Line(change, changes::kUtf8) << "\n";
  }
  // Output may still sit in the stream's buffer, so a full disk or closed pipe may show only after
  // the flush.
  out.flush();
  if (!out) return Trouble(err, "the changes could not be written to standard output.");
  return list.empty() ? kDiffSame : kDiffDiffer;
}

}  // namespace cli
