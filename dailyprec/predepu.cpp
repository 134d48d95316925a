// One-season pre-detection: predetu on element 1 of the seasonal relative
// series.
#include "dailyprec.h"

namespace homog {

// Hands a single seasonal element to predetu, which fills one table of break sizes; there is no
// second season to weigh, so no contrast scale is taken.
void predepu(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
             IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& annual_break_size_1, IntTable& annual_break_section, int detection_window,
             float penalty_ceiling, float penalty_drop, float penalty_exponent) {
  // The closing 1 picks the element to search, the only one in use here.
  predetu(year_count, station, covered_start, covered_end, break_count, annual_break_year, sections, relative_series,
          annual_break_size_1, annual_break_section, detection_window, penalty_ceiling, penalty_drop,
          penalty_exponent, 1);
}

}  // namespace homog
