/*
 * Checks the command line and runs export, import, prestige or diff, returning the exit status.
 * Run tests the number of operands first, so the command functions index them without asking.
 * Import and prestige load the file into an image together with a record of what was read, change
 * the image in memory, and pass both to WriteBack. Their lock is taken before the load and held
 * until they return. Results go to out, errors and warnings to err, so that a redirected table
 * isn't mixed with messages.
 */
#include "cli/program.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/csv.h"
#include "cli/diff.h"
#include "cli/options.h"
#include "cli/tables.h"
#include "common/file.h"
#include "common/image.h"
#include "common/printable.h"
#include "model/equipment/statistics.h"
#include "model/savegame/game.h"
#include "model/savegame/limits.h"
#include "model/savegame/unit_edits.h"
#include "messages/read_failure.h"
#include "messages/save_failure.h"

#ifndef MURO_VERSION
// Stands in when the build defines no version, so that --version still prints something. It has to
// be a string literal or otherwise printable to a stream.
#define MURO_VERSION "unknown"
#endif

namespace cli {
namespace {

// Printed on err after a usage error, and on out ahead of kHelp for --help.
constexpr std::string_view kUsage =
    "Usage: muro-cli export FILE [--equipment PATH] [--bom] [--separator SEP]\n"
    "                            [--excel]\n"
    "       muro-cli import FILE CSV [--dry-run] [--equipment PATH]\n"
    "       muro-cli prestige FILE [allies|axis VALUE]\n"
    "       muro-cli diff OLD NEW [--equipment PATH] [--csv]\n"
    "       muro-cli --help | --version\n";

// Begins with an empty line because it follows kUsage directly.
constexpr std::string_view kHelp =
    "\n"
    "muro-cli reads and writes the data files of Allied General as CSV tables,\n"
    "for spreadsheets and scripts, with the limits of the Muro editor's dialogs.\n"
    "FILE is the equipment file when its name ends in .eqp (in any case), else\n"
    "a saved game.\n"
    "\n"
    "  export FILE        print FILE's table as CSV on standard output: one row\n"
    "                     per equipment type, or per unit of a saved game (the\n"
    "                     allies first, then the axis)\n"
    "  import FILE CSV    apply the CSV to FILE; only the columns present are\n"
    "                     applied, and nothing is written when a value is wrong\n"
    "  prestige FILE      print both sides' prestige; with allies or axis and a\n"
    "                     VALUE (0-65535), set that side's\n"
    "  diff OLD NEW       print what differs from OLD to NEW, one change a line\n"
    "                     (--csv: as a table); exit status 0 the same, 1 they\n"
    "                     differ, 2 an error\n"
    "\n"
    "  --equipment PATH   the equipment file that names a saved game's equipment\n"
    "                     (default: the one in Muro's settings)\n"
    "  --dry-run          check and count the changes of an import, write nothing\n"
    "  --bom              start the export with a UTF-8 byte-order mark\n"
    "  --separator SEP    put SEP between an export's fields: ',' (the default),\n"
    "                     ';' or tab\n"
    "  --excel            the same as --bom --separator ';'\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "An import reads ',', ';' or tabs between fields, UTF-8, UTF-16 with a\n"
    "byte-order mark, and Windows-1252 text.\n"
    "Before a file is written, a backup of it is kept in Muro's backups folder.\n"
    "Exit status: 0 done, 1 a file could not be read or written or the CSV has\n"
    "errors (each listed as CSV:LINE: COLUMN: PROBLEM), 2 a wrong command line.\n";

// For a wrong command line: the message, then the short usage, and exit status 2. Failure is for
// files and values that are wrong, and leaves the usage out.
int Usage(std::ostream& err, const std::string& text) {
  err << "muro-cli: " << common::Printable(text) << "\n" << kUsage;
  return kExitUsage;
}

// What export and import do without the equipment names.
constexpr std::string_view kNoNames = "the name columns stay empty";

// Every line to the terminal goes through common::Printable: names come
// from the command line, the settings and the files.
int Failure(std::ostream& err, const std::string& text) {
  err << "muro-cli: " << common::Printable(text) << "\n";
  return kExitFailure;
}

// ---- the files ------------------------------------------------------------

struct Loaded {
  common::Image image;
  std::uint32_t offset = 0;  // saved games
  backups::Known known;      // what was read, for the save that follows
  std::string failure;       // empty when read
};

// A saved game read whole; for editing it must open for writing too, as
// the editor's Load asks.
Loaded LoadGame(const std::string& path, bool for_editing) {
  Loaded loaded;
  if (for_editing) {
    // The time is taken before the bytes. If another program writes between the two steps, the
    // record holds the older time, not one that is newer than the bytes it describes.
    const auto modified = backups::ModifiedTime(path);
    savegame::ReadResult read = savegame::ReadGame(path);
    if (read.failure) {
      loaded.failure = common::IsNotRegularFile(path.c_str())
                           ? common::NotRegularText(path)
                           : messages::GameReadFailureText(*read.failure, path);
      return loaded;
    }
    loaded.image.Assign(std::move(read.image));
    loaded.offset = read.offset;
    // The record is made from the image as loaded, before a command edits it, since WriteBack
    // compares the file on disk with it. If the time could not be had, the default of Known takes
    // its place.
    loaded.known =
        backups::KnownOf(loaded.image.Bytes(), modified.value_or(backups::Known{}.modified));
    return loaded;
  }
  // Reading only needs no write access, and known keeps its defaults because no save follows.
  BytesRead bytes = ReadBytes(path, UINT32_MAX);
  if (!bytes.failure.empty()) {
    loaded.failure = std::move(bytes.failure);
    return loaded;
  }
  // The offset tells where the game's data lies in these bytes, and the layout must fit from there
  // on. Both are settled before the image is filled, because later reads such as GetPrestige use
  // the offset without another check.
  const std::uint32_t offset = savegame::FindOffset(bytes.bytes);
  if (!savegame::LayoutFits(bytes.bytes, offset)) {
    loaded.failure = path + " is too short to be a saved game.";
    return loaded;
  }
  loaded.image.Assign(std::move(bytes.bytes));
  loaded.offset = offset;
  return loaded;
}

// Unlike LoadGame it opens the file the same way for reading and editing; a file that could be
// read but not opened for writing is refused only when for_editing is set. The offset stays 0, as
// equipment has none.
Loaded LoadEquipment(const std::string& path, bool for_editing) {
  Loaded loaded;
  const auto modified = backups::ModifiedTime(path);
  equipment::FileRead read = equipment::ReadEquipmentFile(path.c_str(), common::OpenFile);
  if (read.failure) {
    loaded.failure = *read.failure == equipment::FileFailure::TooLarge
                         ? path + " is too large to be an equipment file."
                     : common::IsNotRegularFile(path.c_str()) ? common::NotRegularText(path)
                                                              : path + " cannot be read.";
  } else if (for_editing && read.read_only) {
    loaded.failure = path + " cannot be opened for editing.";
  } else {
    loaded.image.Assign(std::move(read.image));
    loaded.known =
        backups::KnownOf(loaded.image.Bytes(), modified.value_or(backups::Known{}.modified));
  }
  return loaded;
}

// Picks the singular for exactly 1: "1 unit", but "0 units" and "2 units".
std::string Counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// ---- the commands ---------------------------------------------------------

int Export(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  // The separator is optional in Options so that Run can tell whether one was given; the comma is
  // filled in only here.
  const csv::Dialect dialect{options.separator.value_or(','), options.bom};
  if (KindOf(path) == FileKind::Equipment) {
    const Loaded loaded = LoadEquipment(path, false);
    if (!loaded.failure.empty()) return Failure(err, loaded.failure);
    out << ExportEquipment(loaded.image.Bytes(), dialect);
  } else {
    // Names come before the game, so an unreadable file given with --equipment ends the export
    // before anything is written to out. A warning lets it go on with empty name columns.
    const NamesRead names = LoadNames(options.equipment, kNoNames);
    if (!names.failure.empty()) return Failure(err, names.failure);
    if (!names.warning.empty()) err << "muro-cli: " << common::Printable(names.warning) << "\n";
    const Loaded loaded = LoadGame(path, false);
    if (!loaded.failure.empty()) return Failure(err, loaded.failure);
    // Said only once the game has loaded, so that a failed export reports just its failure.
    if (names.no_file)
      err << "muro-cli: names are empty: no equipment file; give --equipment FILE\n";
    out << ExportUnits(loaded.image.Bytes(), loaded.offset,
                       names.names ? &*names.names : nullptr, dialect);
  }
  // Without the flush, a write error could surface after the status had already been returned as
  // 0.
  out.flush();
  if (!out) return Failure(err, "the table could not be written to standard output.");
  return kExitOk;
}

int Import(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  const std::string& csv_path = options.operands[1];
  const FileKind kind = KindOf(path);
  std::optional<Names> names;
  if (kind == FileKind::SavedGame) {
    NamesRead read = LoadNames(options.equipment, kNoNames);
    if (!read.failure.empty()) return Failure(err, read.failure);
    if (!read.warning.empty()) err << "muro-cli: " << common::Printable(read.warning) << "\n";
    names = std::move(read.names);
  }
  // One writer at a time: held from the read to the read-back.
  const common::FileLock lock = options.dry_run ? common::FileLock() : common::FileLock(path.c_str());
  // A dry run loads without asking for write access, so it also works on a file that is read-only.
  // It takes no lock either.
  Loaded loaded = kind == FileKind::Equipment ? LoadEquipment(path, !options.dry_run)
                                              : LoadGame(path, !options.dry_run);
  if (!loaded.failure.empty()) return Failure(err, loaded.failure);
  // A table far larger than any file's is not one of ours.
  constexpr std::uint64_t kMaxCsv = 64u << 20;
  const BytesRead csv = ReadBytes(csv_path, kMaxCsv);
  if (!csv.failure.empty()) return Failure(err, csv.failure);

  // The import edits the image in place, so a copy of the old bytes is kept to tell afterwards
  // whether anything really changed.
  const std::vector<std::uint8_t> before(loaded.image.Bytes().begin(), loaded.image.Bytes().end());
  // A view into csv.bytes, not a copy: csv must outlive text, which is used again below for the
  // encoding.
  const std::string_view text(reinterpret_cast<const char*>(csv.bytes.data()), csv.bytes.size());
  const ImportResult result =
      kind == FileKind::Equipment
          ? ImportEquipment(loaded.image, text)
          : ImportUnits(loaded.image, loaded.offset, text, names ? &*names : nullptr);
  // The import may have touched the image by now, but that is only memory. Returning here leaves
  // the file as it was, even if just one of many rows is wrong.
  if (!result.ok()) {
    for (const Problem& problem : result.problems) {
      if (problem.line == 0)
        err << common::Printable(path + ": " + problem.text) << "\n";
      else
        err << common::Printable(csv_path + ":" + std::to_string(problem.line) + ": " + problem.text)
            << "\n";
    }
    return kExitFailure;
  }
  // Said on success only: on errors the names in them show it.
  const std::string read_as = csv::EncodingOf(text) == csv::Encoding::Windows1252
                                  ? " (read as Windows-1252)"
                                  : "";
  // Decided by the bytes, not by result.changed: when the image ends up the same, the file is not
  // written and no backup is made.
  if (std::ranges::equal(loaded.image.Bytes(), before)) {
    out << "no change" << read_as << "\n";
    return kExitOk;
  }
  const std::string count = kind == FileKind::Equipment
                                ? Counted(result.changed, "type", "types")
                                : Counted(result.changed, "unit", "units");
  // Comes after the full import into memory, so a dry run finds the same problems in the CSV and
  // gives the same count as a real one.
  if (options.dry_run) {
    out << common::Printable(path) << ": " << count << " would change (dry run, nothing written)" << read_as
        << "\n";
    return kExitOk;
  }
  // known is moved away here, so loaded must not be used for a second save.
  const WriteOutcome written = WriteBack(path, loaded.image.Bytes(), std::move(loaded.known));
  if (!written.ok) return Failure(err, written.failure);
  out << common::Printable(path) << ": " << count << " changed" << read_as << common::Printable(written.note)
      << "\n";
  return kExitOk;
}

int Prestige(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = options.operands[0];
  if (KindOf(path) == FileKind::Equipment)
    return Usage(err, "prestige is kept in saved games, not in " + path);
  // Run lets through one operand or three, so anything but three means show both sides.
  const bool set = options.operands.size() == 3;
  int side = 1;
  if (set) {
    const std::string& which = options.operands[1];
    if (which != kSide1Name && which != kSide0Name)
      return Usage(err, "the side is allies or axis, not '" + which + "'");
    // Side 1 is the one named by kSide1Name, side 0 the one named by kSide0Name. The same numbers
    // go to GetPrestige and SetPrestige.
    side = which == kSide1Name ? 1 : 0;
  }
  // Showing the values takes no lock; setting one holds it from the read until the write is done.
  const common::FileLock lock = set ? common::FileLock(path.c_str()) : common::FileLock();
  Loaded loaded = LoadGame(path, set);
  if (!loaded.failure.empty()) return Failure(err, loaded.failure);
  const auto word = [&](int s) {
    return savegame::GetPrestige(loaded.image.Bytes(), loaded.offset, s);
  };
  if (!set) {
    out << kSide1Name << ": " << word(1) << "\n" << kSide0Name << ": " << word(0) << "\n";
    return kExitOk;
  }
  const std::string& text = options.operands[2];
  const savegame::Limit limit = savegame::kInitialLimits[savegame::kPrestige];
  // At most nine digits keeps the number at 999999999 or below, so stoul can't throw and the value
  // fits in 32 bits. "-5", which the parser passes on as an operand, fails here because of its
  // sign.
  const bool digits = !text.empty() && text.size() <= 9 &&
                      std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return Failure(err, "prestige: '" + text + "' is not a number");
  const auto value = static_cast<std::uint32_t>(std::stoul(text));
  // The range is checked on the 32-bit value, before it is narrowed to 16 bits for SetPrestige.
  // Checked afterwards, 65536 would already have become 0 and look valid.
  if (!limit.Admits(value))
    return Failure(err, "prestige: " + text + " is out of range " + std::to_string(limit.min) +
                            "-" + std::to_string(limit.max));
  const std::uint16_t old = word(side);
  // Setting the value that is already there leaves the file alone and makes no backup.
  if (old == value) {
    out << "no change\n";
    return kExitOk;
  }
  savegame::SetPrestige(loaded.image, loaded.offset, side, static_cast<std::uint16_t>(value));
  const WriteOutcome written = WriteBack(path, loaded.image.Bytes(), std::move(loaded.known));
  if (!written.ok) return Failure(err, written.failure);
  out << common::Printable(path) << ": " << (side == 1 ? kSide1Name : kSide0Name) << " prestige "
      << old << " -> " << value << common::Printable(written.note) << "\n";
  return kExitOk;
}

}  // namespace

// The shared last step of import and prestige. known must describe the file as it was read, before
// the edits. The caller should hold the file's lock, which keeps out other writers that take it;
// the check against the disk is for those that don't.
WriteOutcome WriteBack(const std::string& path, std::span<const std::uint8_t> image,
                       backups::Known known) {
  WriteOutcome outcome;
  // A writer that takes no lock (the game) may have written since the read.
  const backups::DiskState state = backups::Check(path, known);
  // Stopping here keeps the other program's changes, which the image in memory doesn't contain and
  // would overwrite.
  if (state == backups::DiskState::Changed) {
    outcome.failure = path + " changed on disk while muro-cli worked on it; nothing was written.";
    return outcome;
  }
  // What the file held is kept first: its content is not ours.
  const backups::SaveResult saved = backups::Save(path, image, std::move(known),
                                                  messages::BackupRoot(), backups::BackupRule::WhenNotOurs, state);
  // Either ok is set or failure has a text, never both. The note is added only on success, and
  // only when a backup path came back for a file that was actually changed; it starts with "; "
  // because the callers append it to their own line.
  outcome.ok = saved.ok();
  if (!outcome.ok)
    outcome.failure = messages::SaveFailureText(path, saved, path + " cannot be opened for saving.");
  else if (!saved.backup_path.empty() && !saved.unchanged)
    outcome.note = "; backup: " + saved.backup_path;
  return outcome;
}

// The order of the checks decides which message appears. Parse errors come first, so "--help
// --bogus" reports the unknown option; after that --help and --version win over whatever else was
// given.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseOptions(args);
  if (const auto* usage = std::get_if<UsageError>(&parsed)) return Usage(err, usage->text);
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    out << kUsage << kHelp;
    return kExitOk;
  }
  if (options.version) {
    out << "muro-cli " << MURO_VERSION << "\n";
    return kExitOk;
  }
  if (options.command.empty()) return Usage(err, "no command given");
  const std::size_t n = options.operands.size();
  // Options are matched to the command before the command's name is checked, so "foo --dry-run" is
  // told about --dry-run, not about foo.
  if (options.command != "import" && options.dry_run)
    return Usage(err, "--dry-run is for import only");
  if (options.command != "export" && (options.bom || options.separator))
    return Usage(err, "--bom, --separator and --excel are for export only");
  if (options.command != "diff" && options.csv) return Usage(err, "--csv is for diff only");
  const auto equipment_file = [&](std::size_t i) {
    // The index is tested first, so asking about an operand that wasn't given yields false, and
    // the complaint about the number of operands still follows below.
    return i < n && KindOf(options.operands[i]) == FileKind::Equipment;
  };
  if (options.command == "diff") {
    if (n != 2) return Usage(err, "diff takes an OLD and a NEW file");
    // Refused only when both files are equipment, since comparing two saved games needs the names.
    if (options.equipment && equipment_file(0) && equipment_file(1))
      return Usage(err, "--equipment is for saved games");
    return Diff(options, out, err);
  }
  if (options.equipment && (options.command == "prestige" || equipment_file(0)))
    return Usage(err, "--equipment is for the export and import of saved games");
  if (options.command == "export") {
    if (n != 1) return Usage(err, "export takes one FILE");
    return Export(options, out, err);
  }
  if (options.command == "import") {
    if (n != 2) return Usage(err, "import takes a FILE and a CSV");
    return Import(options, out, err);
  }
  if (options.command == "prestige") {
    // Two operands are refused: "prestige FILE allies" names a side but no value to set.
    if (n != 1 && n != 3) return Usage(err, "prestige takes a FILE, or a FILE, a side and a VALUE");
    return Prestige(options, out, err);
  }
  return Usage(err, "unknown command '" + options.command + "'");
}

}  // namespace cli
