// The stages that the monthly temperature programs (monthlytemp, monthlytmin)
// run alike around their pipelines: the dialogue without the monthly-data
// question and the daily items, the tables, the input stage on the monthly
// station files and the monthly result files.
#include <iostream>

#include "monthlytemp.h"
#include "run.h"

namespace homog {

void monthly_temperature_program(TemperatureElement element,
                                 const std::function<void(TemperatureRun&)>& homogenise) {
  Console console(std::cin, std::cout);
  DialogueAnswers answers;
  startup_dialogue(console, answers, kMonthlyTemperatureForm);

  TemperatureRun run(answers, element);
  const int S = answers.station_count;
  const int Y = answers.year_count;
  const SeasonalTables* seasonal = run.seasonal_tables();
  StationYearTable& first_filled_series = run.storage_2;
  StationYearTable& final_filled_series = run.storage_3;
  const NetworkCorrection& correction = run.correction;

  prepar1(S, Y, answers.network_name, run.station_quality, run.period_start, run.period_end, run.monthly_series,
          first_filled_series, final_filled_series, run.month_flags, run.monthly_means, seasonal, run.tuning,
          run.station_names, run.year_offset, answers.outlier_filtering);
  homogenise(run);
  run.homogenised_anomaly_files();
  finalout(S, Y, answers.network_name, run.period_start, run.period_end, correction.breaks, correction.homog_start,
           correction.homog_end, correction.level_jump, seasonal ? &correction.amplitude_jump : nullptr,
           run.homogenised_series, run.month_flags, run.monthly_means, run.station_names, run.year_offset,
           answers.output_items, answers.one_column_output);
  completion_message(answers.network_name);
}

}  // namespace homog
