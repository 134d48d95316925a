// Reference sections and relative series of a generated network of 99
// stations over 200 years with staggered periods: the first pass for every
// station, the second pass, and the final pass against a leave-one-out table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core.h"

namespace homog {
namespace {

constexpr int kStations = 99;
constexpr int kYears = 200;

struct GeneratedNetwork {
  IntVector quality{dim(kStations)};
  IntVector period_start{dim(kStations)};
  IntVector period_end{dim(kStations)};
  IntVector homog_end{dim(kStations)};
  RealTable weights{dim(kStations), dim(kStations)};
  StationYearTable series{dim(kStations), dim(kYears), dim(kElements)};
  std::vector<LeaveOneOutSlice> leave_one_out;  // slice s at s - 1
  StationNames names{dim(kStations)};
  SeasonalTables seasonal = build_seasonal_tables();

  GeneratedNetwork() {
    for (int s = 1; s <= kStations; ++s) {
      period_start(s) = 1 + (s * 37) % 80;
      period_end(s) = kYears - (s * 53) % 70;
      homog_end(s) = period_end(s);
      quality(s) = s % 7 == 0 ? 4 : s % 11 == 0 ? 2 : 10;
      names(s) = make_station_name("Generated station");
    }
    // Correlation falling with the distance in station number, a little
    // irregular; below 0.4 no weight.
    for (int i = 1; i <= kStations; ++i)
      for (int j = 1; j <= kStations; ++j) {
        const float r = i == j ? 0.0f
                               : 0.95f - 0.02f * static_cast<float>(std::abs(i - j)) -
                                     0.01f * static_cast<float>((i + j) % 5);
        weights(i, j) = r >= 0.4f ? r * r : 0.0f;
      }
    for (int s = 1; s <= kStations; ++s)
      for (int y = 1; y <= kYears; ++y)
        for (int e = 1; e <= kElements; ++e)
          series(s, y, e) = 0.1f * static_cast<float>((s * 31 + y * 17 + e * 7) % 23) - 1.1f;
    // Member j corrected without candidate s: its series with a small shift per s.
    for (int s = 1; s <= kStations; ++s) {
      leave_one_out.emplace_back(dim(kStations), dim(kYears), dim(kElements));
      for (int j = 1; j <= kStations; ++j)
        for (int y = 1; y <= kYears; ++y)
          for (int e = 1; e <= kElements; ++e)
            leave_one_out.back()(j, y, e) = series(j, y, e) + 0.001f * static_cast<float>(s);
    }
  }
};

GeneratedNetwork& network() {
  static GeneratedNetwork net;
  return net;
}

// The tables of one measured stage: the section tables, the relative series of
// the first and second pass and those of the final pass.
struct Stage {
  ReferenceSections sections{kStations};
  SectionSeries relative_series{kStations, kYears, kElements};
  SectionSeries final_relative_series{kStations, kYears, kElements};
  IntVector quality = network().quality.clone();
};

void no_pass(Stage&) {}

void first_pass(Stage& stage) {
  GeneratedNetwork& net = network();
  RealVector w(dim(kStations));
  for (int s = 1; s <= kStations; ++s) {
    if (stage.quality(s) == 0) continue;
    for (int j = 1; j <= kStations; ++j) w(j) = net.weights(s, j);
    relati1(kStations, kYears, s, stage.quality, net.period_start, net.period_end, net.series, w, stage.sections,
            stage.relative_series, SectionSearch{});
  }
}

void second_pass(Stage& stage) {
  GeneratedNetwork& net = network();
  IntVector covered_start(dim(kStations)), covered_end(dim(kStations));
  relati2a(kStations, kYears, stage.quality, net.period_start, net.period_end, covered_start, covered_end,
           net.series, net.series, stage.sections, stage.relative_series, net.weights, SectionSearch{}, net.names,
           &net.seasonal);
}

void final_pass(Stage& stage) {
  GeneratedNetwork& net = network();
  for (int s = 1; s <= kStations; ++s)
    relati3(kStations, s, net.homog_end, net.series, net.leave_one_out[s - 1], net.weights, stage.sections,
            stage.final_relative_series);
}

// Runs `pass` after `prepare`, every time on the grades that `prepare` left.
void measure(benchmark::State& state, void (*prepare)(Stage&), void (*pass)(Stage&)) {
  Stage stage;
  prepare(stage);
  const IntVector quality = stage.quality.clone();
  for (auto _ : state) {
    stage.quality = quality.clone();
    pass(stage);
    benchmark::ClobberMemory();
  }
  int total = 0;
  int most = 0;
  for (int s = 1; s <= kStations; ++s) {
    total += stage.sections.section_count(s);
    most = std::max(most, stage.sections.section_count(s));
  }
  const double mib = 1024.0 * 1024.0;
  state.counters["sections"] = total;
  state.counters["most_sections"] = most;
  state.counters["relative_MiB"] = static_cast<double>(stage.relative_series.bytes()) / mib;
  state.counters["final_relative_MiB"] = static_cast<double>(stage.final_relative_series.bytes()) / mib;
}

void BM_Relati1AllStations(benchmark::State& state) { measure(state, no_pass, first_pass); }
void BM_Relati2a(benchmark::State& state) { measure(state, first_pass, second_pass); }
void BM_Relati3(benchmark::State& state) { measure(state, second_pass, final_pass); }
BENCHMARK(BM_Relati1AllStations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relati2a)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relati3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
