// The corrected monthly precipitation: the filled amounts times the factor of
// their level correction, both seasons at once.
//
// In: homog_end, the filled amounts and level_correction (elements 1..12).
// Out: corrected_precipitation, every year of every station.
#include "dailyprec.h"

namespace homog {

// A value of -99.9 or below is missing and stays as it is; every value above
// it is scaled, a missing code between -99.9 and -99.0 included. Years after
// homog_end, and every year of a station that is not homogenised, are copied.
void corrigp2(int station_count, int year_count, const IntVector& homog_end, const StationYearTable& filled_precipitation,
              StationYearTable& corrected_precipitation, const StationYearTable& level_correction) {
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m) corrected_precipitation(s, y, m) = filled_precipitation(s, y, m);
    for (int y = 1; y <= homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m) {
        const float x = filled_precipitation(s, y, m);
        if (x > -99.9f) corrected_precipitation(s, y, m) = correction_factor(level_correction(s, y, m)) * x;
      }
  }
}

}  // namespace homog
