// Plain versions of the network correlations, written as the algorithms
// read, for comparison with the system's spatr, tkulbm and rendez: the pairs
// of every station pair gathered month by month over the common years, then
// correlated by a routine on the pair vectors; the ranking by selection.
#pragma once

#include "core.h"

namespace homog::reference {

void rendez(float* values, float* sorted, int* order, int n);

void spatr(int station_count, const IntVector& period_start, const IntVector& period_end,
           const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
           RealTable& neighbour_corr, CorrelationRule::OnPairs correlation, MonthSelection selection);

void tkulbm(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr, CorrelationRule::OnPairs correlation);

}  // namespace homog::reference
