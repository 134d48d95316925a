// Network-wide break reduction of the working lists, and their conversion to
// years and months.
//
// In: the homogenised periods and the network period. In/out: the working
// lists in `breaks` (compacted on removal; break_year and break_month written
// for slots 1..n+1). Ends the run when many stations break at one month with
// no removable break, or when the network holds too many list entries.
#include <vector>

#include "core.h"
#include "run.h"

namespace homog {

void noredun(int station_count, const IntVector& homog_start, const IntVector& homog_end, int network_start,
             int network_end, WorkingBreaks& breaks, int network_break_window, const NetworkReduction& policy) {
  const int w = network_break_window;
  IntVector& count = breaks.break_count;
  IntTable& position = breaks.break_position;

  // Station s is active at month o when first(s) < o < last(s): from w months
  // after its start entry to w months before its closing entry.
  std::vector<int> first(station_count + 1), last(station_count + 1);
  std::vector<char> homogenised(station_count + 1);
  for (int s = 1; s <= station_count; ++s) {
    homogenised[s] = homog_end(s) != 0;
    first[s] = homog_start(s) * 12 - 12 + w;
    last[s] = homog_end(s) * 12 - w;
  }
  auto active = [&](int s, int o) { return homogenised[s] && first[s] < o && o < last[s]; };

  // The breaks near month o, within o - w .. o + w. The months only grow and
  // a removal takes a near break, so in an ascending list (as the merging
  // leaves it) a station's search starts at a cursor that passes the breaks
  // before o - w once, and stops at the first break after o + w. A list out
  // of order is searched whole.
  std::vector<int> cursor(station_count + 1, 1);
  std::vector<char> ascending(station_count + 1, 1);
  for (int s = 1; s <= station_count; ++s)
    for (int j = 2; j <= count(s); ++j)
      if (position(s, j) < position(s, j - 1)) ascending[s] = 0;
  auto first_near = [&](int s, int o) {
    if (!ascending[s]) return 1;
    int& j = cursor[s];
    while (j <= count(s) && position(s, j) < o - w) ++j;
    return j;
  };
  // -1 past the window (no later break of an ascending list is near), 0 not
  // near, 1 near.
  auto near = [&](int s, int j, int o) {
    const int p = position(s, j);
    if (p > o + w) return ascending[s] ? -1 : 0;
    return p >= o - w ? 1 : 0;
  };

  // Removes break j of station s; the closing entry moves down with the list.
  auto remove = [&](int s, int j) {
    if (policy.on_delete) policy.on_delete(s, j);
    const int n = count(s);
    for (int f = j; f <= n; ++f) position(s, f) = position(s, f + 1);
    for (int f = j; f < n; ++f) {
      breaks.break_size(s, f) = breaks.break_size(s, f + 1);
      breaks.break_section(s, f) = breaks.break_section(s, f + 1);
      breaks.break_priority(s, f) = breaks.break_priority(s, f + 1);
    }
    count(s) = n - 1;
  };

  // The scan starts a year later than a station's own active span would.
  for (int o = 12 * network_start + w + 1; o <= 12 * network_end - w - 1; ++o) {
    int active_count = 0;
    int breaking = 0;  // active stations with a break near o, each once
    for (int s = 1; s <= station_count; ++s) {
      if (!active(s, o)) continue;
      ++active_count;
      for (int j = first_near(s, o); j <= count(s); ++j) {
        const int k = near(s, j, o);
        if (k < 0) break;
        if (k > 0) {
          ++breaking;
          break;
        }
      }
    }
    const float threshold = static_cast<float>(active_count) / 2.0f - 0.1f;
    // The counter falls by one per removal and is not counted again.
    while (static_cast<float>(breaking) >= threshold && breaking > 0) {
      // The weakest class first (2 short-term edge, 1 main, 0 secondary);
      // within it the smallest span x size, the first one on ties.
      int s_best = 0;
      int j_best = 0;
      const int lowest_class = policy.priority_classes ? kPrioritySecondary : kPriorityShortTermEdge;
      for (int p = kPriorityShortTermEdge; p >= lowest_class && s_best == 0; --p) {
        float best = 1.0e8f;
        for (int s = 1; s <= station_count; ++s) {
          if (!active(s, o)) continue;
          for (int j = first_near(s, o); j <= count(s); ++j) {
            const int k = near(s, j, o);
            if (k < 0) break;
            if (k == 0) continue;
            if (policy.priority_classes && breaks.break_priority(s, j) != p) continue;
            const float span = static_cast<float>(position(s, j + 1) - position(s, j - 1));
            const float value = span * breaks.break_size(s, j);
            if (value < best) {
              best = value;
              s_best = s;
              j_best = j;
            }
          }
        }
      }
      if (s_best == 0) fatal_stop(Record() << " Multiple high breaks at the same position (?)");
      remove(s_best, j_best);
      --breaking;
    }
  }

  // Month index p to year index and calendar month: (p - 1) div 12 + 1 taken
  // as the floor, so that p = 0 (the start entry of a period that begins in
  // year 1) is December of year 0.
  int total = 0;
  const int first_slot = policy.convert_start_entry ? 0 : 1;
  for (int s = 1; s <= station_count; ++s) {
    if (count(s) < 0) continue;
    for (int k = first_slot; k <= count(s) + 1; ++k) {
      if (k >= 1 && ++total >= policy.entry_limit)
        fatal_stop(Record() << " The total number of breaks is too high (?)");
      const int p = position(s, k);
      breaks.break_year(s, k) = (p + 11) / 12;
      breaks.break_month(s, k) = p % 12 == 0 ? 12 : p % 12;
    }
  }
}

}  // namespace homog
