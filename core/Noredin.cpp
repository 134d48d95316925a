// Merging of a station's short list into its main list as the working break
// list, ordered by month, with close pairs thinned out.
//
// In: the homogenised periods, the short list and the main list (positions,
// sizes, sections in `breaks`, priorities beside). Out: the merged list in
// `breaks` with its start and closing entries, or count -1 for a station that
// is not homogenised. More than 119 merged breaks end the run.
#include <vector>

#include "core.h"
#include "run.h"

namespace homog {

void noredin(int station_count, int /*year_count*/, const IntVector& homog_start, const IntVector& homog_end,
             const ShortBreakList& short_breaks, const IntVector& detected_break_count,
             const IntTable& detected_break_priority, WorkingBreaks& breaks, int min_break_distance) {
  const int max_breaks = kBreakSlots - 1;
  // Work list: every entry that the two lists can bring.
  const int capacity = short_breaks.short_break_position.extent(1) + breaks.break_size.extent(1);
  std::vector<int> position(capacity), priority(capacity), section(capacity);
  std::vector<int> sort_values(capacity), sorted(capacity), order(capacity);
  std::vector<float> size(capacity);
  std::vector<int> kept(capacity);  // surviving work entries, latest first

  for (int s = 1; s <= station_count; ++s) {
    if (homog_end(s) == 0) {
      breaks.break_count(s) = -1;
      continue;
    }
    const int start = homog_start(s) * 12 - 12;
    const int end = homog_end(s) * 12;
    int n = 0;
    auto append = [&](int p, float z, int prio, int sect) {
      position[n] = p;
      size[n] = z;
      priority[n] = prio;
      section[n] = sect;
      ++n;
    };
    // Short-list entries nearer than min_break_distance months to an end are dropped.
    for (int j = 1; j <= short_breaks.short_break_count(s); ++j) {
      const int p = short_breaks.short_break_position(s, j);
      if (start + min_break_distance <= p && p <= end - min_break_distance)
        append(p, short_breaks.short_break_size(s, j), short_breaks.short_break_priority(s, j),
               short_breaks.short_break_section(s, j));
    }
    for (int j = 1; j <= detected_break_count(s); ++j)
      append(breaks.break_position(s, j), breaks.break_size(s, j), detected_break_priority(s, j),
             breaks.break_section(s, j));

    // Ascending months; equal months keep the input order, short list first.
    for (int i = 0; i < n; ++i) sort_values[i] = position[i];
    rendin(sort_values.data(), sorted.data(), order.data(), n);

    // Walking down, each entry meets the survivor of the pairs after it. Of a
    // close pair the smaller priority number stays, then the larger size,
    // then the earlier entry.
    int m = 0;
    if (n > 0) {
      int current = order[n - 1] - 1;  // work index of the survivor
      int current_position = sorted[n - 1];
      for (int i = n - 2; i >= 0; --i) {
        const int e = order[i] - 1;
        if (current_position - sorted[i] < min_break_distance) {
          const bool drop_earlier =
              priority[e] > priority[current] || (priority[e] == priority[current] && size[e] < size[current]);
          if (drop_earlier) continue;
        } else {
          kept[m++] = current;
        }
        current = e;
        current_position = sorted[i];
      }
      kept[m++] = current;
    }
    if (m > max_breaks) fatal_stop(Record() << " Too many IHs(?) in series: " << s);

    for (int k = 1; k <= m; ++k) {
      const int e = kept[m - k];
      breaks.break_position(s, k) = position[e];
      breaks.break_size(s, k) = size[e];
      breaks.break_priority(s, k) = priority[e];
      breaks.break_section(s, k) = section[e];
    }
    breaks.break_count(s) = m;
    breaks.break_position(s, 0) = start;
    breaks.break_position(s, m + 1) = end;
  }
}

}  // namespace homog
