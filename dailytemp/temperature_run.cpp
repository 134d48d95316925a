// The tables and arrays of a mean or maximum temperature run, and the two
// stages that every such program runs on them alike.
#include "dailytemp.h"
#include "tables.h"

namespace homog {

namespace {

RealVector significance_table_of_the_run() {
  RealVector table;
  read_significance_table(table);
  return table;
}

}  // namespace

TemperatureRun::TemperatureRun(const DialogueAnswers& a)
    : answers(a),
      year_offset(a.start_year - 1),
      seasonal(build_seasonal_tables()),
      significance_table(significance_table_of_the_run()),
      monthly_series(dim(a.station_count), dim(a.year_count), dim(kElements)),
      storage_2(dim(a.station_count), dim(a.year_count), dim(kElements)),
      storage_3(dim(a.station_count), dim(a.year_count), dim(kElements)),
      anova_input_series(dim(a.station_count), dim(a.year_count), dim(kElements)),
      homogenised_series(dim(a.station_count), dim(a.year_count), dim(kElements)),
      station_names(dim(a.station_count)),
      station_quality(dim(a.station_count)),
      period_start(dim(a.station_count)),
      period_end(dim(a.station_count)),
      month_flags(dim(a.station_count), dim(a.year_count), dim(12)),
      monthly_means(dim(a.station_count), dim(12)) {}

void TemperatureRun::homogenise() {
  temperature_pipeline(answers.station_count, answers.year_count, answers.network_name, station_quality,
                       period_start, period_end, monthly_series, storage_2, storage_3, anova_input_series,
                       homogenised_series, month_flags, seasonal, kTemperatureTuning, significance_table,
                       station_names, year_offset, answers.outlier_filtering, answers.output_items, correction);
}

void TemperatureRun::homogenised_anomaly_files() {
  if (answers.output_items[kItemAnomalies] == 1)
    anomaly_files(answers.station_count, answers.year_count, answers.network_name, AnomalyKind::homogenised,
                  homogenised_series, month_flags, correction.homog_start, correction.homog_end, station_names,
                  year_offset);
}

}  // namespace homog
