// Annual ANOVA of the season-2 sums: anova1py on element 2.
#include "dailyprec.h"

namespace homog {

// Fits the season-2 sums by handing everything to anova1py. The caller passes the second reduced
// lists and a correction table of its own, so the season-1 results stay untouched.
void anova2py(int station_count, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_seasonal_precipitation, RealTable& season_correction) {
  // The final 2 overrides the default season of 1.
  anova1py(station_count, network_start, network_end, period_start, period_end, homog_start, homog_end,
           reduced_count, reduced_year, transformed_seasonal_precipitation, season_correction, 2);
}

}  // namespace homog
