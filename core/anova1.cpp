// Monthly ANOVA of the series level: the level correction of every station for
// the breaks of its working list, the corrected series, the break sizes and,
// in the evaluation passes, the section and break noise of the break test.
#include "core.h"
#include "monthly_model.h"

namespace homog {

// anova_mode 2: first pass; 3: evaluation pass (section noise recomputed);
// 4: re-run after a removal (relative series untouched, the noise of the
// last pass in mode 3 gathered through the shortened break_section).
void anova1(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
            const WorkingBreaks& breaks, const StationYearTable& anova_input_series,
            StationYearTable& level_corrected_series, const ReferenceSections& sections,
            const SectionSeries& relative_series, SectionSeries& level_corrected_relative_series,
            MonthFlags& month_flags, Array<float, 3>& level_correction, RealTable& level_jump, RealTable& break_sd,
            RealTable& section_sd, int anova_mode) {
  fit_level_correction(station_count, year_count, network_start, network_end, homog_start, homog_end, breaks,
                       anova_input_series, level_corrected_series, month_flags, level_correction, level_jump);

  correct_level_series(station_count, period_start, period_end, homog_start, homog_end, breaks, anova_input_series,
                       level_corrected_series, month_flags, level_correction);

  if (anova_mode != kAnovaFailed)
    correct_relative_series(station_count, breaks, sections, relative_series, level_correction,
                            level_corrected_relative_series, anova_mode == kAnovaEvaluation ? &section_sd : nullptr);
  if (anova_mode != kAnovaFirstPass)
    for (int s = 1; s <= station_count; ++s)
      for (int b = 1; b <= breaks.break_count(s); ++b) break_sd(s, b) = section_sd(s, breaks.break_section(s, b));
}

}  // namespace homog
