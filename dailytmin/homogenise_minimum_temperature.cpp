// The processing stage of a minimum-temperature run on its tables.
#include "dailytemp.h"
#include "dailytmin.h"

namespace homog {

// Writes the raw anomaly files, then runs the pipeline directly on the tables held by the run, so
// its results stay there and in run.correction.
void homogenise_minimum_temperature(TemperatureRun& run, const StepBeforeLoop& before_loop) {
  const DialogueAnswers& answers = run.answers;
  // This must come first, because the pipeline overwrites storage_2, storage_3 and the month
  // flags.
  run.raw_anomaly_files();
  minimum_temperature_pipeline(answers.station_count, answers.year_count, answers.network_name, run.station_quality,
                               run.period_start, run.period_end, run.monthly_series, run.storage_2, run.storage_3,
                               run.anova_input_series, run.month_flags, run.tuning,
                               run.significance_table, run.station_names, run.year_offset,
                               answers.outlier_filtering, answers.output_items, run.correction, before_loop);
}

}  // namespace homog
