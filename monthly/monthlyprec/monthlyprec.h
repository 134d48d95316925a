// The monthly precipitation program: dailyprec's stages on monthly files, with
// no daily output.
#pragma once

#include <string_view>

#include "dailyprec.h"

namespace homog {

// --------------------------------------------------------- final output

// The slot of output_items that chooses the indicator file i.
inline constexpr int kMonthlyPrecipitationItemIndicators = 5;

// finalodp without the daily part: the break list with two factors per break,
// s, t, h, i (slot 5) and, with one_column_output 1, j and x. No daily file
// is read and no z or k file is written.
void finaloup(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& break_count, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& merged_break_year, const IntTable& merged_break_month,
              const RealTable& season_level_jump_1, const RealTable& season_level_jump_2,
              const StationYearTable& result_series_unfilled, const StationYearTable& result_series_homog_filled,
              const StationYearTable& corrected_precipitation, MonthFlags& month_flags,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output);

// The one-season form: one factor per break.
void finaluup(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const IntVector& season_break_count_1, const IntVector& homog_start,
              const IntVector& homog_end, const IntTable& season_break_year_1, const IntTable& season_break_month_1,
              const RealTable& season_level_jump_1, const StationYearTable& result_series_unfilled,
              const StationYearTable& result_series_homog_filled, const StationYearTable& corrected_precipitation,
              MonthFlags& month_flags, const StationNames& station_names, int year_offset, const int* output_items,
              int one_column_output);

// ------------------------------------------------------------ main program

// The main program of monthlyprec: the precipitation program on the monthly
// files (prepap1 always), with the dialogue of kMonthlyPrecipitationForm and
// finaluup (one season) or finaloup (two seasons) for the final output.
void monthlyprec_main();

}  // namespace homog
