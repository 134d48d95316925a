// The season split of the month lists: every entry of a station's month list
// placed in the two season lists.
//
// In: break_count (-1 not homogenised: skipped), the month lists (slots
// 0..n + 1) and the season of every calendar month. Out: slots 0..n + 1 of the
// two season lists.
#include "dailyprec.h"

namespace homog {

namespace {

// The latest month index p - j (j = 1..12) whose calendar month is of `season`.
int last_month_of_season(int p, int season, const IntVector& season_of_month) {
  const int m = p % 12 == 0 ? 12 : p % 12;
  for (int j = 1; j <= 12; ++j) {
    const int earlier = m - j >= 1 ? m - j : m - j + 12;  // back over January to December
    if (season_of_month(earlier) == season) return p - j;
  }
  HOMOG_CHECK(false);  // both seasons have months
  return p;
}

}  // namespace

// Each season's list places a break after the last month of that season that
// precedes or is the break's own month; so do the start and closing entries.
void separp(int station_count, const IntVector& break_count, const IntTable& month_list,
            IntTable& season_break_position_1, IntTable& season_break_position_2, const IntVector& season_of_month) {
  for (int s = 1; s <= station_count; ++s) {
    if (break_count(s) < 0) continue;
    for (int i = 0; i <= break_count(s) + 1; ++i) {
      const int p = month_list(s, i);
      if (p == 0) {
        season_break_position_1(s, i) = 0;
        season_break_position_2(s, i) = 0;
        continue;
      }
      const int m = p % 12 == 0 ? 12 : p % 12;
      if (season_of_month(m) == 1) {
        season_break_position_1(s, i) = p;
        season_break_position_2(s, i) = last_month_of_season(p, 2, season_of_month);
      } else {
        season_break_position_2(s, i) = p;
        season_break_position_1(s, i) = last_month_of_season(p, 1, season_of_month);
      }
    }
  }
}

}  // namespace homog
