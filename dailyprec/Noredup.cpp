// Network-wide break reduction of one season's working list.
//
// In: the detection's break_count, break_size and break_section (not changed),
// the season's positions (slots 0..n + 1, from the season split). Out: the
// season's count, sections, sizes (a copy that the reduction compacts), year
// and month lists (slots 0..n + 1), and its id list with its flat total.
// Ends the run as noredun does, with 4000 list entries at most.
#include "dailyprec.h"

namespace homog {

void noredup(int station_count, const IntVector& homog_start, const IntVector& homog_end, int network_start,
             int network_end, const IntVector& break_count, WorkingBreaks& season, const RealTable& break_size,
             const IntTable& break_section, int flat_break_total, FlatBreakIds& ids, int network_break_window) {
  ids.flat_total = flat_break_total;
  for (int s = 1; s <= station_count; ++s) {
    season.break_count(s) = break_count(s);
    for (int j = 1; j <= break_count(s); ++j) {
      season.break_section(s, j) = break_section(s, j);
      season.break_size(s, j) = break_size(s, j);
    }
  }
  NetworkReduction policy;
  policy.priority_classes = false;
  policy.convert_start_entry = true;
  policy.entry_limit = 4000;
  policy.on_delete = flat_entry_deletion(season.break_count, ids);
  noredun(station_count, homog_start, homog_end, network_start, network_end, season, network_break_window, policy);
}

}  // namespace homog
