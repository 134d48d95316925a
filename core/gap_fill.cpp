// The annual elements of a filled station-year row.
#include "gap_fill.h"

namespace homog {

// Sums over the months in calendar order, each partial sum rounded to 32 bits.
void set_annual_elements(Array<float, 3>& table, int s, int y, const SeasonalTables* seasonal) {
  float sum = 0.0f;
  for (int m = 1; m <= 12; ++m) sum += table(s, y, m);
  table(s, y, 13) = sum / 12.0f;
  if (!seasonal) return;
  float weighted = 0.0f;
  for (int m = 1; m <= 12; ++m) weighted += seasonal->seasonality_weights(m) * table(s, y, m);
  table(s, y, 14) = weighted / seasonal->seasonality_weight_sum;
}

}  // namespace homog
