// Missing days filled from the best-correlated neighbours.
#include "input_fill.h"

namespace homog {

// Nothing an estimate reads (the daily series as read, the levels) changes
// here, so the order of the estimates is free: they run day by day with the
// stations innermost, so that the neighbours' values of one day are read from
// cache, and each (station, year) level is searched once.
void fill_missing_days(int station_count, int year_count, const IntVector& period_start,
                       const IntVector& period_end, const IntTable& neighbour_index,
                       const RealTable& neighbour_corr, const DailyTable& daily_series,
                       DailyTable& filled_daily_series, const Array<int, 3>& month_state,
                       const IntTable& days_in_month) {
  const int first_day = daily_series.lo(3);
  const int last_day = daily_series.hi(3);
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = first_day; d <= last_day; ++d) filled_daily_series(s, y, m, d) = daily_series(s, y, m, d);

  const DayValues days(daily_series, days_in_month);
  const InputStageLevels search(days, year_count, kDayLimits);
  CachedLevels levels(search, station_count, year_count);
  const AdditiveCombiner additive;
  for (int y = 1; y <= year_count; ++y) {
    for (int m = 1; m <= 12; ++m) {
      const int n = days_in_month(y, m);
      for (int d = 1; d <= n; ++d) {
        for (int s = 1; s <= station_count; ++s) {
          if (y < period_start(s) || y > period_end(s) || month_state(s, y, m) == kFlagMissing) continue;
          if (daily_series(s, y, m, d) <= -99.0f)
            filled_daily_series(s, y, m, d) = neighbour_estimate(days, levels, additive, neighbour_index,
                                                                 neighbour_corr, station_count, s, DayAt{y, m, d});
        }
      }
    }
  }
}

}  // namespace homog
