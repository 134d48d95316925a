// Secondary detection without the seasonal model.
#include "dailytmin.h"

namespace homog {

// Passes the level-corrected relative series to seconde with null before tuning, in place of a
// seasonal model. The pipeline calls it after the first anovau pass, which fills that series, and
// before second_merge, which takes short_breaks.
void secondeu(int station_count, int year_count, ShortBreakList& short_breaks, const WorkingBreaks& breaks,
              const IntVector& homog_start, const IntVector& homog_end, const ReferenceSections& sections,
              const SectionSeries& level_corrected_relative_series, MonthFlags& month_flags, const Tuning& tuning,
              int outlier_filtering) {
  seconde(station_count, year_count, short_breaks, breaks, homog_start, homog_end, sections,
          level_corrected_relative_series, month_flags, nullptr, tuning, outlier_filtering);
}

}  // namespace homog
