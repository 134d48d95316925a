// The input stage of dailytemp on a full-size generated network: 99 stations,
// 200 years of days, 5 % of the days missing, staggered starts and a level step
// in every third station; monthly values made from the days (argument 0), and
// the monthly files beside the daily ones (argument 1), with outlier filtering.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dailytemp.h"
#include "netgen.h"
#include "tables.h"

namespace homog {
namespace {

constexpr int kStations = 99;
constexpr int kYears = 200;
constexpr int kStartYear = 1801;

// The network's files, written once into a fresh directory that the runs work
// in; removed at exit.
class NetworkDir {
 public:
  NetworkDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "homog-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    path_ = dir;
    std::filesystem::current_path(path_);
    netgen::NetworkPlan network;
    network.network_name = "bench";
    network.station_count = kStations;
    network.start_year = kStartYear;
    network.year_count = kYears;
    network.seed = 5;
    network.missing_day_rate = 0.05;
    network.stagger_years = 4;
    for (int s = 3; s <= kStations; s += 3)
      network.steps.push_back({s, 40 + s, 1 + s % 12, s % 2 == 0 ? 0.8f : -0.8f});
    netgen::write_network(network);
  }
  ~NetworkDir() {
    std::error_code ec;
    std::filesystem::current_path(path_.parent_path(), ec);
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

void BM_prepar1d(benchmark::State& state) {
  static NetworkDir network;
  const int monthly_input = static_cast<int>(state.range(0));
  const SeasonalTables seasonal = build_seasonal_tables();
  const IntTable days_in_month = make_days_in_month(kStartYear - 1, kYears);
  const Tuning tuning;
  IntVector station_quality(dim(kStations)), period_start(dim(kStations)), period_end(dim(kStations));
  DailyTable daily_series(dim(kStations), dim(kYears), dim(12), dim(31));
  DailyTable filled_daily_series(dim(kStations), dim(kYears), dim(12), dim(31));
  StationYearTable monthly_series(dim(kStations), dim(kYears), dim(kElements));
  StationYearTable first_filled_series(dim(kStations), dim(kYears), dim(kElements));
  StationYearTable final_filled_series(dim(kStations), dim(kYears), dim(kElements));
  MonthFlags month_flags(dim(kStations), dim(kYears), dim(12));
  RealTable monthly_means(dim(kStations), dim(12));
  StationNames station_names(dim(kStations));
  for (auto _ : state) {
    prepar1d(kStations, kYears, "bench", station_quality, period_start, period_end, daily_series,
             filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags,
             monthly_means, &seasonal, tuning, station_names, days_in_month, kStartYear - 1, monthly_input, 1);
    benchmark::DoNotOptimize(final_filled_series.data());
  }
}
BENCHMARK(BM_prepar1d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
