// Gap filling before the final correction loop, on the homogenised series.
#include "core.h"
#include "gap_fill.h"

namespace homog {

// Reads only homogenised_series and the flags and writes only
// anova_input_series, so each (station, year) level is searched once. Months of
// flag 6 and below keep the values as read; no flag changes; elements 13 and
// 14 are copies. Without the amplitude correction and the profile (the
// level-only form) elements 1..13 are copied and element 14 is not written.
void intpt3(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& monthly_series,
            StationYearTable& anova_input_series, const StationYearTable& homogenised_series,
            const MonthFlags& month_flags, const Array<float, 3>& level_correction,
            const Array<float, 3>* amplitude_correction, const RealVector* seasonal_profile) {
  HOMOG_CHECK((amplitude_correction == nullptr) == (seasonal_profile == nullptr));
  const int element_count = seasonal_profile ? 14 : 13;
  const MonthValues values(homogenised_series, month_flags);
  const CorrectedStageLevels search(values, year_count);
  CachedLevels levels(search, station_count, year_count);
  const AdditiveCombiner additive;
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y) {
      for (int e = 1; e <= element_count; ++e) anova_input_series(s, y, e) = monthly_series(s, y, e);
      if (y < period_start(s) || y > period_end(s)) continue;
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) < kFlagOutlierRun) continue;
        const float estimate = neighbour_estimate(values, levels, additive, neighbour_index, neighbour_corr,
                                                  station_count, s, MonthAt{y, m});
        float raw = estimate - level_correction(s, y, m);
        if (seasonal_profile) raw = raw - (*amplitude_correction)(s, y, m) * (*seasonal_profile)(m);
        anova_input_series(s, y, m) = raw;
      }
    }
  }
}

}  // namespace homog
