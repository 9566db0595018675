// The verdict of a benchmark's ratio against its goal, from the interval of
// the ratio rather than its median alone.
#include "bench/ratio_verdict.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bench::Judge;
using bench::RatioSpread;
using bench::Spread;
using bench::Verdict;

// One row of the table: an interval, the goal it is held against, and the verdict expected from
// `Judge`.
struct Case {
  Spread spread;
  double goal;
  // True makes the goal a ceiling, false a floor.
  bool at_most;
  Verdict verdict;
};

// The ratio alone never settles a row: 1.08 against at most 1.05 is a miss with low 1.06, but
// within noise with low 1.05, since touching the goal still counts as reaching it.
TEST(RatioVerdict, OnlyAWholeIntervalOnOneSideOfTheGoalDecides) {
  const Case kCases[] = {
      // at most 1.05
      {{1.00, 0.95, 1.04}, 1.05, true, Verdict::kMet},
      {{1.00, 0.95, 1.05}, 1.05, true, Verdict::kMet},  // the goal itself is within
      {{1.03, 0.98, 1.09}, 1.05, true, Verdict::kWithinNoise},
      {{1.08, 1.05, 1.12}, 1.05, true, Verdict::kWithinNoise},
      {{1.08, 1.06, 1.12}, 1.05, true, Verdict::kMissed},
      // at least 0.8
      {{1.90, 1.50, 3.00}, 0.80, false, Verdict::kMet},
      {{0.85, 0.70, 0.95}, 0.80, false, Verdict::kWithinNoise},
      {{0.70, 0.60, 0.79}, 0.80, false, Verdict::kMissed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.spread.low << "-" << c.spread.high
                                    << (c.at_most ? " <= " : " >= ") << c.goal);
    EXPECT_EQ(Judge(c.spread, c.goal, c.at_most), c.verdict);
  }
  EXPECT_STREQ(bench::Name(Verdict::kMet), "met");
  EXPECT_STREQ(bench::Name(Verdict::kWithinNoise), "within noise");
  EXPECT_STREQ(bench::Name(Verdict::kMissed), "MISSED");
}

TEST(RatioVerdict, TheIntervalHoldsTheRatioAndWidensWithTheSpreadOfTheRuns) {
  // Runs without any spread leave an interval of no width: 22 / 20 at both ends.
  const Spread steady = RatioSpread({22, 22, 22, 22, 22}, {20, 20, 20, 20, 20});
  EXPECT_DOUBLE_EQ(steady.ratio, 1.1);
  EXPECT_DOUBLE_EQ(steady.low, 1.1);
  EXPECT_DOUBLE_EQ(steady.high, 1.1);

  const std::vector<double> program{31, 26, 37, 28, 33, 27, 35, 29, 30, 36, 26, 32, 28, 34, 30};
  const std::vector<double> bare{29, 25, 33, 27, 31, 26, 30, 28, 25, 32, 27, 29, 26, 33, 28};
  const Spread noisy = RatioSpread(program, bare);
  // Medians, not means: the eighth of the 15 sorted times is 30 and 28, while the means would give
  // 30.8 / 28.6.
  EXPECT_DOUBLE_EQ(noisy.ratio, 30.0 / 28.0);
  EXPECT_LT(noisy.low, noisy.ratio);
  EXPECT_GT(noisy.high, noisy.ratio);
  // The ratio, about 1.07, is over the goal, yet low is not.
  EXPECT_EQ(Judge(noisy, 1.05, true), Verdict::kWithinNoise);
  // Compared exactly, so equal input must give an identical low end.
  EXPECT_EQ(RatioSpread(program, bare).low, noisy.low) << "the same runs, the same interval";

  std::vector<double> twice;
  for (double t : bare) twice.push_back(2 * t);
  // Even the extremes, 50 over 33, stay above 1.3.
  EXPECT_EQ(Judge(RatioSpread(twice, bare), 1.3, true), Verdict::kMissed);
  EXPECT_EQ(Judge(RatioSpread(bare, twice), 1.3, true), Verdict::kMet);
}

}  // namespace
