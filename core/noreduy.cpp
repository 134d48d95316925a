// Annual break reduction of one detected column over the whole network.
//
// In: the annual pre-detection lists (left unchanged), one size table and the
// matching section noise. Out: the reduced counts and lists. Phase 1 removes,
// per station, the least significant break while its value is at most the
// threshold; phase 2 thins years in which too many active stations break.
#include <vector>

#include "core.h"

namespace homog {

void noreduy(int station_count, const IntVector& homog_start, const IntVector& homog_end, int network_start,
             int network_end, const IntVector& annual_break_count, const IntTable& annual_break_year,
             const RealTable& break_sizes, const IntTable& annual_break_section, const RealTable& section_noise,
             IntVector& reduced_count, IntTable& reduced_year, float reduction_threshold,
             const RealVector& significance_table) {
  // Work copies of the sizes and sections that travel with reduced_year;
  // reduced_count holds each station's current number of breaks m.
  RealTable sizes(dim(station_count), dim(kAnnualBreakSlots));
  IntTable sections(dim(station_count), dim(kAnnualBreakSlots));
  IntVector& m = reduced_count;

  // Removes break e of station i: the later breaks and the closing slot move down.
  auto remove = [&](int i, int e) {
    for (int f = e; f <= m(i); ++f) reduced_year(i, f) = reduced_year(i, f + 1);
    for (int f = e; f < m(i); ++f) {
      sizes(i, f) = sizes(i, f + 1);
      sections(i, f) = sections(i, f + 1);
    }
    --m(i);
  };
  auto value_of = [&](int i, int e) {
    const float a = static_cast<float>(reduced_year(i, e) - reduced_year(i, e - 1));
    const float b = static_cast<float>(reduced_year(i, e + 1) - reduced_year(i, e));
    return tproba(a, b, sizes(i, e), section_noise(i, sections(i, e)), significance_table);
  };
  auto active = [&](int i, int g) { return homog_start(i) < g && g < homog_end(i); };

  std::vector<float> values(kAnnualBreakSlots + 2);  // phase 1: values[e] of break e
  for (int i = 1; i <= station_count; ++i) {
    m(i) = annual_break_count(i);
    if (homog_end(i) == 0) continue;
    const int n = annual_break_count(i);
    for (int e = 0; e <= n + 1; ++e) reduced_year(i, e) = annual_break_year(i, e);
    for (int e = 1; e <= n; ++e) {
      sizes(i, e) = break_sizes(i, e);
      sections(i, e) = annual_break_section(i, e);
    }

    // A value depends only on the break and its two neighbours, so after a
    // removal only the two breaks beside the gap are computed again.
    for (int e = 1; e <= m(i); ++e) values[e] = value_of(i, e);
    while (true) {
      float best = 1.0e8f;
      int e_best = 0;
      for (int e = 1; e <= m(i); ++e) {
        if (values[e] < best) {
          best = values[e];
          e_best = e;
        }
      }
      if (best > reduction_threshold) break;
      remove(i, e_best);
      for (int e = e_best; e <= m(i); ++e) values[e] = values[e + 1];
      if (e_best > 1) values[e_best - 1] = value_of(i, e_best - 1);
      if (e_best <= m(i)) values[e_best] = value_of(i, e_best);
    }
  }

  for (int g = network_start + 1; g <= network_end - 1; ++g) {
    int active_count = 0;
    int t = 0;
    for (int i = 1; i <= station_count; ++i) {
      if (!active(i, g)) continue;
      ++active_count;
      for (int e = 1; e <= m(i); ++e) {
        if (reduced_year(i, e) == g) {
          ++t;
          break;
        }
      }
    }
    const float threshold = static_cast<float>(active_count) / 2.0f - 0.1f;
    while (static_cast<float>(t) >= threshold && t > 0) {
      // The smallest trunc(span product / span) x size; the first one wins ties.
      float best = 1.0e8f;
      int i_best = 0;
      int e_best = 0;
      for (int i = 1; i <= station_count; ++i) {
        if (!active(i, g)) continue;
        for (int e = 1; e <= m(i); ++e) {
          if (reduced_year(i, e) != g) continue;
          const int prev = reduced_year(i, e - 1);
          const int next = reduced_year(i, e + 1);
          const float weight = static_cast<float>((g - prev) * (next - g) / (next - prev)) * sizes(i, e);
          if (weight < best) {
            best = weight;
            i_best = i;
            e_best = e;
          }
        }
      }
      // Only a size of 1e8 or more (or not a number) leaves nothing to choose;
      // the year then keeps its breaks.
      if (i_best == 0) break;
      remove(i_best, e_best);
      --t;
    }
  }
}

}  // namespace homog
