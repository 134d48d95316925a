// The monthly temperature programs: dailytemp's stages on the monthly station
// files alone, without daily tables or daily files. monthlytemp treats the
// mean or maximum temperature; monthlytmin runs the same stages with the
// level-only forms of the minimum temperature.
#pragma once

#include <functional>
#include <string_view>

#include "dailytemp.h"

namespace homog {

// The input stage: the monthly station files (eloke), the ranking of the
// neighbours on the anomalies (spatr) and prepare_series with the seasonal
// tables; without them (null) its level-only form.
void prepar1(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
             IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
             StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
             RealTable& monthly_means, const SeasonalTables* seasonal, const Tuning& tuning,
             StationNames& station_names, int year_offset, int outlier_filtering);

// The break list and the chosen monthly result files (s, t, h, i, j): finalod
// without daily tables, so no u, v or k file is written whatever slots 5 and 6
// hold. Without amplitude jumps (null) every break record carries the level
// jump alone. Changes homogenised_series and month_flags as finalod does.
void finalout(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
              const IntVector& period_end, const WorkingBreaks& breaks, const IntVector& homog_start,
              const IntVector& homog_end, const RealTable& level_jump, const RealTable* amplitude_jump,
              StationYearTable& homogenised_series, MonthFlags& month_flags, const RealTable& monthly_means,
              const StationNames& station_names, int year_offset, const int* output_items, int one_column_output);

// A monthly temperature program from its dialogue to its completion line: the
// monthly form of the dialogue, the run's tables (no seasonal tables for the
// minimum temperature), prepar1 (its level-only form for the minimum
// temperature), `homogenise` (the raw anomaly files and the element's
// pipeline), the homogenised anomaly files, finalout (the level jumps alone
// for the minimum temperature) and the completion line.
void monthly_temperature_program(TemperatureElement element,
                                 const std::function<void(TemperatureRun&)>& homogenise);

void monthlytemp_main();

}  // namespace homog
