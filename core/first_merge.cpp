// The first merge of the temperature pipelines: the edges of short-term
// inhomogeneities and the breaks of the main detection become one working
// list per station, reduced over the network, with its start entry.
//
// In: the homogenised periods, the short list (its edges) and the main
// detection in `breaks` (detected_break_count entries of break_position,
// break_size, break_section). Out: the priorities of both lists, the merged
// and reduced working lists with break_year and break_month in slots
// 0..break_count + 1.
#include "core.h"

namespace homog {

void first_merge(int station_count, int year_count, const IntVector& homog_start, const IntVector& homog_end,
                 int network_start, int network_end, ShortBreakList& short_breaks,
                 const IntVector& detected_break_count, IntTable& detected_break_priority, WorkingBreaks& breaks,
                 const Tuning& tuning) {
  // A short-term edge ranks below a break of the main detection (the larger
  // number loses a close pair and goes first in the network reduction).
  for (int s = 1; s <= station_count; ++s) {
    for (int k = 1; k <= short_breaks.short_break_count(s); ++k)
      short_breaks.short_break_priority(s, k) = kPriorityShortTermEdge;
    for (int k = 1; k <= detected_break_count(s); ++k) detected_break_priority(s, k) = kPriorityMainDetection;
  }
  noredin(station_count, year_count, homog_start, homog_end, short_breaks, detected_break_count,
          detected_break_priority, breaks, tuning.min_break_distance);
  noredun(station_count, homog_start, homog_end, network_start, network_end, breaks, tuning.network_break_window);
  // The start entries, written once here for every station: the December
  // before the homogenised period.
  for (int s = 1; s <= station_count; ++s) {
    breaks.break_year(s, 0) = homog_start(s) - 1;
    breaks.break_month(s, 0) = 12;
  }
}

}  // namespace homog
