// Coverage check of the one-series pre-detection lists.
#include "dailytmin.h"

namespace homog {

// Runs ieaiez on a single size table, with null in the slot after annual_break_size_1 and true as
// the closing argument. The break lists, homogenised periods, network limits and gap flag are the
// caller's own variables, changed in place.
void ieaiezu(int station_count, int year_count, IntVector& annual_break_count, IntTable& annual_break_year,
             RealTable& annual_break_size_1, IntTable& annual_break_section, const IntVector& covered_start,
             const IntVector& covered_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
             int& network_end, int& middle_gap_flag, int span) {
  ieaiez(station_count, year_count, annual_break_count, annual_break_year, annual_break_size_1, nullptr,
         annual_break_section, covered_start, covered_end, homog_start, homog_end, network_start, network_end,
         middle_gap_flag, span, true);
}

}  // namespace homog
