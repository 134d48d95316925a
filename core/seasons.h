// The precipitation seasons: season 1 the months outside the snowy season,
// season 2 the snowy season, when it is treated apart.
#pragma once

#include "array.h"
#include "tuning.h"

namespace homog {

struct Seasons {
  int season_count = 1;
  IntVector season_of_month{dim(12)};  // (month): 1 or 2
  int snowy_month_count = 0;           // months of season 2 after widening; 0 with one season
};

// The seasons of the two snowy-season answers (first 13 when there is no snowy
// season). A season over the turn of the year is counted on into the next; a
// season of one or two months is widened by a month on each side; a season of
// ten months or more is not treated apart.
Seasons derive_seasons(int first_snowy_month, int last_snowy_month);

// The named precipitation set of the seasons: with two seasons its
// contrast_scale is (12 - n) / n for n snowy months.
Tuning precipitation_tuning(const Seasons& seasons);

}  // namespace homog
