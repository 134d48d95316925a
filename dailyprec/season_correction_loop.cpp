// The correction loop of one precipitation season: the season's ANOVA and the
// test of its breaks, repeated after the removal of rejected breaks until none
// fails.
//
// In/out: the season's working lists and flat ids (breaks removed),
// level_correction (the season's months), season_level_jump, plane `season` of
// season_section_sd, break_keep, break_score, flat_level_jump and the month
// flags (as anovap leaves them).
#include "dailyprec.h"

namespace homog {

int season_correction_loop(int station_count, int year_count, int network_start, int network_end,
                           const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
                           WorkingBreaks& season_breaks, FlatBreakIds& ids,
                           const StationYearTable& transformed_precipitation, const ReferenceSections& sections,
                           const SectionSeries& relative_series, const IntVector& season_of_month, int season,
                           const RealVector& significance_table, StationYearTable& level_correction,
                           RealTable& season_level_jump, Array<float, 3>& season_section_sd, IntTable& break_keep,
                           RealTable& break_score, RealVector& flat_level_jump, MonthFlags& month_flags) {
  int passes = 0;
  int mode = kAnovaEvaluation;
  final_correction_loop(
      mode, kAnovaLevelFailed,
      [&](int& pass_mode) {
        anovap(station_count, year_count, network_start, network_end, period_start, homog_start, homog_end,
               season_breaks, transformed_precipitation, season_of_month, season, level_correction,
               season_level_jump, month_flags);
        // The noise is measured once, on the corrections of the season's full
        // list.
        if (++passes == 1)
          relszorq(station_count, season_breaks.break_count, sections, relative_series, level_correction,
                   season_section_sd, season_of_month, season);
        const bool failed = season_break_tests(station_count, season_breaks, season_level_jump, season_section_sd,
                                               season, significance_table, break_keep, break_score,
                                               flat_level_jump);
        pass_mode = failed ? kAnovaLevelFailed : kAnovaEvaluation;
      },
      [&] { kiveszp(station_count, season_breaks, ids, break_keep, break_score); });
  return passes;
}

}  // namespace homog
