// The precipitation seasons from the snowy-season answers.
#include "seasons.h"

namespace homog {

Seasons derive_seasons(int first_snowy_month, int last_snowy_month) {
  Seasons seasons;
  for (int m = 1; m <= 12; ++m) seasons.season_of_month(m) = 1;
  int f = first_snowy_month;
  int l = last_snowy_month;
  if (f > 12) return seasons;  // no snowy season
  if (f > l) l += 12;          // over the turn of the year: December is followed by 13, 14, ...
  int n = l - f + 1;
  if (n > 9) return seasons;
  if (n <= 2) {
    f -= 1;
    l += 1;
    n += 2;
  }
  if (f == 0) {  // widened back from January into the December before
    f = 12;
    l += 12;
  }
  seasons.season_count = 2;
  for (int m = f; m <= l; ++m) seasons.season_of_month(m > 12 ? m - 12 : m) = 2;
  seasons.snowy_month_count = n;
  return seasons;
}

}  // namespace homog
