// Final output of monthlytmin: the break list with the level jump alone and
// the chosen monthly result files.
#include "monthlytmin.h"

namespace homog {

void finalouu(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
              const IntVector& homog_end, const RealTable& level_jump, StationYearTable& homogenised_series,
              MonthFlags& month_flags, const RealTable& monthly_means, const StationNames& station_names,
              int year_offset, const int* output_items, int one_column_output) {
  finalout(station_count, year_count, network_name, period_start, period_end, breaks, homog_start, homog_end,
           level_jump, nullptr, homogenised_series, month_flags, monthly_means, station_names, year_offset,
           output_items, one_column_output);
}

}  // namespace homog
