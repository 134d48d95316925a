// Missing days filled from the best-correlated neighbours.
#include <vector>

#include "input_fill.h"

namespace homog {

namespace {

// The gaps of one station-year: each gap day's place in a year's row of the
// daily table (month-major, as the table holds it) and the two running sums
// of its estimate.
struct YearGaps {
  std::vector<int> place;
  std::vector<float> a, w;
  void clear() {
    place.clear();
    a.clear();
    w.clear();
  }
  void add(int at) {
    place.push_back(at);
    a.push_back(0.0f);
    w.push_back(0.0f);
  }
};

}  // namespace

// Nothing an estimate reads (the daily series as read, the levels) changes
// here, so the order of the estimates is free. Every (station, year) level is
// found once, beforehand; then each station-year's gap days are estimated
// together: the neighbours are taken in ranking order, as for a single day,
// and each adds its term to every gap day where its value is usable, so every
// day's sums are formed in the same order as day by day, while a neighbour's
// year is read from one run of memory. The years are filled independently,
// on the solver's thread count, each copied first; within a year the stations
// run in turn, so that the year's rows of the neighbours stay in cache.
void fill_missing_days(int station_count, int year_count, const IntVector& period_start,
                       const IntVector& period_end, const IntTable& neighbour_index,
                       const RealTable& neighbour_corr, const DailyTable& daily_series,
                       DailyTable& filled_daily_series, const Array<int, 3>& month_state,
                       const IntTable& days_in_month) {
  const int first_day = daily_series.lo(3);
  const int last_day = daily_series.hi(3);
  // A year's row: the months from 1, each of month_stride days, alike in both tables.
  HOMOG_CHECK(daily_series.lo(2) == 1 && daily_series.hi(2) >= 12);
  HOMOG_CHECK(filled_daily_series.lo(2) == 1 && filled_daily_series.lo(3) == first_day &&
              filled_daily_series.hi(3) == last_day);
  const int month_stride = daily_series.extent(3);
  const DayValues days(daily_series, days_in_month);
  const InputStageLevels search(days, year_count, kDayLimits);
  const AllLevels levels(search, station_count, year_count);
  const AdditiveCombiner additive;
  parallel_rows_with<YearGaps>(year_count, solver_thread_count(), [] { return YearGaps{}; }, [&](YearGaps& gaps,
                                                                                                  int y) {
    for (int s = 1; s <= station_count; ++s)
      for (int m = 1; m <= 12; ++m)
        for (int d = first_day; d <= last_day; ++d) filled_daily_series(s, y, m, d) = daily_series(s, y, m, d);
    for (int s = 1; s <= station_count; ++s) {
      if (y < period_start(s) || y > period_end(s)) continue;
      gaps.clear();
      const float* own_row = &daily_series(s, y, 1, first_day);
      for (int m = 1; m <= 12; ++m) {
        if (month_state(s, y, m) == kFlagMissing) continue;
        const int n = days_in_month(y, m);
        for (int d = 1; d <= n; ++d) {
          const int at = (m - 1) * month_stride + (d - first_day);
          if (own_row[at] <= -99.0f) gaps.add(at);
        }
      }
      if (gaps.place.empty()) continue;
      const int count = static_cast<int>(gaps.place.size());
      for_each_estimate_neighbour(
          levels, additive, neighbour_index, neighbour_corr, station_count, s, y, [](int) { return true; },
          [&](int j, float weight, float level) {
            // The neighbour's term enters every gap day where its value is usable.
            const float* row = &daily_series(j, y, 1, first_day);
            for (int i = 0; i < count; ++i) {
              const float x = row[gaps.place[i]];
              if (x >= -99.0f) {
                gaps.a[i] += additive.term(weight, x, level);
                gaps.w[i] += weight;
              }
            }
          });
      const float own = additive.level(levels.own(s, y));
      float* out = &filled_daily_series(s, y, 1, first_day);
      for (int i = 0; i < count; ++i) out[gaps.place[i]] = finish_estimate(additive, own, gaps.a[i], gaps.w[i]);
    }
  });
}

}  // namespace homog
