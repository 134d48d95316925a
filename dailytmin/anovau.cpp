// Monthly ANOVA of the minimum temperature: the level correction of every
// station for the breaks of its working list, with the significance test of
// every break built in. Unlike anova1, the level-corrected relative series are
// formed from the correction before its backward extension, and the test
// comes before the series is corrected: a pass in which a break fails
// corrects nothing.
#include <cmath>

#include "dailytmin.h"
#include "monthly_model.h"

namespace homog {

namespace {

// A break scoring below this fails the level-only test.
constexpr float kLevelBreakThreshold = 0.476f;

}  // namespace

void anovau(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& homogenised_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, RealTable& break_score, IntTable& break_keep, Array<float, 3>& level_correction,
            RealTable& level_jump, RealTable& section_sd, const RealVector& significance_table, int& anova_mode) {
  // The closing slot, which the removal of rejected breaks reads as the end
  // of a run.
  for (int s = 1; s <= station_count; ++s)
    if (breaks.break_count(s) >= 0) break_keep(s, breaks.break_count(s) + 1) = 1;
  fit_level_correction(station_count, year_count, network_start, network_end, homog_start, homog_end, breaks,
                       anova_input_series, homogenised_series, month_flags, level_correction, level_jump);

  // Years of a section before homog_start carry correction 0 here.
  if (anova_mode == kAnovaFirstPass || anova_mode == kAnovaEvaluation)
    correct_relative_series(station_count, breaks, sections, relative_series, level_correction,
                            level_corrected_relative_series, anova_mode == kAnovaEvaluation ? &section_sd : nullptr);

  // The first pass tests nothing: break_keep (but the closing slots) and
  // break_score keep what they held. Every break is tested, also after a
  // failure.
  if (anova_mode != kAnovaFirstPass) {
    bool failed = false;
    for (int s = 1; s <= station_count; ++s)
      for (int b = 1; b <= breaks.break_count(s); ++b) {
        float before = 0.0f;
        float after = 0.0f;
        break_segment_lengths(breaks, s, b, before, after);
        const float noise = section_sd(s, breaks.break_section(s, b));
        if (break_test(before, after, std::fabs(level_jump(s, b)), noise, significance_table, kLevelBreakThreshold,
                       break_keep(s, b), break_score(s, b)))
          failed = true;
      }
    if (failed) {
      anova_mode = kAnovaLevelFailed;
      return;
    }
  }

  correct_level_series(station_count, period_start, period_end, homog_start, homog_end, breaks, anova_input_series,
                       homogenised_series, month_flags, level_correction);
}

}  // namespace homog
