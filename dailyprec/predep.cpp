// Two-season pre-detection: predet on both seasonal relative series, element
// 1 and element 2 / contrast_scale.
#include "dailyprec.h"

namespace homog {

// Searches both seasonal elements in one predet call, so the two seasons share one list of break
// years and sections while each has its own table of break sizes.
void predep(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
            IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
            RealTable& annual_break_size_1, RealTable& annual_break_size_2, IntTable& annual_break_section,
            int detection_window, float contrast_scale, float penalty_ceiling, float penalty_drop,
            float penalty_exponent) {
  // The closing 1 and 2 pick the elements; the second size table is passed by address.
  predet(year_count, station, covered_start, covered_end, break_count, annual_break_year, sections, relative_series,
         annual_break_size_1, &annual_break_size_2, annual_break_section, detection_window, contrast_scale,
         penalty_ceiling, penalty_drop, penalty_exponent, 1, 2);
}

}  // namespace homog
