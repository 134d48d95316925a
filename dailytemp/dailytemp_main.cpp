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
  const Tuning tuning;
  const std::string& network_name = answers.network_name;
  const int* output_items = answers.output_items;
  const int outlier_filtering = answers.outlier_filtering;

  // The station-year tables. Storages 2 and 3 hold one role after another.
  StationYearTable monthly_series(dim(S), dim(Y), dim(kElements));
  StationYearTable storage_2(dim(S), dim(Y), dim(kElements));
  StationYearTable storage_3(dim(S), dim(Y), dim(kElements));
  StationYearTable anova_input_series(dim(S), dim(Y), dim(kElements));
  StationYearTable homogenised_series(dim(S), dim(Y), dim(kElements));
  StationYearTable& first_filled_series = storage_2;
  StationYearTable& level_corrected_series = storage_2;  // from the first monthly correction on
  StationYearTable& final_filled_series = storage_3;
  StationYearTable& prehom_filled_series = storage_3;  // from the pre-homogenisation on
  DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  StationNames station_names(dim(S));
  IntVector station_quality(dim(S)), period_start(dim(S)), period_end(dim(S));
  IntVector homog_start(dim(S)), homog_end(dim(S));
  int network_start = 0;
  int network_end = 0;
  MonthFlags month_flags(dim(S), dim(Y), dim(12));
  RealTable monthly_means(dim(S), dim(12));

  // Input stage.
  prepar1d(S, Y, network_name, station_quality, period_start, period_end, daily_series, filled_daily_series,
           monthly_series, first_filled_series, final_filled_series, month_flags, monthly_means, &seasonal, tuning,
           station_names, days_in_month, year_offset, answers.monthly_input, outlier_filtering);
  if (output_items[8] == 1)
    anomaly_files(S, Y, network_name, AnomalyKind::raw, first_filled_series, month_flags, homog_start, homog_end,
                  station_names, year_offset);

  // Pre-homogenisation.
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_corr(dim(S), dim(S));
  RealTable reference_weights(dim(S), dim(S));
  ReferenceSections sections(S);
  ShortBreakList short_breaks(S);
  SectionSeries relative_series(S, Y, kElements);
  {
    Array<float, 4> leave_one_out_series(dim(S), dim(S), dim(Y), dim(kElements));
    prehom1(S, Y, station_quality, period_start, period_end, homog_start, homog_end, network_start, network_end,
            monthly_series, first_filled_series, final_filled_series, anova_input_series, leave_one_out_series,
            month_flags, short_breaks, neighbour_corr, neighbour_index, reference_weights, sections, seasonal,
            tuning, significance_table, network_name, station_names, year_offset, outlier_filtering, output_items);

    // Main detection on the relative series against the network corrected
    // without each station.
    for (int s = 1; s <= S; ++s) relative_series.reserve(s, sections.section_count(s));
    relati3(S, homog_end, prehom_filled_series, leave_one_out_series, reference_weights, sections,
            relative_series);
  }
  int anova_mode = 2;
  IntVector detected_break_count(dim(S));
  IntTable detected_break_priority(dim(S), dim(kBreakSlots));
  WorkingBreaks breaks(S);
  homogfo(S, detected_break_count, homog_start, homog_end, breaks.break_position, sections, relative_series,
          breaks.break_size, breaks.break_section, seasonal.seasonal_profile, tuning.month_search_width,
          tuning.detection_window, tuning.contrast_scale, tuning.penalty_factor);

  // First merge: edges of short-term inhomogeneities rank above the main detection.
  for (int s = 1; s <= S; ++s) {
    for (int k = 1; k <= short_breaks.short_break_count(s); ++k) short_breaks.short_break_priority(s, k) = 2;
    for (int k = 1; k <= detected_break_count(s); ++k) detected_break_priority(s, k) = 1;
  }
  noredin(S, Y, homog_start, homog_end, short_breaks, detected_break_count, detected_break_priority, breaks,
          tuning.min_break_distance);
  noredun(S, homog_start, homog_end, network_start, network_end, breaks, tuning.network_break_window);
  for (int s = 1; s <= S; ++s) {  // the start entries: the December before homog_start
    breaks.break_year(s, 0) = homog_start(s) - 1;
    breaks.break_month(s, 0) = 12;
  }

  // First correction.
  SectionSeries level_corrected_relative_series(S, Y, kElements);
  SectionSeries homogenised_relative_series(S, Y, kElements);
  for (int s = 1; s <= S; ++s) {
    level_corrected_relative_series.reserve(s, sections.section_count(s));
    homogenised_relative_series.reserve(s, sections.section_count(s));
  }
  Array<float, 3> level_correction(dim(S), dim(Y), dim(12));
  Array<float, 3> amplitude_correction(dim(S), dim(Y), dim(12));
  RealTable level_jump(dim(S), dim(kBreakSlots)), amplitude_jump(dim(S), dim(kBreakSlots));
  RealTable break_score(dim(S), dim(kBreakSlots)), break_sd(dim(S), dim(kBreakSlots));
  IntTable break_keep(dim(S), dim(kBreakSlots));
  RealTable section_sd(dim(S), dim(kMaxSections));
  auto level_pass = [&] {
    anova1(S, Y, network_start, network_end, period_start, period_end, homog_start, homog_end, breaks,
           anova_input_series, level_corrected_series, sections, relative_series, level_corrected_relative_series,
           month_flags, level_correction, level_jump, break_sd, section_sd, anova_mode);
  };
  auto amplitude_pass = [&] {
    anova2(S, Y, network_start, network_end, period_start, homog_start, homog_end, breaks, level_corrected_series,
           homogenised_series, sections, level_corrected_relative_series, homogenised_relative_series,
           amplitude_correction, level_jump, amplitude_jump, break_keep, break_score, break_sd, anova_mode,
           significance_table, seasonal, tuning.contrast_scale);
  };
  level_pass();
  amplitude_pass();

  // Secondary detection and the second merge.
  seconde(S, Y, short_breaks, breaks, homog_start, homog_end, sections, homogenised_relative_series, month_flags,
          &seasonal.seasonal_profile, tuning, outlier_filtering);
  anova_mode = 3;
  for (int s = 1; s <= S; ++s) {
    detected_break_count(s) = breaks.break_count(s);
    for (int k = 1; k <= breaks.break_count(s); ++k) detected_break_priority(s, k) = breaks.break_priority(s, k);
    for (int k = 1; k <= short_breaks.short_break_count(s); ++k) short_breaks.short_break_priority(s, k) = 0;
  }
  noredin(S, Y, homog_start, homog_end, short_breaks, detected_break_count, detected_break_priority, breaks,
          tuning.min_break_distance);
  noredun(S, homog_start, homog_end, network_start, network_end, breaks, tuning.network_break_window);
  intpt3(S, Y, period_start, period_end, neighbour_index, neighbour_corr, monthly_series, anova_input_series,
         homogenised_series, month_flags, level_correction, &amplitude_correction, &seasonal.seasonal_profile);

  // Final correction loop: while some break fails the significance test,
  // remove some of the failing ones and correct again.
  for (;;) {
    level_pass();
    anova_mode = 3;
    amplitude_pass();
    if (anova_mode != 4) break;
    kivesz(S, breaks, break_keep, break_score);
  }

  // Daily adjustment and the result files.
  DailyTable homogenised_daily_series(dim(S), dim(Y), dim(12), dim(31));
  DailyTable homogenised_filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  dayadj(S, Y, period_start, homog_start, homog_end, daily_series, filled_daily_series, level_correction,
         &amplitude_correction, month_flags, prehom_filled_series, level_corrected_series, days_in_month,
         &seasonal.seasonal_profile, &mid_month, homogenised_daily_series, homogenised_filled_daily_series);
  if (output_items[8] == 1)
    anomaly_files(S, Y, network_name, AnomalyKind::homogenised, homogenised_series, month_flags, homog_start,
                  homog_end, station_names, year_offset);
  finalod(S, Y, network_name, period_start, period_end, breaks, homog_start, homog_end, level_jump,
          &amplitude_jump, homogenised_series, &homogenised_daily_series, &homogenised_filled_daily_series,
          month_flags, monthly_means, &days_in_month, station_names, year_offset, output_items,
          answers.one_column_output);
  completion_message(network_name);
}

}  // namespace homog
