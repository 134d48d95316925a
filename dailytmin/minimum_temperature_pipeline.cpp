// The processing stage of the minimum-temperature programs, from the input
// stage's series to the end of the final correction loop: the level-only
// pre-homogenisation, the one-series detection, the two merges around the
// first level correction and the secondary detection, an optional step of the
// caller, and the correction loop driven by anovau alone.
//
// In: the input stage's tables (storage 2 holds first_filled_series, storage
// 3 final_filled_series). Out: storage 2 as homogenised_series (from the first
// anovau pass on), storage 3 as prehom_filled_series, anova_input_series as
// the pre-homogenisation left it (unless the step before the loop rewrites
// it), the month flags and, in `correction`, the homogenised periods, the final
// break lists with their level jumps and last test, and the level corrections.
#include "core.h"
#include "dailytemp.h"
#include "dailytmin.h"

namespace homog {

void minimum_temperature_pipeline(int station_count, int year_count, std::string_view network_name,
                                  IntVector& station_quality, const IntVector& period_start,
                                  const IntVector& period_end, const StationYearTable& monthly_series,
                                  StationYearTable& first_filled_series, StationYearTable& final_filled_series,
                                  StationYearTable& anova_input_series, MonthFlags& month_flags,
                                  const Tuning& tuning, const RealVector& significance_table,
                                  const StationNames& station_names, int year_offset, int outlier_filtering,
                                  const int* output_items, NetworkCorrection& correction,
                                  const StepBeforeLoop& before_loop) {
  const int S = station_count;
  const int Y = year_count;
  StationYearTable& homogenised_series = first_filled_series;  // from the first anovau pass on
  const IntVector& homog_start = correction.homog_start;
  const IntVector& homog_end = correction.homog_end;
  WorkingBreaks& breaks = correction.breaks;

  // The level-only forms: prehom1u, relati3u and homogfu.
  PrehomogenisedNetwork net(S, Y);
  detection_stage(S, Y, network_name, station_quality, period_start, period_end, monthly_series,
                  first_filled_series, final_filled_series, anova_input_series, month_flags, nullptr, tuning,
                  significance_table, station_names, year_offset, outlier_filtering, output_items, correction, net);

  // First correction: the level alone, without a test.
  RealTable section_sd(dim(S), dim(kMaxSections));
  SectionSeries level_corrected_relative_series(S, Y, kElements);
  for (int s = 1; s <= S; ++s) level_corrected_relative_series.reserve(s, net.sections.section_count(s));
  correction.reset_corrections(S, Y, false);
  const CorrectionPass correction_pass = [&](int& mode) {
    anovau(S, Y, net.network_start, net.network_end, period_start, period_end, homog_start, homog_end, breaks,
           anova_input_series, homogenised_series, net.sections, net.relative_series,
           level_corrected_relative_series, month_flags, correction.break_score, correction.break_keep,
           correction.level_correction, correction.level_jump, section_sd, significance_table, mode);
  };
  correction_pass(correction.anova_mode);

  // Secondary detection and the second merge; no gap filling follows unless
  // the caller asks for a step here.
  secondeu(S, Y, net.short_breaks, breaks, homog_start, homog_end, net.sections, level_corrected_relative_series,
           month_flags, tuning, outlier_filtering);
  second_merge(S, Y, homog_start, homog_end, net.network_start, net.network_end, net.short_breaks,
               net.detected_break_count, net.detected_break_priority, breaks, tuning);
  if (before_loop) before_loop(net.neighbour_index, net.neighbour_corr);

  // Final correction loop: anovau tests every break and corrects only when
  // none fails.
  final_correction_loop(correction.anova_mode, kAnovaLevelFailed, correction_pass,
                        [&] { kivesz(S, breaks, correction.break_keep, correction.break_score); });
}

}  // namespace homog
