// Gap filling from the homogenised neighbours, level only.
#include "dailytmin.h"

namespace homog {

// Forwards to intpt3 with level_correction and two closing nulls for the absent seasonal part.
// Only anova_input_series can be changed through these parameters; the homogenised series and
// month flags are const, so a refill leaves them as they were.
void intpt3u(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& monthly_series,
             StationYearTable& anova_input_series, const StationYearTable& homogenised_series,
             const MonthFlags& month_flags, const Array<float, 3>& level_correction) {
  intpt3(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr, monthly_series,
         anova_input_series, homogenised_series, month_flags, level_correction, nullptr, nullptr);
}

}  // namespace homog
