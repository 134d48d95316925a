// Slice `omitted` of the leave-one-out series for season 2: anova1pc with the
// second reduced lists, after anova1pc of season 1 for the same station.
#include "dailyprec.h"

namespace homog {

void anova2pc(int station_count, int omitted, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_precipitation,
              const StationYearTable& transformed_seasonal_precipitation, LeaveOneOutSlice& leave_one_out_slice,
              const IntVector& season_of_month) {
  anova1pc(station_count, omitted, network_start, network_end, period_start, period_end, homog_start, homog_end,
           reduced_count, reduced_year, transformed_precipitation, transformed_seasonal_precipitation,
           leave_one_out_slice, season_of_month, 2);
}

}  // namespace homog
