// The transformed precipitation series and their seasonal sums.
#include "precipitation.h"

namespace homog {

// Transforms each month of a station's period on its own, while a seasonal value is the transform
// of the summed untransformed months, not a sum of transformed ones. Years outside the period keep
// what the tables held.
void transz1(int station_count, const IntVector& period_start, const IntVector& period_end, const Seasons* seasons,
             const StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation,
             StationYearTable* transformed_seasonal_precipitation) {
  constexpr TransformOrder order = TransformOrder::nine_first;
  for (int s = 1; s <= station_count; ++s) {
    for (int y = period_start(s); y <= period_end(s); ++y) {
      float sum[3] = {0.0f, 0.0f, 0.0f};  // seasons 1 and 2
      for (int m = 1; m <= 12; ++m) {
        const float x = filled_precipitation(s, y, m);
        if (seasons) sum[seasons->season_of_month(m)] += x;
        transformed_precipitation(s, y, m) = precipitation_transform(x, order);
      }
      if (!seasons) continue;
      // When seasons is given this pointer must not be null; without seasons it is never touched.
      StationYearTable& seasonal = *transformed_seasonal_precipitation;
      seasonal(s, y, 1) = precipitation_transform(sum[1], order);
      // With one season, element 2 is left unwritten.
      if (seasons->season_count != 1) seasonal(s, y, 2) = precipitation_transform(sum[2], order);
    }
  }
}

}  // namespace homog
