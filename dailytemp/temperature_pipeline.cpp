// The processing stage of the mean and maximum temperature programs, from the
// input stage's series to the end of the final correction loop: the raw
// anomaly files, the pre-homogenisation, the main detection, the two merges
// around the first correction and the secondary detection, the gap filling
// from the corrected neighbours, and the correction loop.
//
// In: the input stage's tables (storage 2 holds first_filled_series, storage
// 3 final_filled_series). Out: storage 2 as level_corrected_series, storage 3
// as prehom_filled_series, anova_input_series, homogenised_series, the month
// flags and, in `correction`, the homogenised periods, the final break lists
// with their jumps and the level and amplitude corrections.
#include "core.h"
#include "dailytemp.h"

namespace homog {

void temperature_pipeline(int station_count, int year_count, std::string_view network_name,
                          IntVector& station_quality, const IntVector& period_start, const IntVector& period_end,
                          const StationYearTable& monthly_series, StationYearTable& first_filled_series,
                          StationYearTable& final_filled_series, StationYearTable& anova_input_series,
                          StationYearTable& homogenised_series, MonthFlags& month_flags,
                          const SeasonalTables& seasonal, const Tuning& tuning, const RealVector& significance_table,
                          const StationNames& station_names, int year_offset, int outlier_filtering,
                          const int* output_items, NetworkCorrection& correction) {
  const int S = station_count;
  const int Y = year_count;
  IntVector& homog_start = correction.homog_start;
  IntVector& homog_end = correction.homog_end;
  WorkingBreaks& breaks = correction.breaks;
  int& anova_mode = correction.anova_mode;
  StationYearTable& level_corrected_series = first_filled_series;  // from the first monthly correction on
  StationYearTable& prehom_filled_series = final_filled_series;    // from the pre-homogenisation on

  homog_start.reset(dim(S));
  homog_end.reset(dim(S));
  if (output_items[kItemAnomalies] == 1)
    anomaly_files(S, Y, network_name, AnomalyKind::raw, first_filled_series, month_flags, homog_start, homog_end,
                  station_names, year_offset);

  // Pre-homogenisation.
  int network_start = 0;
  int network_end = 0;
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_corr(dim(S), dim(S));
  RealTable reference_weights(dim(S), dim(S));
  ReferenceSections sections(S);
  ShortBreakList short_breaks(S);
  SectionSeries relative_series(S, Y, kElements);
  {
    // The largest table of the run lives only until the relative series
    // against it are made.
    Array<float, 4> leave_one_out_series(dim(S), dim(S), dim(Y), dim(kElements));
    prehom1(S, Y, station_quality, period_start, period_end, homog_start, homog_end, network_start, network_end,
            monthly_series, first_filled_series, final_filled_series, anova_input_series, leave_one_out_series,
            month_flags, short_breaks, neighbour_corr, neighbour_index, reference_weights, sections, &seasonal,
            tuning, significance_table, network_name, station_names, year_offset, outlier_filtering, output_items);

    // Main detection on the relative series against the network corrected
    // without each station.
    for (int s = 1; s <= S; ++s) relative_series.reserve(s, sections.section_count(s));
    relati3(S, homog_end, prehom_filled_series, leave_one_out_series, reference_weights, sections,
            relative_series);
  }
  anova_mode = kAnovaFirstPass;
  IntVector detected_break_count(dim(S));
  IntTable detected_break_priority(dim(S), dim(kBreakSlots));
  breaks.reset(S);
  homogfo(S, detected_break_count, homog_start, homog_end, breaks.break_position, sections, relative_series,
          breaks.break_size, breaks.break_section, seasonal.seasonal_profile, tuning.month_search_width,
          tuning.detection_window, tuning.contrast_scale, tuning.penalty_factor);
  first_merge(S, Y, homog_start, homog_end, network_start, network_end, short_breaks, detected_break_count,
              detected_break_priority, breaks, tuning);

  // First correction.
  correction.level_correction.reset(dim(S), dim(Y), dim(12));
  correction.amplitude_correction.reset(dim(S), dim(Y), dim(12));
  correction.level_jump.reset(dim(S), dim(kBreakSlots));
  correction.amplitude_jump.reset(dim(S), dim(kBreakSlots));
  SectionSeries level_corrected_relative_series(S, Y, kElements);
  SectionSeries homogenised_relative_series(S, Y, kElements);
  for (int s = 1; s <= S; ++s) {
    level_corrected_relative_series.reserve(s, sections.section_count(s));
    homogenised_relative_series.reserve(s, sections.section_count(s));
  }
  RealTable break_score(dim(S), dim(kBreakSlots)), break_sd(dim(S), dim(kBreakSlots));
  IntTable break_keep(dim(S), dim(kBreakSlots));
  RealTable section_sd(dim(S), dim(kMaxSections));
  auto level_pass = [&](int mode) {
    anova1(S, Y, network_start, network_end, period_start, period_end, homog_start, homog_end, breaks,
           anova_input_series, level_corrected_series, sections, relative_series, level_corrected_relative_series,
           month_flags, correction.level_correction, correction.level_jump, break_sd, section_sd, mode);
  };
  auto amplitude_pass = [&](int& mode) {
    anova2(S, Y, network_start, network_end, period_start, homog_start, homog_end, breaks, level_corrected_series,
           homogenised_series, sections, level_corrected_relative_series, homogenised_relative_series,
           correction.amplitude_correction, correction.level_jump, correction.amplitude_jump, break_keep,
           break_score, break_sd, mode, significance_table, seasonal, tuning.contrast_scale);
  };
  level_pass(anova_mode);
  amplitude_pass(anova_mode);

  // Secondary detection and the second merge.
  seconde(S, Y, short_breaks, breaks, homog_start, homog_end, sections, homogenised_relative_series, month_flags,
          &seasonal.seasonal_profile, tuning, outlier_filtering);
  second_merge(S, Y, homog_start, homog_end, network_start, network_end, short_breaks, detected_break_count,
               detected_break_priority, breaks, tuning);
  intpt3(S, Y, period_start, period_end, neighbour_index, neighbour_corr, monthly_series, anova_input_series,
         homogenised_series, month_flags, correction.level_correction, &correction.amplitude_correction,
         &seasonal.seasonal_profile);

  // Final correction loop. The level pass runs in the loop's mode (the
  // evaluation, or the re-run after a removal); the amplitude pass always
  // evaluates, and its joint test decides.
  final_correction_loop(
      anova_mode, kAnovaFailed,
      [&](int& mode) {
        level_pass(mode);
        mode = kAnovaEvaluation;
        amplitude_pass(mode);
      },
      [&] { kivesz(S, breaks, break_keep, break_score); });
}

}  // namespace homog
