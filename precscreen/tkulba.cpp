// The first-difference correlations of the screening.
#include "core.h"
#include "precscreen.h"

namespace homog {

// Has no arithmetic of its own: tkulbm gets the same arguments in the same order, followed by
// screening::korrel_moments, which spatra also hands to its callee.
void tkulba(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr) {
  tkulbm(station_count, month_flags, period_start, period_end, series, reference_weights, difference_corr,
         screening::korrel_moments);
}

}  // namespace homog
