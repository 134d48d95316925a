// Adds the annual level and amplitude corrections to two station-year tables.
#include "core.h"

namespace homog {

// The level goes to every month and to element 13 of the second table, the
// amplitude shaped by the profile to every month and unshaped to element 14 of
// the second table; elements 13 and 14 of the first table stay as they are.
// Without the amplitude correction (level-only form) elements 1..13 are copied
// and element 14 of both tables is left alone.
void corriga(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_end,
             const StationYearTable& first_table, const StationYearTable& second_table,
             const RealTable& annual_level_correction, const RealTable* annual_amplitude_correction,
             StationYearTable& corrected_first_table, StationYearTable& corrected_second_table,
             const RealVector* seasonal_profile) {
  const bool amplitude = annual_amplitude_correction != nullptr;
  HOMOG_CHECK(amplitude == (seasonal_profile != nullptr));
  const int elements = amplitude ? 14 : 13;
  for (int i = 1; i <= station_count; ++i) {
    for (int y = 1; y <= year_count; ++y)
      for (int e = 1; e <= elements; ++e) {
        corrected_second_table(i, y, e) = second_table(i, y, e);
        corrected_first_table(i, y, e) = first_table(i, y, e);
      }
    for (int y = period_start(i); y <= homog_end(i); ++y) {
      const float level = annual_level_correction(i, y);
      if (amplitude) {
        const float a = (*annual_amplitude_correction)(i, y);
        for (int k = 1; k <= 12; ++k) {
          const float shaped = (*seasonal_profile)(k) * a;
          corrected_second_table(i, y, k) = second_table(i, y, k) + level + shaped;
          corrected_first_table(i, y, k) = first_table(i, y, k) + level + shaped;
        }
        corrected_second_table(i, y, 14) = second_table(i, y, 14) + a;
      } else {
        for (int k = 1; k <= 12; ++k) {
          corrected_second_table(i, y, k) = second_table(i, y, k) + level;
          corrected_first_table(i, y, k) = first_table(i, y, k) + level;
        }
      }
      corrected_second_table(i, y, 13) = second_table(i, y, 13) + level;
    }
  }
}

}  // namespace homog
