// The detections on a network of the largest size: 100 stations, 200 years,
// noisy relative series with level steps and short shifts.
#include <benchmark/benchmark.h>

#include <random>

#include "core.h"

namespace homog {
namespace {

// Times predet, homogfo and seconde on one shared network of relative series. The first call of
// network() builds it, ahead of any timed loop, and the benchmarks read it through a const
// reference. predet is called station by station, the other two once for the whole network, so in
// each case an iteration covers all 100 stations.
constexpr int kStations = 100;
constexpr int kYears = 200;

// Two sections per station (the whole span, then its second half again),
// monthly noise of 0.5 with a level step every 40 years and a 12-month shift
// every 15 years; the annual columns from the months.
struct Network {
  ReferenceSections sections{kStations};
  SectionSeries relative_series{kStations, kYears, kElements};
  IntVector homog_start{dim(kStations)}, homog_end{dim(kStations)};

  Network() {
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    for (int s = 1; s <= kStations; ++s) {
      homog_start(s) = 1;
      homog_end(s) = kYears;
      sections.section_count(s) = 2;
      // The second section runs from year 100 to 200 and overlaps the first for its whole length.
      const int first[2] = {1, kYears / 2};
      for (int g = 1; g <= 2; ++g) {
        sections.section_first(s, g) = first[g - 1];
        sections.section_last(s, g) = kYears;
        sections.section_weight(s, g) = 3.0f;
      }
      // Room for both sections is reserved before the loops below write to them.
      relative_series.reserve(s, 2);
      for (int g = 1; g <= 2; ++g) {
        for (int y = first[g - 1]; y <= kYears; ++y) {
          float sum = 0.0f;
          for (int m = 1; m <= 12; ++m) {
            const int p = (y - 1) * 12 + m;
            // Integer division makes blocks of 480 months that alternate between 0 and 0.8. For
            // station 1 the level rises at month 473, since 473 + 7 = 480, and falls at 953; each
            // further station has its steps 7 months earlier.
            float v = noise(rng) + 0.8f * static_cast<float>((p + 7 * s) / 480 % 2);
            // For station 1 the first shift covers months 169 to 180, where the remainder runs
            // from 0 to 11. Steps and shifts depend on month and station only, so both sections
            // share them, while their noise is drawn separately.
            if ((p + 11 * s) % 180 < 12) v += 1.5f;
            relative_series(s, g, y, m) = v;
            sum += v;
          }
          relative_series(s, g, y, 13) = sum / 12.0f;
          // Drawn as noise of its own, not computed from the months.
          relative_series(s, g, y, 14) = noise(rng);
        }
      }
    }
  }
};

const Network& network() {
  static const Network net;
  return net;
}

void BM_predet(benchmark::State& state) {
  const Network& net = network();
  IntVector covered_start(dim(kStations)), covered_end(dim(kStations));
  IntTable years(dim(kStations), dim(0, kAnnualBreakSlots));
  RealTable size_1(dim(kStations), dim(kAnnualBreakSlots)), size_2(dim(kStations), dim(kAnnualBreakSlots));
  IntTable section(dim(kStations), dim(kAnnualBreakSlots));
  for (auto _ : state) {
    for (int s = 1; s <= kStations; ++s) {
      int n = 0;
      predet(kYears, s, covered_start, covered_end, n, years, net.sections, net.relative_series, size_1, &size_2,
             section, 9, 2.236068f, 2.0f, 1.05f, 17.0f);
      benchmark::DoNotOptimize(n);
    }
  }
}
BENCHMARK(BM_predet)->Unit(benchmark::kMillisecond);

void BM_homogfo(benchmark::State& state) {
  const Network& net = network();
  const SeasonalTables seasonal = build_seasonal_tables();
  IntVector count(dim(kStations));
  WorkingBreaks breaks(kStations);
  for (auto _ : state) {
    homogfo(kStations, count, net.homog_start, net.homog_end, breaks.break_position, net.sections, net.relative_series,
            breaks.break_size, breaks.break_section, seasonal.seasonal_profile, 24, 9, 2.236068f, 1.0f);
    benchmark::DoNotOptimize(count.data());
  }
}
BENCHMARK(BM_homogfo)->Unit(benchmark::kMillisecond);

void BM_seconde(benchmark::State& state) {
  const Network& net = network();
  const SeasonalTables seasonal = build_seasonal_tables();
  const Tuning tuning;
  WorkingBreaks breaks(kStations);
  for (int s = 1; s <= kStations; ++s) {
    breaks.break_count(s) = 4;
    for (int k = 1; k <= 4; ++k) {
      // Breaks in June of years 40, 80, 120 and 160; slot 5 closes the list at the last month of
      // year 200.
      breaks.break_year(s, k) = 40 * k;
      breaks.break_month(s, k) = 6;
    }
    breaks.break_year(s, 5) = kYears;
    breaks.break_month(s, 5) = 12;
  }
  ShortBreakList short_breaks(kStations);
  MonthFlags flags(dim(kStations), dim(kYears), dim(12));
  for (auto _ : state) {
    // seconde gets the flags as a modifiable table, so they are put back to 1 before each call;
    // this fill is part of the measured time.
    flags.fill(1);
    seconde(kStations, kYears, short_breaks, breaks, net.homog_start, net.homog_end, net.sections, net.relative_series,
            flags, &seasonal.seasonal_profile, tuning, 1);
    benchmark::DoNotOptimize(short_breaks.short_break_count.data());
  }
}
BENCHMARK(BM_seconde)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
