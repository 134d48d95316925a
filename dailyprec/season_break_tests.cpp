// The significance test of every break of one season after a pass of its
// correction.
//
// In: the season's lists (count, year, month and section of slots 0..n + 1),
// its jumps and the noise of its sections (plane `season`). Out: break_keep
// (slots 1..n + 1) and break_score (1..n) of every station with a count of 0
// or more, and flat_level_jump, one entry per break in station and slot order.
#include <cmath>

#include "dailyprec.h"
#include "monthly_model.h"

namespace homog {

bool season_break_tests(int station_count, const WorkingBreaks& season_breaks, const RealTable& season_level_jump,
                        const Array<float, 3>& season_section_sd, int season, const RealVector& significance_table,
                        IntTable& break_keep, RealTable& break_score, RealVector& flat_level_jump) {
  bool failed = false;
  int k = 0;
  for (int s = 1; s <= station_count; ++s) {
    const int n = season_breaks.break_count(s);
    if (n < 0) continue;
    for (int j = 1; j <= n; ++j) {
      flat_level_jump(++k) = season_level_jump(s, j);
      // Slots 0 and n + 1 are the season's start and closing entries, so the
      // first and the last segment reach the ends of the homogenised period.
      float before, after;
      break_segment_lengths(season_breaks, s, j, before, after);
      const float noise = season_section_sd(s, season_breaks.break_section(s, j), season);
      if (break_test(before, after, std::fabs(season_level_jump(s, j)), noise, significance_table,
                     kPrecipitationBreakThreshold, break_keep(s, j), break_score(s, j)))
        failed = true;
    }
    break_keep(s, n + 1) = 1;  // the end of the station's last run of failing breaks
  }
  return failed;
}

}  // namespace homog
