// The filled precipitation corrected by the annual season corrections, and its
// transform.
//
// In: the periods, the filled amounts (months 1..12), the two season
// corrections (the second read only for months of season 2) and the seasons
// of the months. Out: the corrected amounts (every year) and their transform
// (the period years only).
#include "dailyprec.h"

namespace homog {

void corrigp(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const StationYearTable& filled_precipitation, StationYearTable& season_corrected_precipitation,
             StationYearTable& transformed_season_corrected_precipitation, const RealTable& season_correction_1,
             const RealTable& season_correction_2, const IntVector& season_of_month) {
  for (int i = 1; i <= station_count; ++i) {
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) season_corrected_precipitation(i, y, m) = filled_precipitation(i, y, m);
    for (int y = period_start(i); y <= period_end(i); ++y)
      for (int m = 1; m <= 12; ++m) {
        const float c = season_of_month(m) == 2 ? season_correction_2(i, y) : season_correction_1(i, y);
        const float value = filled_precipitation(i, y, m) * correction_factor(c);
        season_corrected_precipitation(i, y, m) = value;
        transformed_season_corrected_precipitation(i, y, m) =
            precipitation_transform(value, TransformOrder::nine_last);
      }
  }
}

}  // namespace homog
