// The main program of dailytemp: dialogue, tables, and the pipeline from the
// station files to the result files.
#include <iostream>

#include "core.h"
#include "dailytemp.h"
#include "run.h"
#include "tables.h"

namespace homog {

void dailytemp_main() {
  Console console(std::cin, std::cout);
  DialogueAnswers answers;
  startup_dialogue(console, answers);

  const SeasonalTables seasonal = build_seasonal_tables();
  const int year_offset = answers.start_year - 1;
  const int S = answers.station_count;
  const int Y = answers.year_count;
  const IntTable days_in_month = make_days_in_month(year_offset, Y);
  RealVector significance_table;
  read_significance_table(significance_table);
  const MidMonthTables mid_month = build_mid_month_tables();
  const Tuning& tuning = kTemperatureTuning;
  const std::string& network_name = answers.network_name;
  const int* output_items = answers.output_items;

  // The station-year tables. Storages 2 and 3 hold one role after another.
  StationYearTable monthly_series(dim(S), dim(Y), dim(kElements));
  StationYearTable storage_2(dim(S), dim(Y), dim(kElements));
  StationYearTable storage_3(dim(S), dim(Y), dim(kElements));
  StationYearTable anova_input_series(dim(S), dim(Y), dim(kElements));
  StationYearTable homogenised_series(dim(S), dim(Y), dim(kElements));
  StationYearTable& first_filled_series = storage_2;
  StationYearTable& level_corrected_series = storage_2;  // after the pipeline
  StationYearTable& final_filled_series = storage_3;
  StationYearTable& prehom_filled_series = storage_3;  // after the pipeline
  DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  StationNames station_names(dim(S));
  IntVector station_quality(dim(S)), period_start(dim(S)), period_end(dim(S));
  MonthFlags month_flags(dim(S), dim(Y), dim(12));
  RealTable monthly_means(dim(S), dim(12));
  NetworkCorrection correction;

  prepar1d(S, Y, network_name, station_quality, period_start, period_end, daily_series, filled_daily_series,
           monthly_series, first_filled_series, final_filled_series, month_flags, monthly_means, &seasonal, tuning,
           station_names, days_in_month, year_offset, answers.monthly_input, answers.outlier_filtering);
  temperature_pipeline(S, Y, network_name, station_quality, period_start, period_end, monthly_series,
                       first_filled_series, final_filled_series, anova_input_series, homogenised_series,
                       month_flags, seasonal, tuning, significance_table, station_names, year_offset,
                       answers.outlier_filtering, output_items, correction);

  // Daily adjustment and the result files.
  DailyTable homogenised_daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable homogenised_filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  dayadj(S, Y, period_start, correction.homog_start, correction.homog_end, daily_series, filled_daily_series,
         correction.level_correction, &correction.amplitude_correction, month_flags, prehom_filled_series,
         level_corrected_series, days_in_month, &seasonal.seasonal_profile, &mid_month, homogenised_daily_series,
         homogenised_filled_daily_series);
  if (output_items[kItemAnomalies] == 1)
    anomaly_files(S, Y, network_name, AnomalyKind::homogenised, homogenised_series, month_flags,
                  correction.homog_start, correction.homog_end, station_names, year_offset);
  finalod(S, Y, network_name, period_start, period_end, correction.breaks, correction.homog_start,
          correction.homog_end, correction.level_jump, &correction.amplitude_jump, homogenised_series,
          &homogenised_daily_series, &homogenised_filled_daily_series, month_flags, monthly_means, &days_in_month,
          station_names, year_offset, output_items, answers.one_column_output);
  completion_message(network_name);
}

}  // namespace homog
