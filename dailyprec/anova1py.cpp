// Annual ANOVA of one season's sums: the season's correction of every station
// and year (transformed units).
#include "dailyprec.h"

namespace homog {

// anova1ev on element `season` of the seasonal table. It writes every year of
// the correction table (0 outside the corrected years), which covers the
// period years that users read; period_end sets no limit of its own.
void anova1py(int station_count, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_seasonal_precipitation, RealTable& season_correction,
              int season) {
  (void)period_end;
  anova1ev(station_count, season_correction.hi(1), network_start, network_end, period_start, homog_start, homog_end,
           reduced_count, reduced_year, transformed_seasonal_precipitation, season_correction, season);
}

}  // namespace homog
