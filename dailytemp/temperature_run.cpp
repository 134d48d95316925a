// The tables and arrays of a temperature run, and the stages that every such
// program runs on them alike.
#include "dailytemp.h"
#include "tables.h"

namespace homog {

namespace {

// Sets up the tables of one temperature run and carries them through the processing. The
// constructor sizes them from the dialogue answers and chooses tuning, seasonal tables and storage
// by element. homogenise then writes the optional raw anomaly files and runs temperature_pipeline
// on the same members, after which homogenised_anomaly_files can write the result. The order
// matters because the pipeline reuses storage_2 for later series.
RealVector significance_table_of_the_run() {
  RealVector table;
  read_significance_table(table);
  return table;
}

StationYearTable station_year_table(const DialogueAnswers& a) {
  return StationYearTable(dim(a.station_count), dim(a.year_count), dim(kElements));
}

}  // namespace

// Year indices start at 1, so a start year of 1901 gives year_offset 1900 and index 1 means 1901.
// Only the mean or maximum element gets a sized storage_5; otherwise homogenised_series is
// initialised from storage_2.
TemperatureRun::TemperatureRun(const DialogueAnswers& a, TemperatureElement element)
    : answers(a),
      element(element),
      tuning(element == TemperatureElement::mean_or_maximum ? kTemperatureTuning : kMinimumTemperatureTuning),
      year_offset(a.start_year - 1),
      seasonal(element == TemperatureElement::mean_or_maximum ? build_seasonal_tables() : SeasonalTables{}),
      significance_table(significance_table_of_the_run()),
      monthly_series(station_year_table(a)),
      storage_2(station_year_table(a)),
      storage_3(station_year_table(a)),
      anova_input_series(station_year_table(a)),
      storage_5(element == TemperatureElement::mean_or_maximum ? station_year_table(a) : StationYearTable()),
      homogenised_series(element == TemperatureElement::mean_or_maximum ? storage_5 : storage_2),
      station_names(dim(a.station_count)),
      station_quality(dim(a.station_count)),
      period_start(dim(a.station_count)),
      period_end(dim(a.station_count)),
      month_flags(dim(a.station_count), dim(a.year_count), dim(12)),
      monthly_means(dim(a.station_count), dim(12)) {
  // Both need their size before homogenise, since raw_anomaly_files already passes them on ahead
  // of the pipeline.
  correction.homog_start.reset(dim(a.station_count));
  correction.homog_end.reset(dim(a.station_count));
}

void TemperatureRun::homogenise() {
  // Has to precede the pipeline, which later overwrites storage_2 with the level-corrected series.
  raw_anomaly_files();
  temperature_pipeline(answers.station_count, answers.year_count, answers.network_name, station_quality,
                       period_start, period_end, monthly_series, storage_2, storage_3, anova_input_series,
                       homogenised_series, month_flags, seasonal, tuning, significance_table,
                       station_names, year_offset, answers.outlier_filtering, answers.output_items, correction);
}

void TemperatureRun::raw_anomaly_files() {
  if (answers.output_items[kItemAnomalies] == 1)
    anomaly_files(answers.station_count, answers.year_count, answers.network_name, AnomalyKind::raw, storage_2,
                  month_flags, correction.homog_start, correction.homog_end, station_names, year_offset);
}

// Meaningful only after homogenise, which fills homogenised_series.
void TemperatureRun::homogenised_anomaly_files() {
  if (answers.output_items[kItemAnomalies] == 1)
    anomaly_files(answers.station_count, answers.year_count, answers.network_name, AnomalyKind::homogenised,
                  homogenised_series, month_flags, correction.homog_start, correction.homog_end, station_names,
                  year_offset);
}

}  // namespace homog
