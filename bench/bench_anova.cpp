// Network ANOVAs on a generated network of 99 stations and 200 years: one
// annual ANOVA, all leave-one-out ANOVAs, one monthly anova1 + anova2, and one
// level-only monthly anovau.
// Each run reports the size of its system and the peak resident memory of the
// process (run one benchmark per process for its own peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench_support.h"
#include "core.h"
#include "dailytmin.h"
#include "monthly_model.h"

namespace homog {
namespace {

// Generates a synthetic station network with random break lists and times ANOVA calls on it. Each
// benchmark builds its inputs before the state loop and sets its counters after it, so the loop
// holds little besides the solver calls. The leave-one-out and monthly passes are two calls in a
// fixed order: the table handed to the first call for its result is handed on to the second. Fixed
// seeds give repeated runs of one build the same data.
constexpr int kStations = 99;
constexpr int kYears = 200;

using bench::peak_rss_mib;

// Break years (annual) or month indices (monthly) of one station: `count`
// distinct, sorted, at least `gap` apart and `gap` from the ends of 1..span.
std::vector<int> spread_breaks(std::mt19937& rng, int count, int span, int gap) {
  // Draws positions at random and keeps those that fit, so it returns only if the span has room
  // for `count` of them. With 30 breaks, span 200 and gap 3 there are 195 candidates and each
  // accepted break blocks at most 5, so a free one is always left.
  std::vector<int> out;
  while (static_cast<int>(out.size()) < count) {
    // Both bounds are inclusive: span 200 and gap 3 give 3 to 197.
    std::uniform_int_distribution<int> pick(gap, span - gap);
    const int p = pick(rng);
    bool ok = true;
    // A distance equal to the gap is accepted: with gap 3, a break at 50 rules out 52 but not 53.
    for (int q : out) ok = ok && std::abs(q - p) >= gap;
    if (ok) out.push_back(p);
  }
  // Positions are accepted in random order, while the callers copy element i to list slot i + 1
  // and so need them ascending.
  std::sort(out.begin(), out.end());
  return out;
}

struct Network {
  IntVector period_start{dim(kStations)}, period_end{dim(kStations)};
  IntVector homog_start{dim(kStations)}, homog_end{dim(kStations)};
  StationYearTable series{dim(kStations), dim(kYears), dim(14)};
  MonthFlags flags{dim(kStations), dim(kYears), dim(12)};
  // Member initialisers run before the constructor body, so the weights are ready when the body
  // forms the seasonal contrast.
  SeasonalTables seasonal = build_seasonal_tables();

  Network() {
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    for (int s = 1; s <= kStations; ++s) {
      period_start(s) = 1;
      period_end(s) = kYears;
      homog_start(s) = 1;
      homog_end(s) = kYears;
      for (int y = 1; y <= kYears; ++y) {
        float sum = 0.0f, contrast = 0.0f;
        for (int m = 1; m <= 12; ++m) {
          // The month counter runs on across years (year 1 month 12 is 24, year 2 month 1 is 25),
          // so the sine has no jump at New Year. It is the same for all stations; only the noise
          // differs.
          const float x = std::sin(0.1f * static_cast<float>(y * 12 + m)) + noise(rng);
          series(s, y, m) = x;
          flags(s, y, m) = 1;
          sum += x;
          contrast += seasonal.seasonality_weights(m) * x;
        }
        // Columns 13 and 14 are derived from the twelve months just drawn: their mean, and their
        // weighted sum divided by the weight sum.
        series(s, y, 13) = sum / 12.0f;
        series(s, y, 14) = contrast / seasonal.seasonality_weight_sum;
      }
    }
  }
};

struct AnnualLists {
  IntVector count{dim(kStations)};
  // Breaks go into columns from 1 on, so a station can hold at most 70.
  IntTable year{dim(kStations), dim(0, 70)};
  explicit AnnualLists(int breaks) {
    std::mt19937 rng(2);
    for (int s = 1; s <= kStations; ++s) {
      const std::vector<int> b = spread_breaks(rng, breaks, kYears, 3);
      count(s) = breaks;
      for (int i = 0; i < breaks; ++i) year(s, i + 1) = b[i];
    }
  }
};

void BM_AnnualAnova(benchmark::State& state) {
  Network net;
  AnnualLists lists(static_cast<int>(state.range(0)));
  RealTable correction(dim(kStations), dim(kYears));
  for (auto _ : state)
    anova1ev(kStations, kYears, 1, kYears, net.period_start, net.homog_start, net.homog_end, lists.count,
             lists.year, net.series, correction);
  // One unknown per year and one level per segment, where b breaks make b + 1 segments: 3 breaks
  // give 200 + 99 * 4 = 596.
  state.counters["unknowns"] = kYears + kStations * (state.range(0) + 1);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_AnnualAnova)->Arg(3)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

// The leave-one-out ANOVAs of the pre-homogenisation: anova1c then anova2c
// for every omitted station.
void BM_LeaveOneOutAnovas(benchmark::State& state) {
  Network net;
  AnnualLists level(static_cast<int>(state.range(0)));
  // Built from the same seed and break count as `level`, so both lists hold identical break years.
  AnnualLists amplitude(static_cast<int>(state.range(0)));
  LeaveOneOutSlice slice(dim(kStations), dim(kYears), dim(14));
  // One iteration covers all 99 omitted stations, so the reported time is that of the full round.
  for (auto _ : state)
    for (int j = 1; j <= kStations; ++j) {
      anova1c(kStations, kYears, j, 1, kYears, net.period_start, net.homog_start, net.homog_end, level.count,
              level.year, net.series, slice);
      // Must follow anova1c for the same j, because it takes the slice that call was given; the
      // next j reuses the slice.
      anova2c(kStations, kYears, j, 1, kYears, net.period_start, net.homog_start, net.homog_end,
              amplitude.count, amplitude.year, net.series, slice, net.seasonal.seasonal_profile);
      benchmark::DoNotOptimize(slice.data());
    }
  // The omitted station brings no levels: 3 breaks give 200 + 98 * 4 = 592.
  state.counters["unknowns"] = kYears + (kStations - 1) * (state.range(0) + 1);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_LeaveOneOutAnovas)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

// Working lists of state.range(0) breaks per station at months at least two
// years apart, each station with one section over all years.
struct MonthlyLists {
  WorkingBreaks breaks{kStations};
  ReferenceSections sections{kStations};
  SectionSeries relative{kStations, kYears, 14};

  explicit MonthlyLists(int per_station) {
    std::mt19937 rng(3);
    for (int s = 1; s <= kStations; ++s) {
      const std::vector<int> b = spread_breaks(rng, per_station, kYears * 12, 24);
      breaks.break_count(s) = per_station;
      // Slot 0 is the month just before the first one, and the slot after the last break is the
      // final month, so each segment lies between two neighbouring slots.
      breaks.break_year(s, 0) = 0;
      breaks.break_month(s, 0) = 12;
      for (int i = 1; i <= per_station; ++i) {
        // Turns a month index counted from 1 into year and month. Subtracting 1 first keeps
        // December in its own year: 24 gives year 2 month 12, 25 gives year 3 month 1.
        breaks.break_year(s, i) = (b[i - 1] - 1) / 12 + 1;
        breaks.break_month(s, i) = (b[i - 1] - 1) % 12 + 1;
        breaks.break_section(s, i) = 1;
      }
      breaks.break_year(s, per_station + 1) = kYears;
      breaks.break_month(s, per_station + 1) = 12;
      sections.section_count(s) = 1;
      sections.section_first(s, 1) = 1;
      sections.section_last(s, 1) = kYears;
      relative.reserve(s, 1);
    }
  }
  int unknowns(const Network& net) const {
    // The size is read from a model built for the same stations, years and breaks; callers do this
    // after the timed loop.
    const MonthlyModel model(kStations, kYears, 1, kYears, net.homog_start, net.homog_end, breaks,
                             MarkPolicy::temperature);
    return model.interval_count() + model.segment_count();
  }
};

// The outputs of a monthly correction pass.
struct MonthlyOutputs {
  StationYearTable level_corrected{dim(kStations), dim(kYears), dim(14)};
  StationYearTable homogenised{dim(kStations), dim(kYears), dim(14)};
  SectionSeries level_corrected_relative{kStations, kYears, 14}, homogenised_relative{kStations, kYears, 14};
  Array<float, 3> level_correction{dim(kStations), dim(kYears), dim(12)};
  Array<float, 3> amplitude_correction{dim(kStations), dim(kYears), dim(12)};
  RealTable level_jump{dim(kStations), dim(120)}, amplitude_jump{dim(kStations), dim(120)};
  RealTable break_sd{dim(kStations), dim(120)}, section_sd{dim(kStations), dim(80)};
  RealTable break_score{dim(kStations), dim(120)};
  IntTable break_keep{dim(kStations), dim(120)};
  RealVector table{dim(200)};
  MonthlyOutputs() {
    for (int i = 1; i <= 200; ++i) table(i) = 0.5f;
  }
};

// One monthly correction pass: anova1 then anova2, state.range(0) breaks per
// station.
void BM_MonthlyAnova(benchmark::State& state) {
  Network net;
  const MonthlyLists lists(static_cast<int>(state.range(0)));
  MonthlyOutputs out;
  for (auto _ : state) {
    anova1(kStations, kYears, 1, kYears, net.period_start, net.period_end, net.homog_start, net.homog_end,
           lists.breaks, net.series, out.level_corrected, lists.sections, lists.relative,
           out.level_corrected_relative, net.flags, out.level_correction, out.level_jump, out.break_sd,
           out.section_sd, 2);
    // Set anew in each iteration, so each pass starts from the same mode.
    int mode = 2;
    // Takes the level-corrected series, relative series, level jumps and break deviations that
    // were passed to anova1, so the two calls cannot be swapped.
    anova2(kStations, kYears, 1, kYears, net.period_start, net.homog_start, net.homog_end, lists.breaks,
           out.level_corrected, out.homogenised, lists.sections, out.level_corrected_relative,
           out.homogenised_relative, out.amplitude_correction, out.level_jump, out.amplitude_jump, out.break_keep,
           out.break_score, out.break_sd, mode, out.table, net.seasonal, 2.236068f);
  }
  state.counters["unknowns"] = lists.unknowns(net);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_MonthlyAnova)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// One level-only pass of the minimum temperature with its break test
// (anova_mode 3: the section noise recomputed, every break tested),
// state.range(0) breaks per station.
void BM_LevelOnlyAnova(benchmark::State& state) {
  Network net;
  const MonthlyLists lists(static_cast<int>(state.range(0)));
  MonthlyOutputs out;
  for (auto _ : state) {
    int mode = 3;
    anovau(kStations, kYears, 1, kYears, net.period_start, net.period_end, net.homog_start, net.homog_end,
           lists.breaks, net.series, out.homogenised, lists.sections, lists.relative, out.level_corrected_relative,
           net.flags, out.break_score, out.break_keep, out.level_correction, out.level_jump, out.section_sd,
           out.table, mode);
    benchmark::DoNotOptimize(mode);
  }
  state.counters["unknowns"] = lists.unknowns(net);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_LevelOnlyAnova)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace homog

// Defines main, which has to stand at global scope, outside the namespaces.
BENCHMARK_MAIN();
