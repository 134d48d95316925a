// Noise of one season per section of the level-corrected monthly relative
// series, for the significance test of the season's correction.
//
// In: the season's break counts (-1 = not homogenised), the sections, the
// monthly relative series (elements 1..12) and level_correction; out: plane
// `season` of season_section_sd (station, section, season).
#include "dailyprec.h"

namespace homog {

void relszorq(int station_count, const IntVector& season_break_count, const ReferenceSections& sections,
              const SectionSeries& relative_series, const StationYearTable& level_correction,
              Array<float, 3>& season_section_sd, const IntVector& season_of_month, int season) {
  RealVector values(dim(relative_series.year_count() * 12));
  for (int s = 1; s <= station_count; ++s) {
    if (season_break_count(s) < 0) continue;
    for (int k = 1; k <= sections.section_count(s); ++k) {
      int n = 0;
      for (int y = sections.section_first(s, k); y <= sections.section_last(s, k); ++y)
        for (int m = 1; m <= 12; ++m)
          if (season_of_month(m) == season) values(++n) = relative_series(s, k, y, m) + level_correction(s, y, m);
      float mean, sd;
      atlszor(values.data(), n, mean, sd);
      season_section_sd(s, k, season) = sd;
    }
  }
}

}  // namespace homog
