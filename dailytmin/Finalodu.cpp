// Final output of dailytmin: the break list with the level jump alone and the
// chosen result files.
#include "dailytemp.h"
#include "dailytmin.h"

namespace homog {

// Hands its arguments on to finalod in the same order and puts a null pointer right after
// level_jump, since a level-only run has no second jump table to offer. It adds no check and keeps
// no state.
void finalodu(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
              const IntVector& homog_end, const RealTable& level_jump, StationYearTable& homogenised_series,
              const DailyTable& homogenised_daily_series, DailyTable& homogenised_filled_daily_series,
              MonthFlags& month_flags, const RealTable& monthly_means, const IntTable& days_in_month,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output) {
  // The two daily tables and days_in_month go by address because finalod takes them as pointers;
  // they remain the caller's objects.
  finalod(station_count, year_count, network_name, period_start, period_end, breaks, homog_start, homog_end,
          level_jump, nullptr, homogenised_series, &homogenised_daily_series, &homogenised_filled_daily_series,
          month_flags, monthly_means, &days_in_month, station_names, year_offset, output_items, one_column_output);
}

}  // namespace homog
