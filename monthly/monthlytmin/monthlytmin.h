// The monthly minimum-temperature program: the dialogue, tables and monthly
// stages of monthlytemp around the level-only pipeline of dailytmin, with a
// gap filling from the corrected neighbours before the final correction loop.
// Station-year rows use elements 1..13; element 14 is neither read nor
// written.
#pragma once

#include <string_view>

#include "dailytmin.h"
#include "monthlytemp.h"

namespace homog {

// The input stage: prepar1 without the seasonal element (intpt1u, relati1u,
// outlplu) on the monthly station files alone.
void prepar1u(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
              StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
              RealTable& monthly_means, const Tuning& tuning, StationNames& station_names, int year_offset,
              int outlier_filtering);

// The step of monthlytmin between the second merge and the final correction
// loop: intpt3u rewrites the run's anova_input_series from monthly_series,
// every month of flag above 6 inside the applicable period estimated from the
// neighbours of the pre-homogenisation's ranking, on homogenised_series
// (storage 2) and the level corrections as the first anovau pass left them.
StepBeforeLoop gap_filling_before_loop(TemperatureRun& run);

// finalout whose break records carry the level jump alone (18 characters).
void finalouu(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
              const IntVector& homog_end, const RealTable& level_jump, StationYearTable& homogenised_series,
              MonthFlags& month_flags, const RealTable& monthly_means, const StationNames& station_names,
              int year_offset, const int* output_items, int one_column_output);

void monthlytmin_main();

}  // namespace homog
