// Pre-detection of one candidate: predet finds the annual breaks of the
// station on its reference sections before any correction.
//
// In: the sections (in rank order) with their weights, and columns column_1
// and column_2 / contrast_scale of the relative series (column_1 alone when a
// univariate segmentation is given). Out: the station's annual list (slot 0
// covered_start - 1, slots 1..n the last year before each break, slot n + 1
// covered_end), the squared shifts and sections of its breaks, the covered
// years, and n.
#include <algorithm>
#include <vector>

#include "core.h"
#include "detection_windows.h"

namespace homog {

void predet(int year_count, int station, IntVector& covered_start, IntVector& covered_end, int& break_count,
            IntTable& annual_break_year, const ReferenceSections& sections, const SectionSeries& relative_series,
            RealTable& annual_break_size_1, RealTable* annual_break_size_2, IntTable& annual_break_section,
            int detection_window, float contrast_scale, float penalty_ceiling, float penalty_drop,
            float penalty_exponent, int column_1, int column_2, const UnivariateSegmentation& univariate) {
  const int s = station;
  const int section_count = sections.section_count(s);
  covered_start(s) = year_count;
  covered_end(s) = 0;
  // The sentinels of the empty list during the search.
  annual_break_year(s, 0) = 0;
  annual_break_year(s, 1) = year_count;

  // A weight at or below 0.7 gives a penalty that is not finite: NaN and +inf
  // fail every criterion, -inf (an even exponent at weight 0.7) accepts the best
  // single break. The segmentation sees the value as it is.
  std::vector<float> penalty(section_count);
  for (int g = 1; g <= section_count; ++g) {
    penalty[g - 1] = section_penalty(sections.section_weight(s, g), penalty_ceiling, penalty_drop, penalty_exponent);
    covered_start(s) = std::min(covered_start(s), sections.section_first(s, g));
    covered_end(s) = std::max(covered_end(s), sections.section_last(s, g));
  }

  const AnnualColumns columns{column_1, column_2, contrast_scale, univariate};
  const AnnualBreakRow row{s, annual_break_year, annual_break_size_1, annual_break_size_2, annual_break_section};
  const int n =
      detect_annual_breaks(sections, relative_series, 1, year_count, penalty.data(), detection_window, columns, row);

  annual_break_year(s, 0) = covered_start(s) - 1;
  annual_break_year(s, n + 1) = covered_end(s);
  break_count = n;
}

}  // namespace homog
