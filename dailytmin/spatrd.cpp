// Neighbour ranking on the months where both values are present.
#include "dailytmin.h"

namespace homog {

void spatrd(int station_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& series, IntTable& neighbour_index, RealTable& neighbour_corr) {
  const MonthFlags no_flags;  // the by-value selection reads no flags
  spatr(station_count, period_start, period_end, series, no_flags, neighbour_index, neighbour_corr, korrel_moments,
        MonthSelection::by_value);
}

}  // namespace homog
