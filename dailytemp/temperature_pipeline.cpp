// The processing stage of the mean and maximum temperature programs, from the
// input stage's series to the end of the final correction loop: the
// pre-homogenisation, the main detection, the two merges around the first
// correction and the secondary detection, the gap filling from the corrected
// neighbours, and the correction loop.
//
// In: the input stage's tables (storage 2 holds first_filled_series, storage
// 3 final_filled_series). Out: storage 2 as level_corrected_series, storage 3
// as prehom_filled_series, anova_input_series, homogenised_series, the month
// flags and, in `correction`, the homogenised periods, the final break lists
// with their jumps and last test, and the level and amplitude corrections.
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
  const IntVector& homog_start = correction.homog_start;
  const IntVector& homog_end = correction.homog_end;
  WorkingBreaks& breaks = correction.breaks;
  StationYearTable& level_corrected_series = first_filled_series;  // from the first monthly correction on

  PrehomogenisedNetwork net(S, Y);
  detection_stage(S, Y, network_name, station_quality, period_start, period_end, monthly_series,
                  first_filled_series, final_filled_series, anova_input_series, month_flags, &seasonal, tuning,
                  significance_table, station_names, year_offset, outlier_filtering, output_items, correction, net);

  // First correction.
  correction.reset_corrections(S, Y, true);
  SectionSeries level_corrected_relative_series(S, Y, kElements);
  SectionSeries homogenised_relative_series(S, Y, kElements);
  for (int s = 1; s <= S; ++s) {
    level_corrected_relative_series.reserve(s, net.sections.section_count(s));
    homogenised_relative_series.reserve(s, net.sections.section_count(s));
  }
  RealTable& break_score = correction.break_score;
  IntTable& break_keep = correction.break_keep;
  RealTable break_sd(dim(S), dim(kBreakSlots));
  RealTable section_sd(dim(S), dim(kMaxSections));
  auto level_pass = [&](int mode) {
    anova1(S, Y, net.network_start, net.network_end, period_start, period_end, homog_start, homog_end, breaks,
           anova_input_series, level_corrected_series, net.sections, net.relative_series,
           level_corrected_relative_series, month_flags, correction.level_correction, correction.level_jump,
           break_sd, section_sd, mode);
  };
  auto amplitude_pass = [&](int& mode) {
    anova2(S, Y, net.network_start, net.network_end, period_start, homog_start, homog_end, breaks,
           level_corrected_series, homogenised_series, net.sections, level_corrected_relative_series,
           homogenised_relative_series, correction.amplitude_correction, correction.level_jump,
           correction.amplitude_jump, break_keep, break_score, break_sd, mode, significance_table, seasonal,
           tuning.contrast_scale);
  };
  level_pass(correction.anova_mode);
  amplitude_pass(correction.anova_mode);

  // Secondary detection and the second merge.
  seconde(S, Y, net.short_breaks, breaks, homog_start, homog_end, net.sections, homogenised_relative_series,
          month_flags, &seasonal.seasonal_profile, tuning, outlier_filtering);
  second_merge(S, Y, homog_start, homog_end, net.network_start, net.network_end, net.short_breaks,
               net.detected_break_count, net.detected_break_priority, breaks, tuning);
  intpt3(S, Y, period_start, period_end, net.neighbour_index, net.neighbour_corr, monthly_series,
         anova_input_series, homogenised_series, month_flags, correction.level_correction,
         &correction.amplitude_correction, &seasonal.seasonal_profile);

  // Final correction loop. The level pass runs in the loop's mode (the
  // evaluation, or the re-run after a removal); the amplitude pass always
  // evaluates, and its joint test decides.
  final_correction_loop(
      correction.anova_mode, kAnovaFailed,
      [&](int& mode) {
        level_pass(mode);
        mode = kAnovaEvaluation;
        amplitude_pass(mode);
      },
      [&] { kivesz(S, breaks, break_keep, break_score); });
}

}  // namespace homog
