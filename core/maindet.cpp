// Main detection of one station: maindet finds the annual breaks of the
// station on its final relative series within its homogenised period.
//
// In: homog_start, homog_end, the sections and columns column_1 and
// column_2 / contrast_scale of the relative series (column_1 alone when a
// univariate segmentation is given). Out: the station's annual list (slot 0
// homog_start - 1, slots 1..n the last year before each break, slot n + 1
// homog_end), break_size (shift_1^2 + shift_2^2, or shift^2) and
// break_section of slots 1..n, and n.
#include <vector>

#include "core.h"
#include "detection_windows.h"

namespace homog {

void maindet(int station, const IntVector& homog_start, const IntVector& homog_end, int& break_count,
             IntTable& annual_list, const ReferenceSections& sections, const SectionSeries& relative_series,
             RealTable& break_size, IntTable& break_section, int detection_window, float contrast_scale,
             float penalty_factor, int column_1, int column_2,
             const UnivariateSegmentation& univariate) {
  const int s = station;
  annual_list(s, 0) = homog_start(s) - 1;
  annual_list(s, 1) = homog_end(s);
  const std::vector<float> penalty(sections.section_count(s), penalty_factor);
  const AnnualColumns columns{column_1, column_2, contrast_scale, univariate};
  const AnnualBreakRow row{s, annual_list, break_size, nullptr, break_section};
  break_count = detect_annual_breaks(sections, relative_series, homog_start(s), homog_end(s), penalty.data(),
                                     detection_window, columns, row);
}

}  // namespace homog
