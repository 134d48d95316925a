// Input gap filling on a full-size network: 99 stations, 200 years of days, 5 %
// of the days missing at random, every neighbour above the correlation floor
// (the most neighbours an estimate can take).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "core.h"
#include "input_fill.h"
#include "network.h"

namespace homog {
namespace {

// Times the daily gap filling intptd and the monthly fillings intpt1, intpt2 and intpt3.
// DailyNetwork generates days with gaps; MonthlyNetwork runs intptd on them once and keeps the
// monthly table and a flag copy, which feed the three monthly benchmarks. Both networks are built
// on first use, before the loop of the benchmark that asks for them. Copies of flags and series
// that a run may change are cloned inside the loop, so cloning counts in the measured time.
constexpr int kStations = 99;
constexpr int kYears = 200;

struct DailyNetwork {
  IntVector period_start{dim(kMaxStations)};
  IntVector period_end{dim(kMaxStations)};
  IntTable neighbour_index{dim(kMaxStations), dim(kMaxStations)};
  RealTable neighbour_corr{dim(kMaxStations), dim(kMaxStations)};
  DailyTable daily_series{dim(kMaxStations), dim(kMaxYears), dim(12), dim(31)};
  MonthFlags month_flags{dim(kMaxStations), dim(kMaxYears), dim(12)};
  IntTable days_in_month{dim(kMaxYears), dim(12)};

  DailyNetwork() {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days in index years divisible by 4: y = 4 gives 29, y = 5 gives 28.
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m) days_in_month(y, m) = lengths[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.5f);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= days_in_month(y, m); ++d) {
          // The yearly wave is lowest in months 1 and 12, at about 2.3, and highest in 6 and 7, at
          // about 17.7. This value, with its noise, is drawn once per day and shared by all
          // stations, which makes them correlated; each adds its own offset and noise.
          const float regional = 10.0f - 8.0f * std::cos(6.2831853f * (m - 0.5f) / 12.0f) + 2.0f * noise(rng);
          for (int s = 1; s <= kStations; ++s)
            daily_series(s, y, m, d) = u(rng) < 0.05f ? -99.9f : regional + 0.1f * s + noise(rng);
        }
    for (int s = 1; s <= kStations; ++s) {
      period_start(s) = 1;
      period_end(s) = kYears;
      for (int y = 1; y <= kYears; ++y)
        for (int m = 1; m <= 12; ++m) {
          int missing = 0;
          // Each comparison counts as 0 or 1. The limit of -99 lies a little above the missing
          // code -99.9, so the test needs no exact float equality.
          for (int d = 1; d <= days_in_month(y, m); ++d) missing += daily_series(s, y, m, d) < -99.0f;
          // Seven missing days still give flag 1, eight give 9.
          month_flags(s, y, m) = missing <= 7 ? 1 : 9;
        }
      // Ranked by distance in station number: r from 0.95 down to 0.46.
      neighbour_index(s, 1) = s;
      // Slot 1 is the station itself with correlation 1; the real neighbours start at slot 2.
      neighbour_corr(s, 1) = 1.0f;
      int k = 2;
      // Walks outwards on both sides and skips numbers outside the network. Station 50 gets 49 and
      // 51 in slots 2 and 3, both with 0.945; station 1 has neighbours on one side only. In each
      // case the 98 others fill slots 2 to 99.
      for (int dist = 1; dist < kStations; ++dist)
        for (int j : {s - dist, s + dist})
          if (j >= 1 && j <= kStations) {
            neighbour_index(s, k) = j;
            neighbour_corr(s, k) = 0.95f - 0.005f * dist;
            ++k;
          }
    }
  }
};

// The reference is not const: whatever a benchmark writes through it stays for the later ones in
// the same process.
DailyNetwork& network() {
  static DailyNetwork net;
  return net;
}

void BM_intptd(benchmark::State& state) {
  DailyNetwork& net = network();
  DailyTable filled(dim(kMaxStations), dim(kMaxYears), dim(12), dim(31));
  StationYearTable monthly(dim(kMaxStations), dim(kMaxYears), dim(kElements));
  RealTable means(dim(kMaxStations), dim(12));
  for (auto _ : state) {
    intptd(kStations, kYears, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
           net.daily_series, filled, monthly, means, net.month_flags, net.days_in_month);
    benchmark::DoNotOptimize(filled.data());
  }
}
BENCHMARK(BM_intptd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The monthly tables of the same network, with 5 % of the months flagged
// missing besides the incomplete ones.
struct MonthlyNetwork {
  StationYearTable monthly{dim(kMaxStations), dim(kMaxYears), dim(kElements)};
  MonthFlags flags;
  // Only the monthly table and the flags outlive the constructor; the filled days and the means
  // are scratch space for intptd.
  MonthlyNetwork() {
    DailyNetwork& net = network();
    DailyTable filled(dim(kMaxStations), dim(kMaxYears), dim(12), dim(31));
    RealTable means(dim(kMaxStations), dim(12));
    intptd(kStations, kYears, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
           net.daily_series, filled, monthly, means, net.month_flags, net.days_in_month);
    // Cloned after intptd has been given the flags, and before the extra gaps are set, so those
    // gaps stay out of the daily network.
    flags = net.month_flags.clone();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // One draw hits a month with 5 % chance and a second picks flag 9 or 6 evenly. The monthly
    // value stays in the table, so the flag alone marks the gap.
    for (int s = 1; s <= kStations; ++s)
      for (int y = 1; y <= kYears; ++y)
        for (int m = 1; m <= 12; ++m)
          if (u(rng) < 0.05f) flags(s, y, m) = u(rng) < 0.5f ? 9 : 6;
  }
};

MonthlyNetwork& monthly_network() {
  static MonthlyNetwork net;
  return net;
}

void BM_intpt1(benchmark::State& state) {
  DailyNetwork& net = network();
  MonthlyNetwork& mon = monthly_network();
  const SeasonalTables seasonal = build_seasonal_tables();
  StationYearTable out(dim(kMaxStations), dim(kMaxYears), dim(kElements));
  for (auto _ : state) {
    // The routine gets the flags as a modifiable table; a fresh clone gives each iteration the
    // same gaps to fill.
    MonthFlags run_flags = mon.flags.clone();
    intpt1(kStations, kYears, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
           mon.monthly, out, run_flags, &seasonal);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_intpt1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The filling after correction on the same months, corrections zero.
void BM_intpt2(benchmark::State& state) {
  DailyNetwork& net = network();
  MonthlyNetwork& mon = monthly_network();
  const SeasonalTables seasonal = build_seasonal_tables();
  StationYearTable anova(dim(kMaxStations), dim(kMaxYears), dim(kElements));
  StationYearTable prehom(dim(kMaxStations), dim(kMaxYears), dim(kElements));
  RealTable level(dim(kMaxStations), dim(kMaxYears));
  RealTable amplitude(dim(kMaxStations), dim(kMaxYears));
  for (auto _ : state) {
    MonthFlags run_flags = mon.flags.clone();
    // Starts as a plain copy of the uncorrected months, which is what zero corrections would
    // leave.
    StationYearTable corrected = mon.monthly.clone();
    intpt2(kStations, kYears, net.period_start, net.period_end, mon.monthly, corrected, anova, prehom, run_flags,
           net.neighbour_index, net.neighbour_corr, level, &amplitude, &seasonal);
    benchmark::DoNotOptimize(prehom.data());
  }
}
BENCHMARK(BM_intpt2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_intpt3(benchmark::State& state) {
  DailyNetwork& net = network();
  MonthlyNetwork& mon = monthly_network();
  const SeasonalTables seasonal = build_seasonal_tables();
  StationYearTable anova(dim(kMaxStations), dim(kMaxYears), dim(kElements));
  Array<float, 3> level(dim(kMaxStations), dim(kMaxYears), dim(12));
  Array<float, 3> amplitude(dim(kMaxStations), dim(kMaxYears), dim(12));
  for (auto _ : state) {
    // The same monthly table is passed for two arguments, and the shared flags go in without a
    // clone, unlike in the other two monthly benchmarks.
    intpt3(kStations, kYears, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
           mon.monthly, anova, mon.monthly, mon.flags, level, &amplitude, &seasonal.seasonal_profile);
    benchmark::DoNotOptimize(anova.data());
  }
}
BENCHMARK(BM_intpt3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
