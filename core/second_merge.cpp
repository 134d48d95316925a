// The second merge of the temperature pipelines: the secondary breaks join
// the merged and reduced list of the first merge, and the network reduction
// runs again.
//
// In: the working lists of the first merge (break_position, break_size,
// break_section, break_priority, break_count) and the secondary breaks in the
// short list. Out: detected_break_count and detected_break_priority as copies
// of the first merge's counts and priorities, priority 0 for the secondary
// breaks, and the new working lists with break_year and break_month in slots
// 1..break_count + 1 (slot 0 keeps the start entry).
#include "core.h"

namespace homog {

void second_merge(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
                  int network_start, int network_end, ShortBreakList& short_breaks,
                  IntVector& detected_break_count, IntTable& detected_break_priority, WorkingBreaks& breaks,
                  const Tuning& tuning) {
  // The merged list is the main list of this merge; a station that is not
  // homogenised keeps its count -1. A secondary break wins a close pair
  // against the breaks found before and is removed last by the reduction.
  for (int s = 1; s <= station_count; ++s) {
    detected_break_count(s) = breaks.break_count(s);
    for (int k = 1; k <= breaks.break_count(s); ++k) detected_break_priority(s, k) = breaks.break_priority(s, k);
    for (int k = 1; k <= short_breaks.short_break_count(s); ++k)
      short_breaks.short_break_priority(s, k) = kPrioritySecondary;
  }
  noredin(station_count, year_count, homog_start, homog_end, short_breaks, detected_break_count,
          detected_break_priority, breaks, tuning.min_break_distance);
  noredun(station_count, homog_start, homog_end, network_start, network_end, breaks, tuning.network_break_window);
}

}  // namespace homog
