// The merge of the two seasons' final break lists into one list per station.
//
// In: the flat list with both seasons' surviving ids, and each season's jumps
// in the order of its ids. Out: break_count (homogenised stations), the merged
// year and month lists and both jump tables, slots 1..n.
#include <vector>

#include "dailyprec.h"

namespace homog {

void merge_season_breaks(int station_count, const IntVector& homog_end, const FlatBreakList& flat,
                         const RealVector& flat_level_jump_1, const RealVector& flat_level_jump_2,
                         IntVector& break_count, IntTable& merged_break_year, IntTable& merged_break_month,
                         RealTable& season_level_jump_1, RealTable& season_level_jump_2) {
  const int total = flat.flat_break_total;
  std::vector<char> in_season_1(total + 1, 0), in_season_2(total + 1, 0);
  for (int k = 1; k <= flat.season_1.flat_total; ++k) in_season_1[flat.season_1.flat_id(k)] = 1;
  for (int k = 1; k <= flat.season_2.flat_total; ++k) in_season_2[flat.season_2.flat_id(k)] = 1;
  for (int s = 1; s <= station_count; ++s)
    if (homog_end(s) > 0) break_count(s) = 0;

  // Both id lists ascend, so the k1-th entry kept by season 1 is the k1-th
  // break of its final lists, whose jump is flat_level_jump_1(k1).
  int k1 = 0, k2 = 0;
  for (int k = 1; k <= total; ++k) {
    if (!in_season_1[k] && !in_season_2[k]) continue;
    const int s = flat.flat_break_station(k);
    const int j = ++break_count(s);
    const int p = flat.flat_break_position(k);  // the detected month, not a season's shifted one
    merged_break_year(s, j) = (p - 1) / 12 + 1;
    merged_break_month(s, j) = p % 12 == 0 ? 12 : p % 12;
    season_level_jump_1(s, j) = 0.0f;
    season_level_jump_2(s, j) = 0.0f;
    if (in_season_1[k]) season_level_jump_1(s, j) = flat_level_jump_1(++k1);
    if (in_season_2[k]) season_level_jump_2(s, j) = flat_level_jump_2(++k2);
  }
}

}  // namespace homog
