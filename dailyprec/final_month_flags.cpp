// The final month flags of a precipitation run and the two result tables
// that blank missing months.
//
// In: the periods and the corrected amounts. Out: result_series_unfilled (s),
// result_series_homog_filled (t). In/out: month_flags.
#include "dailyprec.h"

namespace homog {

// A missing month (flag 9):
//   outside the treated period      flag 9,  s -999.9, t as input
//   treated, homogenised years      flag 4,  s -999.9, t filled and corrected
//   treated, other years            flag 5,  s -999.9, t -999.9
void final_month_flags(int station_count, int year_count, const IntVector& period_start,
                       const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
                       const StationYearTable& corrected_precipitation, MonthFlags& month_flags,
                       StationYearTable& result_series_unfilled, StationYearTable& result_series_homog_filled) {
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) {
        result_series_unfilled(s, y, m) = corrected_precipitation(s, y, m);
        result_series_homog_filled(s, y, m) = corrected_precipitation(s, y, m);
        if (month_flags(s, y, m) != kFlagMissing) continue;
        result_series_unfilled(s, y, m) = kMissing;
        if (y < period_start(s) || y > period_end(s)) continue;
        month_flags(s, y, m) = kFlagFilledInside;
        if (y < homog_start(s) || y > homog_end(s)) {
          result_series_homog_filled(s, y, m) = kMissing;
          month_flags(s, y, m) = kFlagFilledOutside;
        }
      }
}

}  // namespace homog
