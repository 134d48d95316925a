// Missing days filled, then the monthly values, means and anomalies from them.
#include "input_fill.h"

namespace homog {

// A month's value is the mean of all its days after filling; the monthly means
// sum those values in year order over the complete months of the period.
void intptd(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const DailyTable& daily_series,
            DailyTable& filled_daily_series, StationYearTable& monthly_series, RealTable& monthly_means,
            const MonthFlags& month_flags, const IntTable& days_in_month) {
  fill_missing_days(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr,
                    daily_series, filled_daily_series, month_flags, days_in_month);
  RealTable month_value(dim(year_count), dim(12));
  for (int s = 1; s <= station_count; ++s) {
    if (period_start(s) > period_end(s)) continue;  // no period: nothing written
    float sum[13] = {};
    int count[13] = {};
    for (int y = period_start(s); y <= period_end(s); ++y) {
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) == kFlagMissing) continue;
        const int n = days_in_month(y, m);
        float days = 0.0f;
        for (int d = 1; d <= n; ++d) days += filled_daily_series(s, y, m, d);
        const float v = days / static_cast<float>(n);
        month_value(y, m) = v;
        sum[m] += v;
        ++count[m];
      }
    }
    for (int m = 1; m <= 12; ++m) monthly_means(s, m) = sum[m] / static_cast<float>(count[m]);
    for (int y = period_start(s); y <= period_end(s); ++y) {
      for (int m = 1; m <= 12; ++m)
        if (month_flags(s, y, m) == kFlagValid) monthly_series(s, y, m) = month_value(y, m) - monthly_means(s, m);
    }
  }
}

}  // namespace homog
