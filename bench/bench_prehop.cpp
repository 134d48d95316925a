// The precipitation pre-homogenisation on a full-size generated network: 99
// stations, 200 years of monthly files with a dry season, a few missing months,
// staggered starts and three factor steps in every third station (the
// snowy-season ones on November to March), prepared by prepap1 and the
// weights of tkulbp. prehop1 with the snowy season November to March (two
// seasons, argument 2) and without one (argument 1). Each run reports the
// peak resident memory of the process before and after the
// pre-homogenisation (run one benchmark per process for its own peak).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "dailyprec.h"
#include "netgen.h"
#include "tables.h"

namespace homog {
namespace {

constexpr int S = bench::kStations;
constexpr int Y = bench::kYears;

netgen::NetworkPlan bench_network() {
  netgen::NetworkPlan network = bench::full_size_plan(netgen::Element::precipitation);
  network.daily_files = false;
  network.missing_day_rate = 0.0;
  network.missing_month_rate = 0.01;
  network.dry_months = netgen::dry_season_months();
  netgen::plant_steps(network, 2);
  netgen::plant_steps(network, 1, netgen::snowy_season_months());
  return network;
}

// The inputs of prehop1 as the main program hands them over.
struct Network {
  Seasons seasons;
  Tuning tuning;
  RealVector significance_table;
  IntVector station_quality{dim(S)}, period_start{dim(S)}, period_end{dim(S)};
  StationYearTable filled_precipitation{dim(S), dim(Y), dim(12)};
  StationYearTable transformed_precipitation{dim(S), dim(Y), dim(12)};
  StationYearTable transformed_seasonal_precipitation{dim(S), dim(Y), dim(2)};
  MonthFlags month_flags{dim(S), dim(Y), dim(12)};
  RealTable reference_weights{dim(S), dim(S)};
  StationNames station_names{dim(S)};
  double setup_peak_mib = 0.0;

  explicit Network(int season_count)
      : seasons(season_count == 2 ? derive_seasons(11, 3) : derive_seasons(13, 14)),
        tuning(precipitation_tuning(seasons)) {
    static const bench::NetworkDir directory(bench_network());
    netgen::write_attab();
    read_significance_table(significance_table);
    prepap1(S, Y, "bench", station_quality, period_start, period_end, filled_precipitation,
            transformed_precipitation, transformed_seasonal_precipitation, month_flags, tuning, seasons,
            station_names, bench::kStartYear - 1);
    RealTable difference_corr(dim(S), dim(S));
    tkulbp(S, month_flags, period_start, period_end, transformed_precipitation, reference_weights,
           difference_corr);
    setup_peak_mib = bench::peak_rss_mib();
  }
};

void BM_prehop1(benchmark::State& state) {
  const int season_count = static_cast<int>(state.range(0));
  static Network two(2), one(1);
  const Network& net = season_count == 2 ? two : one;
  IntVector station_quality(dim(S)), homog_start(dim(S)), homog_end(dim(S));
  StationYearTable filled_precipitation, transformed_precipitation, transformed_seasonal_precipitation;
  RealTable reference_weights;
  float slice_sum = 0.0f;  // each slice handed over is read
  auto use_slice = [&](int j, const LeaveOneOutSlice& slice) { slice_sum += slice(j == 1 ? 2 : 1, Y, 13); };
  ReferenceSections sections(S);
  const int output_items[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
  int network_start = 0, network_end = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int s = 1; s <= S; ++s) station_quality(s) = net.station_quality(s);
    filled_precipitation = net.filled_precipitation.clone();
    transformed_precipitation = net.transformed_precipitation.clone();
    transformed_seasonal_precipitation = net.transformed_seasonal_precipitation.clone();
    reference_weights = net.reference_weights.clone();
    state.ResumeTiming();
    prehop1(S, Y, station_quality, net.period_start, net.period_end, homog_start, homog_end, network_start,
            network_end, filled_precipitation, transformed_precipitation, transformed_seasonal_precipitation,
            use_slice, net.month_flags, reference_weights, sections, net.tuning, net.seasons,
            net.significance_table, "bench", net.station_names, bench::kStartYear - 1, output_items);
    benchmark::DoNotOptimize(slice_sum);
  }
  int homogenised = 0;
  for (int s = 1; s <= S; ++s) homogenised += homog_end(s) != 0;
  state.counters["homogenised"] = homogenised;
  state.counters["network_years"] = network_end - network_start + 1;
  state.counters["peak_before_mib"] = net.setup_peak_mib;
  state.counters["peak_after_mib"] = bench::peak_rss_mib();
}
BENCHMARK(BM_prehop1)->Arg(2)->Arg(1)->ArgNames({"seasons"})->Unit(benchmark::kSecond);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
