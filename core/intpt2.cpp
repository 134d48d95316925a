// Gap filling inside the pre-homogenisation, on the annually corrected series.
#include "core.h"
#include "gap_fill.h"

namespace homog {

// Works in place, stations in increasing order and years within a station in
// increasing order: an estimate is written into corrected_final_filled_series at
// once, and a filled month of flag 6 turns 2 at the end of its station-year, so
// it counts as valid, with its estimate, for everything processed after it.
// The levels are therefore searched afresh for every month.
// Without the amplitude correction and the seasonal tables (the level-only
// form) elements 1..13 are copied and element 14 is neither read nor written.
void intpt2(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& monthly_series, StationYearTable& corrected_final_filled_series,
            StationYearTable& anova_input_series, StationYearTable& prehom_filled_series, MonthFlags& month_flags,
            const IntTable& neighbour_index, const RealTable& neighbour_corr,
            const RealTable& annual_level_correction, const RealTable* annual_amplitude_correction,
            const SeasonalTables* seasonal) {
  HOMOG_CHECK((annual_amplitude_correction == nullptr) == (seasonal == nullptr));
  const int element_count = seasonal ? 14 : 13;
  const MonthValues values(corrected_final_filled_series, month_flags);
  const CorrectedStageLevels levels(values, year_count);
  const AdditiveCombiner additive;
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y) {
      for (int e = 1; e <= element_count; ++e) {
        anova_input_series(s, y, e) = monthly_series(s, y, e);
        prehom_filled_series(s, y, e) = monthly_series(s, y, e);
      }
      if (y < period_start(s) || y > period_end(s)) continue;
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) <= kFlagUsed) continue;
        const float estimate = neighbour_estimate(values, levels, additive, neighbour_index, neighbour_corr,
                                                  station_count, s, MonthAt{y, m});
        corrected_final_filled_series(s, y, m) = estimate;
        float raw = estimate - annual_level_correction(s, y);
        if (seasonal) raw = raw - (*annual_amplitude_correction)(s, y) * seasonal->seasonal_profile(m);
        prehom_filled_series(s, y, m) = raw;
        if (month_flags(s, y, m) >= kFlagOutlierRun) anova_input_series(s, y, m) = raw;
      }
      set_annual_elements(prehom_filled_series, s, y, seasonal);
      set_annual_elements(corrected_final_filled_series, s, y, seasonal);
      for (int m = 1; m <= 12; ++m)
        if (month_flags(s, y, m) == kFlagShortTerm) month_flags(s, y, m) = kFlagAccepted;
    }
  }
}

}  // namespace homog
