// The one-season output of dailyprec: finalodp with one factor per break.
#include "dailyprec.h"

namespace homog {

// Forwards a one-season run to finalodp, which does all the writing. The season-1 break count,
// year and month lists go in as the break lists, and the month flags are passed on by reference,
// so finalodp works on the caller's own table.
void finaludp(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& season_break_count_1, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& season_break_year_1, const IntTable& season_break_month_1,
              const RealTable& season_level_jump_1, const StationYearTable& level_correction,
              const StationYearTable& result_series_unfilled, const StationYearTable& result_series_homog_filled,
              const StationYearTable& corrected_precipitation, MonthFlags& month_flags,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output) {
  // The null pointer stands for the season-2 jumps, so each break gets one factor; the address of
  // level_correction switches on the daily part.
  finalodp(station_count, year_count, network_name, period_start, period_end, season_break_count_1, homog_start,
           homog_end, season_break_year_1, season_break_month_1, season_level_jump_1, nullptr, &level_correction,
           result_series_unfilled, result_series_homog_filled, corrected_precipitation, month_flags, station_names,
           year_offset, output_items, one_column_output, kPrecipitationItemIndicators);
}

}  // namespace homog
