// How a ratio with a goal is judged when the runs it comes from vary: the
// ratio of the two medians with a bootstrap interval around it, and a verdict
// that calls a goal met or missed only when the whole interval says so.
// Shared by the benchmark program, the start-up benchmark and their test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

struct Spread {
  double ratio = 0;  // median of the first runs over median of the second
  double low = 0;    // the interval that holds 95% of the bootstrapped ratios
  double high = 0;
};

enum class Verdict { kMet, kWithinNoise, kMissed };

// The goal is met when the whole interval is on its side, missed when the
// whole interval is beyond it, and neither otherwise.
inline Verdict Judge(const Spread& spread, double goal, bool at_most) {
  const double near = at_most ? spread.high : spread.low;
  const double far = at_most ? spread.low : spread.high;
  const auto within = [&](double v) { return at_most ? v <= goal : v >= goal; };
  if (within(near)) return Verdict::kMet;
  if (!within(far)) return Verdict::kMissed;
  return Verdict::kWithinNoise;
}

inline const char* Name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMet:
      return "met";
    case Verdict::kWithinNoise:
      return "within noise";
    case Verdict::kMissed:
      break;
  }
  return "MISSED";
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                   values.end());
  const double upper = values[half];
  if (values.size() % 2 != 0) return upper;
  return (*std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half)) +
          upper) /
         2;
}

// The ratio of the medians of `a` and `b`, each resampled on its own: the
// runs need not pair up. Seeded, so that the same runs give the same interval.
inline Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b) {
  Spread spread;
  if (a.empty() || b.empty()) return spread;
  spread.ratio = Median(a) / Median(b);
  constexpr int kResamples = 2000;
  std::mt19937_64 random(20260101);
  std::vector<double> ratios, sa(a.size()), sb(b.size());
  ratios.reserve(kResamples);
  for (int i = 0; i < kResamples; ++i) {
    std::uniform_int_distribution<std::size_t> pick_a(0, a.size() - 1), pick_b(0, b.size() - 1);
    for (double& v : sa) v = a[pick_a(random)];
    for (double& v : sb) v = b[pick_b(random)];
    ratios.push_back(Median(sa) / Median(sb));
  }
  std::sort(ratios.begin(), ratios.end());
  spread.low = ratios[kResamples * 25 / 1000];
  spread.high = ratios[kResamples * 975 / 1000 - 1];
  return spread;
}

}  // namespace bench
