// The main program of monthlyprec: the precipitation program on the monthly
// station files, without the monthly-data question, with five output items
// and the final output without the daily part.
#include "monthlyprec.h"

namespace homog {

void monthlyprec_main() {
  precipitation_program(kMonthlyPrecipitationForm, [](const PrecipitationAnswers& a, PrecipitationResults& r) {
    const int year_offset = a.start_year - 1;
    if (r.season_count == 1)
      finaluup(a.station_count, a.year_count, a.network_name, r.period_start, r.period_end, r.break_count,
               r.homog_start, r.homog_end, r.break_year, r.break_month, r.level_jump_1, r.result_series_unfilled,
               r.result_series_homog_filled, r.corrected_precipitation, r.month_flags, r.station_names, year_offset,
               a.output_items, a.one_column_output);
    else
      finaloup(a.station_count, a.year_count, a.network_name, r.period_start, r.period_end, r.break_count,
               r.homog_start, r.homog_end, r.break_year, r.break_month, r.level_jump_1, *r.level_jump_2,
               r.result_series_unfilled, r.result_series_homog_filled, r.corrected_precipitation, r.month_flags,
               r.station_names, year_offset, a.output_items, a.one_column_output);
  });
}

}  // namespace homog
