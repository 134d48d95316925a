// First-pass sections and relative series of one candidate on the seasonal
// sums: relati1 for the season_count elements of the seasonal table.
#include "dailyprec.h"

namespace homog {

void relapi1(int station_count, int year_count, int candidate, IntVector& station_quality,
             const IntVector& period_start, const IntVector& period_end,
             const StationYearTable& transformed_seasonal_precipitation, const RealVector& weights,
             ReferenceSections& sections, SectionSeries& relative_series, const SectionSearch& search,
             int season_count) {
  relati1(station_count, year_count, candidate, station_quality, period_start, period_end,
          transformed_seasonal_precipitation, weights, sections, relative_series, search, season_count);
}

}  // namespace homog
