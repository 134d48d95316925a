// Gap filling of the input series of the temperature programs: missing days
// and missing months from the best-correlated neighbours.
#pragma once

#include "array.h"
#include "gap_fill.h"
#include "network.h"

namespace homog {

// The days of a daily table; a day counts when it is at least -99.0 (so a day
// of exactly -99.0 is both a gap and usable). A year holds the days 1 to
// days_in_month of each month.
class DayValues {
 public:
  DayValues(const DailyTable& days, const IntTable& days_in_month) : days_(days), days_in_month_(days_in_month) {}
  bool usable(int b, DayAt t) const { return days_(b, t.y, t.m, t.d) >= -99.0f; }
  float value(int b, DayAt t) const { return days_(b, t.y, t.m, t.d); }
  void add_year(int b, int y, float& sum, int& count) const {
    for (int m = 1; m <= 12; ++m) {
      const int n = days_in_month_(y, m);
      for (int d = 1; d <= n; ++d) {
        const float v = days_(b, y, m, d);
        if (v >= -99.0f) {
          sum += v;
          ++count;
        }
      }
    }
  }

 private:
  const DailyTable& days_;
  const IntTable& days_in_month_;
};

// Fills every month of flag above 3 inside each station's period from the
// input table into the output table (every element of every row is written),
// adds the annual mean and, with seasonal tables, the seasonality index to
// each year of the period, and at the end turns every flag 2 to 6 into 2.
// Without seasonal tables (the level-only form) element 14 is left untouched.
void intpt1(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& input_series,
            StationYearTable& output_series, MonthFlags& month_flags, const SeasonalTables* seasonal);

// Fills the missing days of the complete months (flag not 9) of each period,
// makes the monthly values from the completed days, the monthly means over the
// period and the anomalies of the months of flag 1.
void intptd(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const DailyTable& daily_series,
            DailyTable& filled_daily_series, StationYearTable& monthly_series, RealTable& monthly_means,
            const MonthFlags& month_flags, const IntTable& days_in_month);

// Fills the missing days of the months whose day_completeness is not 9; the
// monthly values come from the user's monthly files.
void intptd1(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const DailyTable& daily_series,
             DailyTable& filled_daily_series, const Array<int, 3>& day_completeness, const IntTable& days_in_month);

// The day filling of intptd and intptd1: copies every day of every year into
// filled_daily_series and, in the years of each station's period, gives every
// day at most -99.0 of the months that month_state does not mark 9 its
// neighbour estimate.
void fill_missing_days(int station_count, int year_count, const IntVector& period_start,
                       const IntVector& period_end, const IntTable& neighbour_index,
                       const RealTable& neighbour_corr, const DailyTable& daily_series,
                       DailyTable& filled_daily_series, const Array<int, 3>& month_state,
                       const IntTable& days_in_month);

}  // namespace homog
