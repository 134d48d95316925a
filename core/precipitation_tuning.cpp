// The precipitation tuning set of a run's seasons.
#include "seasons.h"

namespace homog {

Tuning precipitation_tuning(const Seasons& seasons) {
  if (seasons.season_count != 2) return kPrecipitationOneSeasonTuning;
  Tuning tuning = kPrecipitationTwoSeasonTuning;
  const int n = seasons.snowy_month_count;
  tuning.contrast_scale = static_cast<float>(12 - n) / static_cast<float>(n);
  return tuning;
}

}  // namespace homog
