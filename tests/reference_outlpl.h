// A plain short-term inhomogeneity search for checking outlpl: every pass
// evaluates every window afresh, nothing is carried from one pass to the next.
#pragma once

#include "core.h"

namespace homog::test {

// The arguments and results of outlpl.
void reference_outlpl(int station_count, int year_count, const IntVector& station_quality,
                      const IntVector& period_start, const IntVector& period_end, const ReferenceSections& sections,
                      const SectionSeries& relative_series, MonthFlags& month_flags, ShortBreakList& short_breaks,
                      const SeasonalTables* seasonal, const Tuning& tuning, int outlier_filtering);

}  // namespace homog::test
