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
    // Only the years from the one before the period to the end of the
    // homogenised period are corrected; the others keep the days as read.
    const int first_corrected = std::max(1, period_start(s) - 1);
    for (int y = 1; y <= year_count; ++y) {
      const bool corrected_year = y >= first_corrected && y <= homog_end(s);
      const bool before_homog_start = y < homog_start(s);
      // Day numbers put the mid-month days of nck on their places: January 1
      // to 14 are days 366 to 379, January 15 is day 15.
      int d = 365;
      for (int m = 1; m <= 12; ++m) {
        // One month's rows and corrections, read once for all its days; a day
        // is read before it is written, so the results may take the place of
        // the days.
        const float* day = &daily_series(s, y, m, 1);
        const float* filled_day = &filled_daily_series(s, y, m, 1);
        float* out = &homogenised_daily_series(s, y, m, 1);
        float* out_filled = &homogenised_filled_daily_series(s, y, m, 1);
        const int n = days_in_month(y, m);
        if (!corrected_year) {
          for (int k = 0; k < n; ++k) {
            const float x = day[k];
            out[k] = x;
            out_filled[k] = x;
          }
          continue;
        }
        const float level = level_correction(s, y, m);
        const float amplitude = amplitude_correction ? (*amplitude_correction)(s, y, m) : 0.0f;
        const int flag = month_flags(s, y, m);
        // A short outlier run, an outlier or a missing month takes the prehomogenised month's value instead.
        const bool replaced = flag >= kFlagOutlierRun && flag <= kFlagMissing;
        const float prehom = replaced ? prehom_filled_series(s, y, m) : 0.0f;
        const float subtracted = replaced ? subtracted_series(s, y, m) : 0.0f;
        for (int k = 0; k < n; ++k) {
          if (++d == 380) d = 15;
          const float x = day[k];
          const float filled = filled_day[k];
          float result = x, result_filled = x;
          if (!(before_homog_start && x < -99.0f) && filled > -99.0f) {
            float c = level;
            if (amplitude_correction) {
              // The seasonal profile interpolated between the two mid-months.
              const IntVector& nck = mid_month->nck;
              const int j1 = mid_month->mid_month_segment(d);
              const int j2 = j1 == 12 ? 1 : j1 + 1;
              const float w = static_cast<float>(d - nck(j1)) / static_cast<float>(nck(j1 + 1) - nck(j1));
              const float shape = w * (*seasonal_profile)(j2) + (1.0f - w) * (*seasonal_profile)(j1);
              c = level + shape * amplitude;
            }
            float value = filled + c;
            if (replaced) value = (value + prehom) - subtracted;
            result_filled = value;
            if (x > -99.0f) result = value;
          }
          out[k] = result;
          out_filled[k] = result_filled;
        }
      }
    }
  }
}

}  // namespace homog
