// Centred seasonality index of the months of a homogenised period.
#include "core.h"
#include "monthly_model.h"

namespace homog {

void seasonality_index(const StationYearTable& series, int s, int homog_start, int homog_end,
                       const SeasonalTables& seasonal, Array<float, 3>& index) {
  float buffer[25] = {};  // 1..12 the year before, 13..24 the current year
  const auto window = [&](int lo, int hi) {
    float sum = 0.0f;
    for (int p = lo; p <= hi; ++p) {
      const float term = buffer[p] * seasonal.seasonality_weights((p - 1) % 12 + 1);
      sum += term;
      // Each end position's half is taken off right after its own term.
      if (p == lo || p == hi) sum += -0.5f * term;
    }
    return sum / seasonal.seasonality_weight_sum;
  };
  for (int y = homog_start; y <= homog_end; ++y) {
    for (int m = 1; m <= 12; ++m) buffer[12 + m] = series(s, y, m);
    if (y == homog_start) {
      for (int p = 1; p <= 12; ++p) buffer[p] = buffer[p + 12];
    } else {
      for (int m = 7; m <= 12; ++m) index(s, y - 1, m) = window(m - 6, m + 6);
    }
    for (int m = 1; m <= 6; ++m) index(s, y, m) = window(m + 6, m + 18);
    if (y == homog_end) {
      for (int m = 1; m <= 6; ++m) index(s, homog_start, m) = index(s, homog_start, 7);
      for (int m = 7; m <= 12; ++m) index(s, y, m) = index(s, y, 6);
    }
    for (int p = 1; p <= 12; ++p) buffer[p] = buffer[p + 12];
  }
}

}  // namespace homog
