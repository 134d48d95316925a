// First-difference correlations of the precipitation network, on anomalies
// from each station's monthly means.
//
// In: flags, periods and a table of monthly values (elements 1..12); out:
// reference_weights and difference_corr as tkulbm gives them.
#include "dailyprec.h"

namespace homog {

// The mean of a calendar month counts only its values above 0 (a dry or
// blanked month does not pull it down) over every year of the period, flags
// aside; a month without one has mean 0, so its anomalies are its values.
void tkulbp(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr) {
  const int year_count = series.hi(1);
  StationYearTable anomalies(dim(station_count), dim(year_count), dim(12));
  for (int i = 1; i <= station_count; ++i) {
    for (int m = 1; m <= 12; ++m) {
      float sum = 0.0f;
      int count = 0;
      for (int y = period_start(i); y <= period_end(i); ++y) {
        if (series(i, y, m) <= 0.0f) continue;
        sum += series(i, y, m);
        ++count;
      }
      const float mean = sum / static_cast<float>(count == 0 ? 1 : count);
      for (int y = period_start(i); y <= period_end(i); ++y) anomalies(i, y, m) = series(i, y, m) - mean;
    }
  }
  tkulbm(station_count, month_flags, period_start, period_end, anomalies, reference_weights, difference_corr);
}

}  // namespace homog
