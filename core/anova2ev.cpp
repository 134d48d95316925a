// Annual ANOVA of the seasonality index (element 14): the annual amplitude
// correction.
#include "core.h"

namespace homog {

void anova2ev(int station_count, int year_count, int network_start, int network_end,
              const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
              RealTable& correction) {
  anova1ev(station_count, year_count, network_start, network_end, period_start, homog_start, homog_end,
           reduced_count, reduced_year, series, correction, 14);
}

}  // namespace homog
