/*
 * Keeps the benchmark times that the library reports, then prints them as a table with a goal and
 * a verdict per row. Collector gathers first: ReportRuns fills a map keyed by benchmark name, and
 * Seconds, Runs and Counter read it back. PrintVerdicts then hands the filled Collector to
 * Verdicts, whose methods look up a name or a pair of names and print one row each. Missing
 * results and verdicts set flags that last across the rows, and the closing sentence and the
 * return value come from these flags, so they must be read after the last row.
 */
#include "bench/verdict.h"

#include <unistd.h>

#include <cstdio>

#include "bench/bench_files.h"
#include "bench/ratio_verdict.h"

namespace bench {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kGiB = kMiB * 1024.0;

// The goals.
constexpr double kSearchAtLeast = 0.8;    // of memmem's speed
constexpr double kFileAtMost = 1.3;       // times one read() or write()
// Added to the image's own size in Memory: with a 64 MiB image the limit is 80 MiB.
constexpr double kMemoryOverImage = 16;   // MiB of peak beyond the image
constexpr double kHistoryAtMost = 1;      // MiB for 10,000 steps
constexpr double kStepAtMost = 1e-3;      // seconds for an undo and a redo

void Heading(const char* title) { std::printf("\n%s\n", title); }

// The widths are minimums: a longer text is printed whole and pushes the rest of its row to the
// right.
void Row(const char* what, const std::string& muro, const std::string& reference,
         const std::string& ratio, const std::string& goal, const char* verdict) {
  std::printf("  %-37s %-16s %-22s %-19s %-9s %s\n", what, muro.c_str(), reference.c_str(),
              ratio.c_str(), goal.c_str(), verdict);
}

// The format must take exactly one double. Text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Right only for a benchmark that handles kLargeSize bytes per iteration: 64 MiB in 0.01 s is
// 0.0625 GiB / 0.01 s, or 6.25 GiB/s.
std::string Speed(double seconds) { return Format("%.2f GiB/s", kLargeSize / seconds / kGiB); }
std::string Millis(double seconds) { return Format("%.1f ms", seconds * 1e3); }
std::string Micros(double seconds) { return Format("%.1f us", seconds * 1e6); }
// The ratio with its interval, for example "1.05 (0.98-1.12)".
std::string WithSpread(const Spread& s, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%s (%.2f-%.2f)", s.ratio, unit, s.low, s.high);
  return text;
}

// One object serves the whole table, because its flags add up what the rows found. Rows with a
// goal pass their verdict through Record; rows without one print "reported" and can fail the run
// just by lacking a result.
class Verdicts {
 public:
  explicit Verdicts(const Collector& results) : results_(results) {}

  // The program's speed as a fraction of the reference's, at least `least`.
  void Faster(const char* what, const char* muro, const char* reference, const char* ref_name,
              double least) {
    const auto m = results_.Seconds(muro), r = results_.Seconds(reference);
    // Leaving here also keeps the empty lists that Runs gives for an absent or failed benchmark
    // away from RatioSpread.
    if (!m || !r) return Missing(what);
    const Spread spread = RatioSpread(results_.Runs(reference), results_.Runs(muro));
    // Speed is the inverse of time, so the reference's times went first into the ratio: 9 ms for
    // memmem against 10 ms here gives 0.90, which is above a goal of 0.80. The false tells Judge
    // that the goal is a lower bound.
    Row(what, Speed(*m), std::string(ref_name) + " " + Speed(*r), WithSpread(spread, ""),
        Format(">= %.2f", least), Record(Judge(spread, least, false)));
  }

  // The program's speed as a fraction of the reference's, without a goal.
  void Speeds(const char* what, const char* muro, const char* reference, const char* ref_name) {
    const auto m = results_.Seconds(muro), r = results_.Seconds(reference);
    if (!m || !r) return Missing(what);
    // A plain quotient of the two medians, again reference over program, so above 1 means faster
    // than the reference.
    Row(what, Speed(*m), std::string(ref_name) + " " + Speed(*r), Format("%.2f", *r / *m), "-",
        "reported");
  }

  // The program's time in multiples of the reference's, at most `most`.
  void Slower(const char* what, const char* muro, const char* reference, const char* ref_name,
              double most) {
    const auto m = results_.Seconds(muro), r = results_.Seconds(reference);
    if (!m || !r) return Missing(what);
    const Spread spread = RatioSpread(results_.Runs(muro), results_.Runs(reference));
    // Here the program's times come first, the other way round from Faster: 13 ms against 10 ms
    // gives 1.30x, and smaller is better, hence the true for Judge.
    Row(what, Millis(*m), std::string(ref_name) + " " + Millis(*r), WithSpread(spread, "x"),
        Format("<= %.2fx", most), Record(Judge(spread, most, true)));
  }

  // The program's time in multiples of the reference's, without a goal.
  void Times(const char* what, const char* muro, const char* reference, const char* ref_name) {
    const auto m = results_.Seconds(muro), r = results_.Seconds(reference);
    if (!m || !r) return Missing(what);
    Row(what, Millis(*m), std::string(ref_name) + " " + Millis(*r), Format("%.2fx", *m / *r), "-",
        "reported");
  }

  // A ratio reported without a goal.
  void Compare(const char* what, const char* muro, const char* reference, const char* ref_name) {
    const auto m = results_.Seconds(muro), r = results_.Seconds(reference);
    if (!m || !r) return Missing(what);
    Row(what, Micros(*m), std::string(ref_name) + " " + Micros(*r), Format("%.2fx", *m / *r),
        "-", "reported");
  }

  // A time reported without a reference.
  void Time(const char* what, const char* muro, const std::string& detail) {
    const auto m = results_.Seconds(muro);
    if (!m) return Missing(what);
    Row(what, Micros(*m), detail, "-", "-", "reported");
  }

  // A time without a reference, at most `most` seconds.
  void Within(const char* what, const char* muro, double most) {
    const auto m = results_.Seconds(muro);
    if (!m) return Missing(what);
    // The median over the goal, with the interval of its repetitions.
    const Spread spread = RatioSpread(results_.Runs(muro), {most});
    // The times were divided by the goal itself, so the bound is 1.0 whatever the goal is. With a
    // goal of 1e-3 s, a median of 0.0004 s shows as 0.40x beside "<= 1000 us".
    Row(what, Micros(*m), "-", WithSpread(spread, "x"), Format("<= %.0f us", most * 1e6),
        Record(Judge(spread, 1.0, true)));
  }

  // A counter of bytes, at most `most` MiB.
  void BytesAtMost(const char* what, const char* muro, const char* counter, const char* detail,
                   const char* detail_counter, double most) {
    const auto bytes = results_.Counter(muro, counter);
    const auto other = results_.Counter(muro, detail_counter);
    // The second counter is just shown and never judged, yet without it the row counts as not
    // measured.
    if (!bytes || !other) return Missing(what);
    // The detail is itself a printf format and must hold one conversion for a double, such as
    // "held %.2f MiB".
    Row(what, Format("%.2f MiB", *bytes / kMiB), Format(detail, *other / kMiB), "-",
        Format("<= %.0f MiB", most),
        // A count, the same every time: no interval.
        Record(*bytes <= most * kMiB ? Verdict::kMet : Verdict::kMissed));
  }

  void Memory(const PeakMemory& memory) {
    const char* what = "Peak memory of one Load, 64 MiB";
    if (!memory.ok) {
      Row(what, "-", memory.error, "-", "-", "NOT MEASURED");
      unmeasured_ = true;
      return;
    }
    // The goal is on the growth, not on the peak: from 5 MiB to 75 MiB is +70.0 MiB, which meets a
    // limit of 80 MiB and shows as 1.09x of a 64 MiB image.
    const double added = memory.after_mib - memory.before_mib;
    const double limit = kLargeSize / kMiB + kMemoryOverImage;
    // One fresh process, nearly the same every time: no interval.
    Row(what, Format("+%.1f MiB", added),
        Format("%.1f", memory.before_mib) + Format(" -> %.1f MiB", memory.after_mib),
        Format("%.2fx", added * kMiB / kLargeSize), Format("<= %.0f MiB", limit),
        Record(added <= limit ? Verdict::kMet : Verdict::kMissed));
  }

  // A result within the noise does not fail the run.
  bool failed() const { return missed_ || unmeasured_; }
  const char* Summary() const {
    // The order sets the precedence: a missed goal hides an unmeasured one, and both hide the
    // noise.
    if (missed_) return "A goal is missed (see above).";
    if (unmeasured_) return "A goal was not measured (see above).";
    if (noisy_) return "No goal is missed; some are within the noise of this machine.";
    return "Every goal is met.";
  }

 private:
  void Missing(const char* what) {
    Row(what, "-", "-", "-", "-", "NOT MEASURED");
    unmeasured_ = true;
  }
  // Called while the arguments of Row are built, so that printing a verdict also counts it. The
  // flags are only ever raised; a later goal that is met does not clear them.
  const char* Record(Verdict verdict) {
    missed_ = missed_ || verdict == Verdict::kMissed;
    noisy_ = noisy_ || verdict == Verdict::kWithinNoise;
    return Name(verdict);
  }

  // Held by reference, so the Collector must outlive this object.
  const Collector& results_;
  bool missed_ = false, unmeasured_ = false, noisy_ = false;
};

}  // namespace

// Colours only on a terminal, as the library's own reporter does.
Collector::Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

// The state is in results_ and not local, so it makes no difference whether the repetitions and
// their aggregates arrive in one call or in separate ones.
void Collector::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> shown;
  for (const Run& run : runs) {
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    // The function name lacks the suffixes for arguments and repetitions, so the repetitions and
    // their median meet in one entry. Variants that differ only in their arguments would also be
    // mixed there.
    Result& result = results_[run.run_name.function_name];
    // The library gives the time per iteration in the run's own unit, and the multiplier is the
    // number of such units in a second: 12 ms / 1000 = 0.012 s.
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (!aggregate) {
      // One failed repetition voids the whole benchmark: the three getters then answer as if it
      // had not run.
      result.failed = result.failed || run.error_occurred;
      result.runs.push_back(seconds);
      if (run.repetitions > 1) continue;  // its median is shown instead
    } else if (run.aggregate_name == "median") {
      result.median = true;
      result.seconds = seconds;
    } else {
      // Other aggregates, such as the mean and the deviation, are neither kept nor shown.
      continue;
    }
    // Reached by a single run, which stands in for the median; a median already stored is not
    // overwritten.
    if (!result.median) result.seconds = seconds;
    // Repetitions have left the loop before this, so the counters are those of the median or of
    // the only run.
    for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
    shown.push_back(run);
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

std::optional<double> Collector::Seconds(std::string_view name) const {
  const auto found = results_.find(name);
  if (found == results_.end() || found->second.failed) return std::nullopt;
  return found->second.seconds;
}

std::vector<double> Collector::Runs(std::string_view name) const {
  const auto found = results_.find(name);
  if (found == results_.end() || found->second.failed) return {};
  return found->second.runs;
}

std::optional<double> Collector::Counter(std::string_view name, std::string_view counter) const {
  const auto found = results_.find(name);
  if (found == results_.end() || found->second.failed) return std::nullopt;
  const auto value = found->second.counters.find(counter);
  if (value == found->second.counters.end()) return std::nullopt;
  return value->second;
}

// The names below must equal the collected function names exactly; one that matches nothing gives
// a "NOT MEASURED" row and a false result.
bool PrintVerdicts(const Collector& results, const PeakMemory& memory) {
  Verdicts v(results);
  Heading("Verdicts (median real time of the repetitions; the ratio's 95% bootstrap interval)");
  Row("", "Muro", "Reference", "Ratio (interval)", "Goal", "Verdict");

  v.Faster("1 MemSearch, 64 MiB, pattern", "BM_MemSearch/pattern", "BM_Memmem/pattern", "memmem",
           kSearchAtLeast);
  v.Faster("1 MemSearch, 64 MiB, random bytes", "BM_MemSearch/random", "BM_Memmem/random",
           "memmem", kSearchAtLeast);
  v.Speeds("1 MemSearch, 64 MiB, every byte \"A\"", "BM_MemSearch/dense", "BM_Memmem/dense",
           "memmem");
  v.Slower("2 Load, 64 MiB, warm cache", "BM_Load", "BM_ReadWhole", "read()", kFileAtMost);
  // A Save reads the file to compare, writes, flushes and reads back.
  v.Slower("3 Save, 64 MiB", "BM_Save", "BM_BareReadWriteFlushReadBack", "bare", kFileAtMost);
  v.Times("3 ... against one write()", "BM_Save", "BM_WriteOver", "write()");

  // Without these counters the row merely loses its detail; whether it was measured depends on the
  // time alone.
  const auto units = results.Counter("BM_TypicalCycle", "units");
  const auto bytes = results.Counter("BM_TypicalCycle", "bytes");
  v.Time("4 Typical cycle, per full cycle", "BM_TypicalCycle",
         units && bytes ? Format("%.0f units, ", *units) + Format("%.0f bytes", *bytes) : "");
  v.Compare("5 LoadEQP, full equipment file", "BM_LoadEQP", "BM_ReadEquipmentWhole", "read()");
  v.Compare("5 LoadAllEqp, full equipment file", "BM_LoadAllEqp", "BM_ReadEquipmentWhole",
            "read()");
  v.Time("6 Max all, full side", "BM_MaxAll",
         results.Counter("BM_MaxAll", "units")
             ? Format("%.0f units", *results.Counter("BM_MaxAll", "units"))
             : "");
  v.Slower("7 Save with its backup, 64 MiB", "BM_SaveWithBackup",
           "BM_BareCopyWriteFlushReadBack", "bare", kFileAtMost);
  v.Slower("7 Save without a backup, 64 MiB", "BM_SaveWithoutBackup",
           "BM_BareReadWriteFlushReadBack", "bare", kFileAtMost);
  v.Times("7 ... bare without the first read", "BM_SaveWithoutBackup",
          "BM_BareWriteFlushReadBack", "bare");
  v.Compare("7 muro-cli export, full equipment file", "BM_CliExportEquipment",
            "BM_ReadEquipmentWhole", "read()");
  v.Compare("7 muro-cli import, full equipment file", "BM_CliImportEquipment",
            "BM_ReadWriteEquipment", "r+w");
  v.Compare("7 muro-cli export, full saved game", "BM_CliExportFullGame", "BM_ReadFullGameWhole",
            "read()");
  v.Compare("7 muro-cli import, full saved game", "BM_CliImportFullGame", "BM_ReadWriteFullGame",
            "r+w");
  // "heap" is held against the goal, "footprint" fills the reference column.
  v.BytesAtMost("8 History, 10,000 steps, 64 MiB game", "BM_HistorySteps", "heap",
                "held %.2f MiB", "footprint", kHistoryAtMost);
  // The last and the first step share one limit, so the cost of a step is checked at both ends of
  // the history.
  v.Within("8 Undo and redo of the last step", "BM_HistoryUndoRedo", kStepAtMost);
  v.Within("8 Undo and redo of the first step", "BM_HistoryUndoRedoFirst", kStepAtMost);
  v.Time("8 Unsaved after 10,000 steps", "BM_HistoryUnsaved", "by the bytes");
  v.Time("8 Restore of 64 MiB as a step, undone", "BM_HistoryRestore", "one byte in 4096");
  v.Memory(memory);

  std::printf("\n%s\n", v.Summary());
  return !v.failed();
}

}  // namespace bench
