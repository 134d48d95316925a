// Slice `omitted` of the leave-one-out series for one season: the season's
// months and seasonal sum of every other station corrected at annual
// resolution in the network without `omitted`.
//
// In: the periods, the season's reduced lists (slots 0 and m + 1 rewritten by
// the fit), the transformed months and seasonal sums; out: slice `omitted` of
// leave_one_out_slice, elements 1..12 and 12 + season of the period years.
#include "dailyprec.h"
#include "season_slices.h"

namespace homog {

// Season 1 writes every month and the season-1 sum of the period years, the
// season-1 months and the sum corrected; season 2, called after it, the
// season-2 months and sum. In the years before a homogenised period the
// extended correction applies the same way.
void anova1pc(int station_count, int omitted, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_precipitation,
              const StationYearTable& transformed_seasonal_precipitation, LeaveOneOutSlice& leave_one_out_slice,
              const IntVector& season_of_month, int season) {
  HOMOG_CHECK(season == 1 || season == 2);
  SeasonCorrection c(station_count, transformed_seasonal_precipitation.hi(1));
  season_correction_without(station_count, omitted, network_start, network_end, period_start, homog_start, homog_end,
                            reduced_count, reduced_year, transformed_seasonal_precipitation, season, c);
  write_season_slice(station_count, omitted, period_start, period_end, transformed_precipitation,
                     transformed_seasonal_precipitation, season_of_month, season == 1 ? &c : nullptr,
                     season == 2 ? &c : nullptr, leave_one_out_slice);
}

}  // namespace homog
