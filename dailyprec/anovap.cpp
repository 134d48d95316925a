// Monthly ANOVA of one season of the transformed precipitation: the level
// correction of the season's months and the level jumps of the season's
// working list. It corrects no series and tests no break.
//
// In: the season's lists (year and month of slots 0..n + 1), the transformed
// values. In/out: level_correction (the other season's months are kept),
// month_flags (1 and 2 -> 3 for the months used, 11 in the walked year). Out:
// level_jump, entries 1..n of every station.
#include "dailyprec.h"
#include "monthly_model.h"

namespace homog {

void anovap(int station_count, int year_count, int network_start, int network_end, const IntVector& period_start,
            const IntVector& homog_start, const IntVector& homog_end, const WorkingBreaks& season_breaks,
            const StationYearTable& transformed_precipitation, const IntVector& season_of_month, int season,
            StationYearTable& level_correction, RealTable& level_jump, MonthFlags& month_flags) {
  MonthMask months{};
  int first_month = 0;  // the season's smallest month number
  for (int m = 12; m >= 1; --m) {
    months[m] = season_of_month(m) == season;
    if (months[m]) first_month = m;
  }
  HOMOG_CHECK(first_month != 0);

  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m)
        if (months[m]) level_correction(s, y, m) = 0.0f;

  // The start entries bound the intervals; the closing entry is the end of
  // the last segment.
  MonthlyModel model(station_count, year_count, network_start, network_end, homog_start, homog_end, season_breaks,
                     MarkPolicy::precipitation);
  model.fit(transformed_precipitation, months, &month_flags);
  for (int s = 1; s <= station_count; ++s)
    for (int b = 1; b <= season_breaks.break_count(s); ++b) level_jump(s, b) = model.jump(s, b);
  for (int j = 1; j <= model.segment_count(); ++j) model.write_correction(j, level_correction, months);

  // Only stations with a correction of at least 0.1 are extended and walked;
  // the fourth missing month of the walk keeps its correction.
  const MonthlyExtension rule{months, first_month, false, false};
  for (int s = 1; s <= station_count; ++s)
    extend_backward(
        level_correction, s, season_breaks.break_count(s) >= 0, period_start(s), true, homog_start(s),
        homog_end(s), rule, [](int, int, float) {},
        [&](int y, int m) { return month_flags(s, y, m) == kFlagMissing; },
        [&](int y, int m, float, bool) { month_flags(s, y, m) = kFlagWalked; });
}

}  // namespace homog
