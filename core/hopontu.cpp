// One-series month refinement: hopontu places every annual break at the best
// split of its 48 monthly relative values into two constant levels (ssebrku),
// the values taken as they are.
//
// In/out as hopont, without the seasonal profile.
#include "core.h"
#include "month_refinement.h"

namespace homog {

namespace {

int level_split(const float* window, int month_search_width) {
  int c = 0;
  ssebrku(window, 48, month_search_width, c);
  return c;
}

}  // namespace

void hopontu(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
             IntTable& break_position, const ReferenceSections& sections, const SectionSeries& relative_series,
             int month_search_width) {
  const MonthRefinement refinement{false, level_split};
  refine_break_months(station_count, detected_break_count, annual_list, break_position, sections, relative_series,
                      month_search_width, refinement);
}

}  // namespace homog
