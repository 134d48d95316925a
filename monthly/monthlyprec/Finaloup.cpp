// The two-season output of monthlyprec: finalodp without the daily part.
#include "monthlyprec.h"

namespace homog {

// Writes the results of a two-season run by passing them to finalodp with the daily input switched
// off. The tables stay the caller's, and month_flags is passed on as modifiable, unlike the other
// tables.
void finaloup(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& break_count, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& merged_break_year, const IntTable& merged_break_month,
              const RealTable& season_level_jump_1, const RealTable& season_level_jump_2,
              const StationYearTable& result_series_unfilled, const StationYearTable& result_series_homog_filled,
              const StationYearTable& corrected_precipitation, MonthFlags& month_flags,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output) {
  // The address of season_level_jump_2 is never null, so each break gets its second factor; the
  // null after it stands for the daily part. The last argument, 5, is the output_items slot that
  // chooses the indicator file.
  finalodp(station_count, year_count, network_name, period_start, period_end, break_count, homog_start, homog_end,
           merged_break_year, merged_break_month, season_level_jump_1, &season_level_jump_2, nullptr,
           result_series_unfilled, result_series_homog_filled, corrected_precipitation, month_flags, station_names,
           year_offset, output_items, one_column_output, kMonthlyPrecipitationItemIndicators);
}

}  // namespace homog
