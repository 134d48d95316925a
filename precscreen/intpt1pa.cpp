// The ratio gap filling of the screening.
#include "precipitation.h"
#include "precscreen.h"

namespace homog {

// Fills the gaps through intpt1p, writing to filled_precipitation while the raw values and the
// flags stay const.
void intpt1pa(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
              const IntTable& neighbour_index, const RealTable& neighbour_corr,
              const StationYearTable& raw_precipitation, StationYearTable& filled_precipitation,
              const MonthFlags& month_flags) {
  // neighbour_corr must still hold the ranking's correlations here, since rrcalc reuses that table
  // afterwards.
  intpt1p(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr, raw_precipitation,
          filled_precipitation, month_flags);
}

}  // namespace homog
