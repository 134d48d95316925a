// The short-term inhomogeneity search on a generated 99-station, 200-year
// network: relative series with noise, outliers and short stretches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "core.h"

namespace homog {
namespace {

// Generates random relative series and times the outlpl search on them, and hawksz and mestdup on
// single random vectors. The three network benchmarks share run_search, which picks a usual or a
// crowded network, gives each run its own flags and condenses the results into a digest with the
// clock paused. A station has one signal, and each of its sections is that signal plus noise of
// its own. Every draw comes from one seeded engine, so adding or moving a draw changes the data
// after it, and with them the digest.
struct GeneratedNetwork {
  static constexpr int kStations = 99;
  static constexpr int kYears = 200;
  IntVector quality{dim(kStations)}, period_start{dim(kStations)}, period_end{dim(kStations)};
  ReferenceSections sections{kStations};
  SectionSeries relative{kStations, kYears, kElements};
  MonthFlags flags{dim(kStations), dim(kYears), dim(12)};

  GeneratedNetwork(int outliers, int stretches, int max_sections) {
    std::mt19937 engine(20240601u);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); };
    // Indexed by month from 1 to 2400, slot 0 being spare. The buffer is shared by all stations:
    // each one overwrites the months of its own period, and its sections never reach beyond that
    // period.
    std::vector<float> signal(12 * kYears + 1);
    for (int s = 1; s <= kStations; ++s) {
      quality(s) = 10;
      // Every fourth station starts in years 1 to 40 and every fifth ends in 160 to 200, so the
      // shortest possible period is 121 years.
      period_start(s) = s % 4 == 0 ? uniform(1, 40) : 1;
      period_end(s) = s % 5 == 0 ? uniform(160, kYears) : kYears;
      // First month of the first year and last month of the last: start year 5 gives 49, end year
      // 160 gives 1920.
      const int ms = 12 * period_start(s) - 11, me = 12 * period_end(s);
      for (int l = ms; l <= me; ++l) signal[l] = 0.5f * gauss(engine);
      for (int i = 0; i < outliers; ++i) {
        const int l = uniform(ms, me);
        // Sizes are 1.5, 2.5 or 3.5 with either sign; outliers that hit the same month add up.
        signal[l] += (uniform(0, 1) ? 1.0f : -1.0f) * (1.5f + 1.0f * uniform(0, 2));
      }
      for (int i = 0; i < stretches; ++i) {  // short-term inhomogeneities
        // The length is drawn first because it limits the start, which keeps the stretch inside
        // the period.
        const int length = uniform(2, 24), start = uniform(ms, me - length);
        const float shift = (uniform(0, 1) ? 1.0f : -1.0f) * (0.6f + 0.2f * uniform(0, 5));
        for (int l = start; l < start + length; ++l) signal[l] += shift;
      }
      // The first section covers the period; later ones parts of it.
      const int count = 1 + s % max_sections;
      // With at most 6 sections, station 5 gets 6 and station 6 gets 1.
      sections.section_count(s) = count;
      relative.reserve(s, count);
      for (int g = 1; g <= count; ++g) {
        int first = period_start(s), last = period_end(s);
        if (g > 1) {
          first = uniform(period_start(s), period_end(s) - 10);
          // A later section lasts at least ten years. Its start is at least 10 years before the
          // period's end, so the range drawn from here is never empty.
          last = uniform(first + 9, period_end(s));
        }
        sections.section_first(s, g) = first;
        sections.section_last(s, g) = last;
        for (int y = first; y <= last; ++y)
          for (int m = 1; m <= 12; ++m) relative(s, g, y, m) = signal[12 * (y - 1) + m] + 0.2f * gauss(engine);
      }
    }
    flags.fill(2);
  }
};

// A network as a run meets it, and a crowded one with many more outliers,
// stretches and sections.
const GeneratedNetwork& network(bool crowded) {
  // Each network is a static of its own branch, so the crowded one is built only if a benchmark
  // asks for it.
  if (crowded) {
    static const GeneratedNetwork busy(60, 30, 20);
    return busy;
  }
  static const GeneratedNetwork usual(20, 8, 6);
  return usual;
}

void run_search(benchmark::State& state, bool seasonal_model, bool crowded = false) {
  const GeneratedNetwork& net = network(crowded);
  const SeasonalTables tables = build_seasonal_tables();
  Tuning tuning;
  ShortBreakList shorts(GeneratedNetwork::kStations);
  int edges = 0;
  std::uint32_t digest = 0;
  for (auto _ : state) {
    MonthFlags flags = net.flags.clone();
    outlpl(GeneratedNetwork::kStations, GeneratedNetwork::kYears, net.quality, net.period_start, net.period_end,
           net.sections, net.relative, flags, shorts, seasonal_model ? &tables : nullptr, tuning, 1);
    benchmark::DoNotOptimize(flags.data());
    // A digest of every flag and list entry, to compare builds and versions.
    state.PauseTiming();
    // Both results start afresh in each iteration, so the counters describe the last run and not a
    // sum.
    edges = 0;
    digest = 2166136261u;
    // Each step depends on the digest so far, so the order of the values matters too. Unsigned
    // overflow wraps, which is well defined.
    auto mix = [&](std::uint32_t v) { digest = (digest ^ v) * 16777619u; };
    for (std::size_t i = 0; i < flags.size(); ++i) mix(static_cast<std::uint32_t>(flags.data()[i]));
    for (int s = 1; s <= GeneratedNetwork::kStations; ++s) {
      edges += shorts.short_break_count(s);
      for (int i = 1; i <= shorts.short_break_count(s); ++i) {
        float size = shorts.short_break_size(s, i);
        std::uint32_t bits;
        // Copies the bit pattern, so a size that differs only in its last bit changes the digest.
        std::memcpy(&bits, &size, sizeof bits);
        mix(static_cast<std::uint32_t>(shorts.short_break_position(s, i)));
        mix(bits);
        mix(static_cast<std::uint32_t>(shorts.short_break_section(s, i)));
      }
    }
    state.ResumeTiming();
  }
  state.counters["edges"] = edges;
  // A counter is a double, which holds any 32-bit value exactly.
  state.counters["digest"] = digest;
}

void BM_OutlplNetwork(benchmark::State& state) { run_search(state, true); }
void BM_OutlplPlainNetwork(benchmark::State& state) { run_search(state, false); }
void BM_OutlplCrowdedNetwork(benchmark::State& state) { run_search(state, true, true); }
BENCHMARK(BM_OutlplNetwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlplPlainNetwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlplCrowdedNetwork)->Unit(benchmark::kMillisecond);

void BM_Hawksz(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 engine(7u);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = gauss(engine);
  const SeasonalTables tables = build_seasonal_tables();
  RealTable cost(dim(n), dim(n));
  for (auto _ : state) {
    hawksz(v.data(), n, 3, cost, 4, tables.seasonal_profile, 10);
    benchmark::DoNotOptimize(cost.data());
  }
}
BENCHMARK(BM_Hawksz)->Arg(60)->Arg(110)->Unit(benchmark::kMillisecond);

void BM_Mestdup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 engine(9u);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    // Only x has a step: for n = 50, elements 26 to 49 are raised by 1.
    x[i] = gauss(engine) + (i > n / 2 ? 1.0f : 0.0f);
    y[i] = gauss(engine);
  }
  // Room for n / 3 + 1 entries: 17 for n = 50 and 67 for n = 200.
  std::vector<int> ends(n / 3 + 1);
  std::vector<float> sx(n / 3 + 1), sy(n / 3 + 1);
  for (auto _ : state) {
    int k = 0;
    mestdup(x.data(), y.data(), n, k, ends.data(), sx.data(), sy.data(), 1.0f);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_Mestdup)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
