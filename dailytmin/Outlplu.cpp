// Short-term inhomogeneities without the seasonal model: plain window weights
// and plain-cost edge refinement.
#include "dailytmin.h"

namespace homog {

void outlplu(int station_count, int year_count, const IntVector& station_quality, const IntVector& period_start,
             const IntVector& period_end, const ReferenceSections& sections, const SectionSeries& relative_series,
             MonthFlags& month_flags, ShortBreakList& short_breaks, const Tuning& tuning, int outlier_filtering) {
  outlpl(station_count, year_count, station_quality, period_start, period_end, sections, relative_series,
         month_flags, short_breaks, nullptr, tuning, outlier_filtering);
}

}  // namespace homog
