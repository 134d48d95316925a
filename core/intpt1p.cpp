// Missing months of the precipitation series filled from neighbours by ratios.
#include "precipitation.h"
#include "gap_fill.h"

namespace homog {

void intpt1p(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr,
             const StationYearTable& raw_precipitation, StationYearTable& filled_precipitation,
             const MonthFlags& month_flags) {
  // Each neighbour contributes its value relative to its own local level; a
  // level below 1.0 (a very dry station) is taken as 1.0.
  fill_months_input_stage(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr,
                          raw_precipitation, filled_precipitation, month_flags,
                          RatioCombiner{.raise_levels = true, .quotient_first = false});
}

}  // namespace homog
