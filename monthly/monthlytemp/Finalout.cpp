// Final output of monthlytemp: the break list and the monthly result files.
#include "monthlytemp.h"

namespace homog {

void finalout(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
              const IntVector& homog_end, const RealTable& level_jump, const RealTable* amplitude_jump,
              StationYearTable& homogenised_series, MonthFlags& month_flags, const RealTable& monthly_means,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output) {
  // Without daily tables the j record is the year, the month and the one value.
  finalod(station_count, year_count, network_name, period_start, period_end, breaks, homog_start, homog_end,
          level_jump, amplitude_jump, homogenised_series, nullptr, nullptr, month_flags, monthly_means, nullptr,
          station_names, year_offset, output_items, one_column_output);
}

}  // namespace homog
