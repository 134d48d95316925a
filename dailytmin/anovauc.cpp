// Leave-one-out slice of the level-only network: elements 1..13.
#include "dailytmin.h"

namespace homog {

// Delegates the slice for the omitted station to anova1c, adding only the closing 13. That bounds
// the copy to twelve months plus the annual mean, so element 14 of the slice keeps its old
// content.
void anovauc(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             LeaveOneOutSlice& leave_one_out_slice) {
  anova1c(station_count, year_count, omitted, network_start, network_end, period_start, homog_start, homog_end,
          reduced_count, reduced_year, series, leave_one_out_slice, 13);
}

}  // namespace homog
