// Gap filling from the annually corrected neighbours, level only.
#include "dailytmin.h"

namespace homog {

// Forwards to intpt2 with the annual level correction and two closing nulls, as there is no
// seasonal counterpart to give. Besides the filled tables, the month flags are passed as
// changeable, unlike in intpt3u, so callers should expect both to be updated.
void intpt2u(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const StationYearTable& monthly_series, StationYearTable& corrected_final_filled_series,
             StationYearTable& anova_input_series, StationYearTable& prehom_filled_series, MonthFlags& month_flags,
             const IntTable& neighbour_index, const RealTable& neighbour_corr,
             const RealTable& annual_level_correction) {
  intpt2(station_count, year_count, period_start, period_end, monthly_series, corrected_final_filled_series,
         anova_input_series, prehom_filled_series, month_flags, neighbour_index, neighbour_corr,
         annual_level_correction, nullptr, nullptr);
}

}  // namespace homog
