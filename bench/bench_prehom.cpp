// The pre-homogenisation on a generated network of 99 stations and 200 years
// (5 % of the days missing, starts staggered by 4 years, three level steps in
// every third station), prepared by the input stage in a temporary directory:
// prehom1 after the input stage of dailytemp, prehom1u after that of
// dailytmin. Each run reports the peak resident memory of the process before
// and after the pre-homogenisation (run one benchmark per process for its own
// peak).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "core.h"
#include "dailytemp.h"
#include "dailytmin.h"
#include "netgen.h"
#include "tables.h"

namespace homog {
namespace {

constexpr int kStations = 99;
constexpr int kYears = 200;

using bench::peak_rss_mib;

// The network prepared by the input stage of dailytemp, or of the level alone
// (dailytmin) with the minimum-temperature tuning.
struct Network {
  std::string directory;
  std::string network_name = "bench";
  int year_offset = 1800;
  bool level_only;
  Tuning tuning;
  SeasonalTables seasonal = build_seasonal_tables();
  RealVector significance_table;
  IntVector station_quality{dim(kStations)}, period_start{dim(kStations)}, period_end{dim(kStations)};
  StationYearTable monthly_series{dim(kStations), dim(kYears), dim(kElements)};
  StationYearTable first_filled_series{dim(kStations), dim(kYears), dim(kElements)};
  StationYearTable final_filled_series{dim(kStations), dim(kYears), dim(kElements)};
  MonthFlags month_flags{dim(kStations), dim(kYears), dim(12)};
  StationNames station_names{dim(kStations)};
  double setup_peak_mib = 0.0;

  explicit Network(bool level) : level_only(level), tuning(level ? kMinimumTemperatureTuning : kTemperatureTuning) {
    char name[] = "/tmp/bench_prehom_XXXXXX";
    directory = mkdtemp(name);
    std::filesystem::current_path(directory);
    netgen::NetworkPlan plan;
    plan.network_name = network_name;
    plan.station_count = kStations;
    plan.start_year = year_offset + 1;
    plan.year_count = kYears;
    plan.seed = 5;
    plan.missing_day_rate = 0.05;
    plan.stagger_years = 4;
    for (int s = 3; s <= kStations; s += 3)
      for (int k = 0; k < 3; ++k)
        plan.steps.push_back({s, 30 + 60 * k + s % 25, 1 + (s + k) % 12, (s + k) % 2 ? 0.8f : -1.1f});
    netgen::write_network(plan);
    netgen::write_attab();
    read_significance_table(significance_table);

    DailyTable daily_series(dim(kStations), dim(kYears), dim(12), dim(31));
    DailyTable filled_daily_series(dim(kStations), dim(kYears), dim(12), dim(31));
    RealTable monthly_means(dim(kStations), dim(12));
    const IntTable days_in_month = make_days_in_month(year_offset, kYears);
    if (level_only)
      prepad1u(kStations, kYears, network_name, station_quality, period_start, period_end, daily_series,
               filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags,
               monthly_means, tuning, station_names, days_in_month, year_offset, 0, 1);
    else
      prepar1d(kStations, kYears, network_name, station_quality, period_start, period_end, daily_series,
               filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags,
               monthly_means, &seasonal, tuning, station_names, days_in_month, year_offset, 0, 1);
    setup_peak_mib = peak_rss_mib();
  }
  ~Network() { std::filesystem::remove_all(directory); }
};

// Each network is prepared once, when its benchmark first runs.
Network& network(bool level_only) {
  if (level_only) {
    static Network level_net(true);
    return level_net;
  }
  static Network seasonal_net(false);
  return seasonal_net;
}

// prehom1 (state.range(0) 0) or its level-only form prehom1u (1).
void BM_prehom1(benchmark::State& state) {
  const bool level_only = state.range(0) == 1;
  Network& net = network(level_only);
  IntVector station_quality(dim(kStations)), homog_start(dim(kStations)), homog_end(dim(kStations));
  StationYearTable final_filled_series;
  MonthFlags month_flags;
  StationYearTable anova_input_series(dim(kStations), dim(kYears), dim(kElements));
  float slice_sum = 0.0f;  // each slice handed over is read
  auto use_slice = [&](int j, const LeaveOneOutSlice& slice) { slice_sum += slice(j == 1 ? 2 : 1, kYears, 13); };
  ShortBreakList short_breaks(kStations);
  RealTable neighbour_corr(dim(kStations), dim(kStations)), reference_weights(dim(kStations), dim(kStations));
  IntTable neighbour_index(dim(kStations), dim(kStations));
  ReferenceSections sections(kStations);
  const int output_items[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
  int network_start = 0, network_end = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int s = 1; s <= kStations; ++s) station_quality(s) = net.station_quality(s);
    final_filled_series = net.final_filled_series.clone();
    month_flags = net.month_flags.clone();
    state.ResumeTiming();
    if (level_only)
      prehom1u(kStations, kYears, station_quality, net.period_start, net.period_end, homog_start, homog_end,
               network_start, network_end, net.monthly_series, net.first_filled_series, final_filled_series,
               anova_input_series, use_slice, month_flags, short_breaks, neighbour_corr, neighbour_index,
               reference_weights, sections, net.tuning, net.significance_table, net.network_name, net.station_names,
               net.year_offset, 1, output_items);
    else
      prehom1(kStations, kYears, station_quality, net.period_start, net.period_end, homog_start, homog_end,
              network_start, network_end, net.monthly_series, net.first_filled_series, final_filled_series,
              anova_input_series, use_slice, month_flags, short_breaks, neighbour_corr, neighbour_index,
              reference_weights, sections, &net.seasonal, net.tuning, net.significance_table, net.network_name,
              net.station_names, net.year_offset, 1, output_items);
    benchmark::DoNotOptimize(slice_sum);
  }
  state.counters["network_years"] = network_end - network_start + 1;
  state.counters["peak_before_mib"] = net.setup_peak_mib;
  state.counters["peak_after_mib"] = peak_rss_mib();
}
BENCHMARK(BM_prehom1)->Arg(0)->Arg(1)->ArgNames({"level_only"})->Unit(benchmark::kSecond);

}  // namespace
}  // namespace homog

BENCHMARK_MAIN();
