// The main program of dailyprec: the precipitation program on the monthly or
// the daily station files, with the final output that writes the corrected
// daily files.
#include "dailyprec.h"

namespace homog {

void dailyprec_main() {
  precipitation_program(kDailyPrecipitationForm, [](const PrecipitationAnswers& a, PrecipitationResults& r) {
    const int S = a.station_count;
    const int Y = a.year_count;
    const int year_offset = a.start_year - 1;
    if (r.season_count == 1)
      finaludp(S, Y, a.network_name, r.period_start, r.period_end, r.break_count, r.homog_start, r.homog_end,
               r.break_year, r.break_month, r.level_jump_1, r.level_correction, r.result_series_unfilled,
               r.result_series_homog_filled, r.corrected_precipitation, r.month_flags, r.station_names, year_offset,
               a.output_items, a.one_column_output);
    else
      finalodp(S, Y, a.network_name, r.period_start, r.period_end, r.break_count, r.homog_start, r.homog_end,
               r.break_year, r.break_month, r.level_jump_1, r.level_jump_2, &r.level_correction,
               r.result_series_unfilled, r.result_series_homog_filled, r.corrected_precipitation, r.month_flags,
               r.station_names, year_offset, a.output_items, a.one_column_output, kPrecipitationItemIndicators);
  });
}

}  // namespace homog
