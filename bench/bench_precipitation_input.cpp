// The input stage of the precipitation programs on a full-size generated
// network: 99 stations, 200 years of days with a dry season, a few missing
// days and months, staggered starts and three factor steps in every third
// station; the monthly files read by prepap1 (argument 0) and the daily files
// by prepapd1 (argument 1), with the snowy season November to March. Run each
// alone (--benchmark_filter) to see its own peak memory.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "dailyprec.h"
#include "netgen.h"

namespace homog {
namespace {

// The network, written once; the runs work in its directory.
netgen::NetworkPlan bench_network() {
  netgen::NetworkPlan network = bench::full_size_plan(netgen::Element::precipitation);
  network.missing_day_rate = 0.002;
  network.missing_month_rate = 0.01;
  network.dry_months = netgen::dry_season_months();
  netgen::plant_steps(network, 3);
  return network;
}

void BM_precipitation_input(benchmark::State& state) {
  static const bench::NetworkDir network(bench_network());
  static const double setup_peak_mib = bench::peak_rss_mib();
  const bool daily = state.range(0) == 1;
  const Seasons seasons = derive_seasons(11, 3);
  const Tuning tuning = precipitation_tuning(seasons);
  IntVector station_quality(dim(bench::kStations)), period_start(dim(bench::kStations)),
      period_end(dim(bench::kStations));
  StationYearTable filled_precipitation(dim(bench::kStations), dim(bench::kYears), dim(12));
  StationYearTable transformed_precipitation(dim(bench::kStations), dim(bench::kYears), dim(12));
  StationYearTable transformed_seasonal_precipitation(dim(bench::kStations), dim(bench::kYears), dim(2));
  MonthFlags month_flags(dim(bench::kStations), dim(bench::kYears), dim(12));
  StationNames station_names(dim(bench::kStations));
  for (auto _ : state) {
    if (daily)
      prepapd1(bench::kStations, bench::kYears, "bench", station_quality, period_start, period_end,
               filled_precipitation, transformed_precipitation, transformed_seasonal_precipitation, month_flags, tuning,
               seasons, station_names, bench::kStartYear - 1);
    else
      prepap1(bench::kStations, bench::kYears, "bench", station_quality, period_start, period_end, filled_precipitation,
              transformed_precipitation, transformed_seasonal_precipitation, month_flags, tuning, seasons,
              station_names, bench::kStartYear - 1);
    benchmark::DoNotOptimize(transformed_precipitation.data());
  }
  state.counters["peak_before_mib"] = setup_peak_mib;
  state.counters["peak_after_mib"] = bench::peak_rss_mib();
}
BENCHMARK(BM_precipitation_input)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
