// The neighbour ranking of the screening.
#include "core.h"
#include "precscreen.h"

namespace homog {

// Passes every argument unchanged to spatr and adds screening::korrel_moments as the last one, so
// whatever lands in the two neighbour tables is written there.
void spatra(int station_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
            RealTable& neighbour_corr) {
  spatr(station_count, period_start, period_end, series, month_flags, neighbour_index, neighbour_corr,
        screening::korrel_moments);
}

}  // namespace homog
