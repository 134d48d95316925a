// The daily adjustment: every day receives its month's correction.
#include "dailytemp.h"

namespace homog {

void dayadj(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_start,
            const IntVector& homog_end, const DailyTable& daily_series, const DailyTable& filled_daily_series,
            const Array<float, 3>& level_correction, const Array<float, 3>* amplitude_correction,
            const MonthFlags& month_flags, const StationYearTable& prehom_filled_series,
            const StationYearTable& subtracted_series, const IntTable& days_in_month,
            const RealVector* seasonal_profile, const MidMonthTables* mid_month, DailyTable& homogenised_daily_series,
            DailyTable& homogenised_filled_daily_series) {
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int k = 1; k <= days_in_month(y, m); ++k)
          homogenised_daily_series(s, y, m, k) = homogenised_filled_daily_series(s, y, m, k) =
              daily_series(s, y, m, k);

    for (int y = std::max(1, period_start(s) - 1); y <= homog_end(s); ++y) {
      // Day numbers put the mid-month days of nck on their places: January 1
      // to 14 are days 366 to 379, January 15 is day 15.
      int d = 365;
      for (int m = 1; m <= 12; ++m) {
        for (int k = 1; k <= days_in_month(y, m); ++k) {
          if (++d == 380) d = 15;
          if (y < homog_start(s) && daily_series(s, y, m, k) < -99.0f) continue;
          const float filled = filled_daily_series(s, y, m, k);
          if (!(filled > -99.0f)) continue;
          float c = level_correction(s, y, m);
          if (amplitude_correction) {
            // The seasonal profile interpolated between the two mid-months.
            const IntVector& nck = mid_month->nck;
            const int j1 = mid_month->mid_month_segment(d);
            const int j2 = j1 == 12 ? 1 : j1 + 1;
            const float w = static_cast<float>(d - nck(j1)) / static_cast<float>(nck(j1 + 1) - nck(j1));
            const float shape = w * (*seasonal_profile)(j2) + (1.0f - w) * (*seasonal_profile)(j1);
            c = level_correction(s, y, m) + shape * (*amplitude_correction)(s, y, m);
          }
          float value = filled + c;
          const int flag = month_flags(s, y, m);
          if (flag >= kFlagOutlierRun && flag <= kFlagMissing)  // short outlier run, outlier, missing
            value = (value + prehom_filled_series(s, y, m)) - subtracted_series(s, y, m);
          homogenised_filled_daily_series(s, y, m, k) = value;
          if (daily_series(s, y, m, k) > -99.0f) homogenised_daily_series(s, y, m, k) = value;
        }
      }
    }
  }
}

}  // namespace homog
