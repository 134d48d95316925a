// The input stage of dailytemp on a full-size generated network: 99 stations,
// 200 years of days, 5 % of the days missing, staggered starts and a level step
// in every third station; monthly values made from the days (argument 0), and
// the monthly files beside the daily ones (argument 1), with outlier filtering.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "dailytemp.h"
#include "netgen.h"
#include "tables.h"

namespace homog {
namespace {

// The network, written once; the runs work in its directory.
netgen::NetworkPlan bench_network() {
  netgen::NetworkPlan network = bench::full_size_plan(netgen::Element::temperature);
  network.missing_day_rate = 0.05;
  for (int s = 3; s <= bench::kStations; s += 3)
    network.steps.push_back({s, 40 + s, 1 + s % 12, s % 2 == 0 ? 0.8f : -0.8f});
  return network;
}

void BM_prepar1d(benchmark::State& state) {
  static const bench::NetworkDir network(bench_network());
  const int monthly_input = static_cast<int>(state.range(0));
  const SeasonalTables seasonal = build_seasonal_tables();
  const IntTable days_in_month = make_days_in_month(bench::kStartYear - 1, bench::kYears);
  const Tuning tuning;
  IntVector station_quality(dim(bench::kStations)), period_start(dim(bench::kStations)),
      period_end(dim(bench::kStations));
  DailyTable daily_series(dim(bench::kStations), dim(bench::kYears), dim(12), dim(31));
  DailyTable filled_daily_series(dim(bench::kStations), dim(bench::kYears), dim(12), dim(31));
  StationYearTable monthly_series(dim(bench::kStations), dim(bench::kYears), dim(kElements));
  StationYearTable first_filled_series(dim(bench::kStations), dim(bench::kYears), dim(kElements));
  StationYearTable final_filled_series(dim(bench::kStations), dim(bench::kYears), dim(kElements));
  MonthFlags month_flags(dim(bench::kStations), dim(bench::kYears), dim(12));
  RealTable monthly_means(dim(bench::kStations), dim(12));
  StationNames station_names(dim(bench::kStations));
  for (auto _ : state) {
    prepar1d(bench::kStations, bench::kYears, "bench", station_quality, period_start, period_end, daily_series,
             filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags, monthly_means,
             &seasonal, tuning, station_names, days_in_month, bench::kStartYear - 1, monthly_input, 1);
    benchmark::DoNotOptimize(final_filled_series.data());
  }
}
BENCHMARK(BM_prepar1d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
