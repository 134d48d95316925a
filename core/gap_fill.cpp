// The annual elements of a filled station-year row.
#include "gap_fill.h"

namespace homog {

// Sums over the months in calendar order, each partial sum rounded to 32 bits.
void set_annual_elements(float* row, const SeasonalTables* seasonal) {
  float sum = 0.0f;
  for (int m = 1; m <= 12; ++m) sum += row[m - 1];
  row[12] = sum / 12.0f;
  if (!seasonal) return;
  float weighted = 0.0f;
  for (int m = 1; m <= 12; ++m) weighted += seasonal->seasonality_weights(m) * row[m - 1];
  row[13] = weighted / seasonal->seasonality_weight_sum;
}

void set_annual_elements(Array<float, 3>& table, int s, int y, const SeasonalTables* seasonal) {
  set_annual_elements(&table(s, y, 1), seasonal);
}

}  // namespace homog
