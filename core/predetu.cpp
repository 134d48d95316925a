// One-series pre-detection: predetu is predet on one column of the relative
// series, segmented by optsgmu.
#include "core.h"

namespace homog {

void predetu(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
             IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& annual_break_size_1, IntTable& annual_break_section, int detection_window,
             float penalty_ceiling, float penalty_drop, float penalty_exponent, int column) {
  // The univariate form reads column_1 only and has no contrast to scale.
  predet(year_count, station, covered_start, covered_end, break_count, annual_break_year, sections, relative_series,
         annual_break_size_1, nullptr, annual_break_section, detection_window, 1.0f, penalty_ceiling, penalty_drop,
         penalty_exponent, column, column, optsgmu);
}

}  // namespace homog
