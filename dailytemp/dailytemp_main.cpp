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

  TemperatureRun run(answers);
  const int S = answers.station_count;
  const int Y = answers.year_count;
  const IntTable days_in_month = make_days_in_month(run.year_offset, Y);
  const MidMonthTables mid_month = build_mid_month_tables();
  StationYearTable& first_filled_series = run.storage_2;
  StationYearTable& level_corrected_series = run.storage_2;  // after the pipeline
  StationYearTable& final_filled_series = run.storage_3;
  StationYearTable& prehom_filled_series = run.storage_3;  // after the pipeline
  DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  const NetworkCorrection& correction = run.correction;

  prepar1d(S, Y, answers.network_name, run.station_quality, run.period_start, run.period_end, daily_series,
           filled_daily_series, run.monthly_series, first_filled_series, final_filled_series, run.month_flags,
           run.monthly_means, &run.seasonal, kTemperatureTuning, run.station_names, days_in_month, run.year_offset,
           answers.monthly_input, answers.outlier_filtering);
  run.homogenise();

  // Daily adjustment and the result files.
  DailyTable homogenised_daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable homogenised_filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  dayadj(S, Y, run.period_start, correction.homog_start, correction.homog_end, daily_series, filled_daily_series,
         correction.level_correction, &correction.amplitude_correction, run.month_flags, prehom_filled_series,
         level_corrected_series, days_in_month, &run.seasonal.seasonal_profile, &mid_month, homogenised_daily_series,
         homogenised_filled_daily_series);
  run.homogenised_anomaly_files();
  finalod(S, Y, answers.network_name, run.period_start, run.period_end, correction.breaks, correction.homog_start,
          correction.homog_end, correction.level_jump, &correction.amplitude_jump, run.homogenised_series,
          &homogenised_daily_series, &homogenised_filled_daily_series, run.month_flags, run.monthly_means,
          &days_in_month, run.station_names, run.year_offset, answers.output_items, answers.one_column_output);
  completion_message(answers.network_name);
}

}  // namespace homog
