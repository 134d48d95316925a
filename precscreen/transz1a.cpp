// The transform of the filled series of the screening, without seasonal sums.
#include "precipitation.h"
#include "precscreen.h"

namespace homog {

void transz1a(int station_count, const IntVector& period_start, const IntVector& period_end,
              const StationYearTable& filled_precipitation, StationYearTable& transformed_precipitation) {
  transz1(station_count, period_start, period_end, nullptr, filled_precipitation, transformed_precipitation, nullptr);
}

}  // namespace homog
