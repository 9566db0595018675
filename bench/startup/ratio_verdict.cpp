// Judges a start-up ratio against its goal: reads the rounds' times in
// milliseconds, the program's and the bare dialog's on each line, prints the
// medians, the ratio with its interval and the verdict, and exits with 1 only
// when the goal is missed.
//
// Usage: muro_ratio_verdict <what> <goal: the ratio at most>  < rounds
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "bench/ratio_verdict.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: muro_ratio_verdict <what> <goal>  < rounds\n");
    return 2;
  }
  const double goal = std::atof(argv[2]);
  std::vector<double> program, bare;
  double p = 0, b = 0;
  while (std::cin >> p >> b) {
    program.push_back(p);
    bare.push_back(b);
  }
  if (program.empty() || goal <= 0) {
    std::fprintf(stderr, "muro_ratio_verdict: %s: no rounds or no goal\n", argv[1]);
    return 2;
  }
  const bench::Spread spread = bench::RatioSpread(program, bare);
  const bench::Verdict verdict = bench::Judge(spread, goal, true);
  std::printf("%-38s %7.1f ms  bare %7.1f ms  ratio %.2f (%.2f-%.2f)  goal at most %.2f: %s\n",
              argv[1], bench::Median(program), bench::Median(bare), spread.ratio, spread.low,
              spread.high, goal, bench::Name(verdict));
  return verdict == bench::Verdict::kMissed ? 1 : 0;
}
