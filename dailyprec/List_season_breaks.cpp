// The season lists and the flat break list of the detected breaks.
//
// In: break_count (-1 not homogenised: skipped) and the month lists, slots
// 0..n + 1. Out: the break_position lists of season_1 and, with two seasons,
// season_2; with two seasons the flat list and both id lists (id(k) = k).
// Ends the run when the flat list would hold more than 4000 breaks.
#include "dailyprec.h"
#include "run.h"

namespace homog {

void list_season_breaks(int station_count, const IntVector& break_count, const IntTable& month_list,
                        const Seasons& seasons, WorkingBreaks& season_1, WorkingBreaks& season_2,
                        FlatBreakList& flat) {
  flat.flat_break_total = 0;
  for (int s = 1; s <= station_count; ++s) {
    const int n = break_count(s);
    if (n < 0) continue;
    if (seasons.season_count == 1) {
      for (int i = 0; i <= n + 1; ++i) season_1.break_position(s, i) = month_list(s, i);
      continue;
    }
    for (int i = 1; i <= n; ++i) {
      if (flat.flat_break_total == kFlatBreakCapacity)
        fatal_stop(Record() << " The total number of breaks is too high (?)");
      const int k = ++flat.flat_break_total;
      flat.flat_break_station(k) = s;
      flat.flat_break_position(k) = month_list(s, i);
      flat.season_1.flat_id(k) = k;
      flat.season_2.flat_id(k) = k;
    }
  }
  if (seasons.season_count == 2)
    separp(station_count, break_count, month_list, season_1.break_position, season_2.break_position,
           seasons.season_of_month);
}

}  // namespace homog
