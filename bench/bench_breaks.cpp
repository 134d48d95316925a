// The break-list routines on networks of the largest sizes they meet: 200
// years, as many stations and breaks as the list capacities allow.
#include <benchmark/benchmark.h>

#include <random>

#include "core.h"

namespace homog {
namespace {

// Times three break-list routines, each iteration being one call for the whole network. noredun
// and noredin work on a WorkingBreaks list that is input and result at once, so fill_working_lists
// rebuilds it before each call with the clock paused. noreduy has separate result tables, so its
// inputs are built once ahead of the loop.
constexpr int kYears = 200;

// Breaks about every 20 months, jittered, on stations homogenised over the
// whole span; sizes spread so that the reduction has work to do.
void fill_working_lists(int stations, int per_station, IntVector& homog_start, IntVector& homog_end,
                        WorkingBreaks& breaks) {
  // Seeding on each call makes the rebuilt list identical in each iteration.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> jitter(0, 6);
  std::uniform_real_distribution<float> size(0.05f, 4.0f);
  homog_start.reset(dim(stations));
  homog_end.reset(dim(stations));
  breaks.reset(stations);
  for (int s = 1; s <= stations; ++s) {
    homog_start(s) = 1;
    homog_end(s) = kYears;
    breaks.break_count(s) = per_station;
    breaks.break_position(s, 0) = 0;
    for (int j = 1; j <= per_station; ++j) {
      // Break 1 falls in months 10 to 16 and break 2 in 30 to 36, so neighbours are 14 to 26
      // months apart and the list is ascending without a sort. Break 119 falls in 2370 to 2376,
      // still before the closing slot at 2400.
      breaks.break_position(s, j) = 20 * j - 10 + jitter(rng);
      breaks.break_size(s, j) = size(rng);
      breaks.break_priority(s, j) = j % 3;
      breaks.break_section(s, j) = 1;
    }
    breaks.break_position(s, per_station + 1) = kYears * 12;
  }
}

void BM_noredun(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  const int per_station = static_cast<int>(state.range(1));
  IntVector homog_start, homog_end;
  WorkingBreaks breaks;
  for (auto _ : state) {
    state.PauseTiming();
    fill_working_lists(stations, per_station, homog_start, homog_end, breaks);
    state.ResumeTiming();
    noredun(stations, homog_start, homog_end, 1, kYears, breaks, 2);
    benchmark::DoNotOptimize(breaks.break_count.data());
  }
}
// Pairs of stations and breaks per station: 1200 and 7140 breaks in total.
BENCHMARK(BM_noredun)->Args({30, 40})->Args({60, 119})->Unit(benchmark::kMillisecond);

void BM_noredin(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  IntVector homog_start, homog_end, detected;
  WorkingBreaks main_list;
  ShortBreakList shorts(stations);
  IntTable priority(dim(stations), dim(kBreakSlots));
  for (int s = 1; s <= stations; ++s) {
    shorts.short_break_count(s) = kShortBreaks;
    for (int j = 1; j <= kShortBreaks; ++j) {
      // Fills every short-break slot, two months apart from month 7 on.
      shorts.short_break_position(s, j) = 5 + 2 * j;
      shorts.short_break_size(s, j) = 1.0f;
      shorts.short_break_priority(s, j) = 2;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Sixty breaks reach no further than month 1196, so the second half of the span has none.
    fill_working_lists(stations, 60, homog_start, homog_end, main_list);
    // A separate copy taken after the refill, so it holds 60 for each station and does not follow
    // later changes to the main list.
    detected = main_list.break_count.clone();
    priority.fill(1);
    state.ResumeTiming();
    noredin(stations, kYears, homog_start, homog_end, shorts, detected, priority, main_list, 5);
    benchmark::DoNotOptimize(main_list.break_count.data());
  }
}
BENCHMARK(BM_noredin)->Arg(99)->Unit(benchmark::kMillisecond);

void BM_noreduy(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> size(0.0f, 2.0f);
  IntVector homog_start(dim(stations)), homog_end(dim(stations)), count(dim(stations));
  IntTable years(dim(stations), dim(0, kAnnualBreakSlots));
  RealTable sizes(dim(stations), dim(kAnnualBreakSlots));
  IntTable sections(dim(stations), dim(kAnnualBreakSlots));
  RealTable noise(dim(stations), dim(kMaxSections));
  noise.fill(0.3f);
  RealVector table(dim(200));
  table.fill(0.5f);
  for (int s = 1; s <= stations; ++s) {
    homog_start(s) = 1;
    homog_end(s) = kYears;
    count(s) = 66;
    years(s, 0) = 0;
    for (int e = 1; e <= 66; ++e) {
      // Years 3, 6, up to 198, which stay ascending and below the closing year 200 in slot 67.
      years(s, e) = 3 * e;
      sizes(s, e) = size(rng);
      // Cycles through sections 2, 3, 4, 5, 1, all with noise 0.3, while the sizes vary from 0 to
      // 2.
      sections(s, e) = 1 + e % 5;
    }
    years(s, 67) = kYears;
  }
  IntVector reduced_count(dim(stations));
  IntTable reduced_year(dim(stations), dim(0, kAnnualBreakSlots));
  for (auto _ : state) {
    noreduy(stations, homog_start, homog_end, 1, kYears, count, years, sizes, sections, noise, reduced_count,
            reduced_year, 1.65f, table);
    benchmark::DoNotOptimize(reduced_count.data());
  }
}
BENCHMARK(BM_noreduy)->Arg(99)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
