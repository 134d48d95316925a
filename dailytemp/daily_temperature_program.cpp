// The stages that the daily temperature programs (dailytemp, dailytmin) run
// alike around their pipelines: dialogue, tables, input stage, daily
// adjustment and result files.
#include <iostream>

#include "core.h"
#include "dailytemp.h"
#include "run.h"
#include "tables.h"

namespace homog {

void daily_temperature_program(TemperatureElement element, const std::function<void(TemperatureRun&)>& homogenise) {
  Console console(std::cin, std::cout);
  DialogueAnswers answers;
  startup_dialogue(console, answers);

  TemperatureRun run(answers, element);
  const int S = answers.station_count;
  const int Y = answers.year_count;
  const SeasonalTables* seasonal = run.seasonal_tables();
  const IntTable days_in_month = make_days_in_month(run.year_offset, Y);
  const MidMonthTables mid_month = seasonal ? build_mid_month_tables() : MidMonthTables{};
  StationYearTable& first_filled_series = run.storage_2;
  StationYearTable& final_filled_series = run.storage_3;
  StationYearTable& prehom_filled_series = run.storage_3;  // after the pipeline
  // After the pipeline: level_corrected_series, the minimum temperature's
  // homogenised_series.
  StationYearTable& level_corrected_series = run.storage_2;
  DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  const NetworkCorrection& correction = run.correction;

  prepar1d(S, Y, answers.network_name, run.station_quality, run.period_start, run.period_end, daily_series,
           filled_daily_series, run.monthly_series, first_filled_series, final_filled_series, run.month_flags,
           run.monthly_means, seasonal, run.tuning, run.station_names, days_in_month, run.year_offset,
           answers.monthly_input, answers.outlier_filtering);
  homogenise(run);

  // Daily adjustment and the result files. The homogenised days take the
  // place of the days as read and filled, which nothing reads afterwards.
  DailyTable& homogenised_daily_series = daily_series;
  DailyTable& homogenised_filled_daily_series = filled_daily_series;
  dayadj(S, Y, run.period_start, correction.homog_start, correction.homog_end, daily_series, filled_daily_series,
         correction.level_correction, seasonal ? &correction.amplitude_correction : nullptr, run.month_flags,
         prehom_filled_series, level_corrected_series, days_in_month, seasonal ? &seasonal->seasonal_profile : nullptr,
         seasonal ? &mid_month : nullptr, homogenised_daily_series, homogenised_filled_daily_series);
  run.homogenised_anomaly_files();
  finalod(S, Y, answers.network_name, run.period_start, run.period_end, correction.breaks, correction.homog_start,
          correction.homog_end, correction.level_jump, seasonal ? &correction.amplitude_jump : nullptr,
          run.homogenised_series, &homogenised_daily_series, &homogenised_filled_daily_series, run.month_flags,
          run.monthly_means, &days_in_month, run.station_names, run.year_offset, answers.output_items,
          answers.one_column_output);
  completion_message(answers.network_name);
}

}  // namespace homog
