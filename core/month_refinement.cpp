// The station and section loop of the month refinement.
#include "month_refinement.h"

#include <vector>

namespace homog {

// Turns each station's annual breaks into month positions. Sections are tried in order, and the
// first that holds the whole window of a break supplies its 48 months, standardised on request, to
// refinement.split; the flags in placed keep later sections from moving it. Positions count months
// so that December of year y is y * 12.
void refine_break_months(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
                         IntTable& break_position, const ReferenceSections& sections,
                         const SectionSeries& relative_series, int month_search_width,
                         const MonthRefinement& refinement) {
  constexpr int kWindow = 48;
  std::vector<float> values, window(kWindow);
  std::vector<char> placed;
  for (int s = 1; s <= station_count; ++s) {
    const int n = detected_break_count(s);
    if (n <= 0) continue;
    placed.assign(n + 1, 0);
    int unplaced = n;
    for (int g = 1; g <= sections.section_count(s) && unplaced > 0; ++g) {
      const int first = sections.section_first(s, g);
      const int last = sections.section_last(s, g);
      auto holds = [&](int i) {
        const int yb = annual_list(s, i);
        // The window needs years yb - 1 to yb + 2: first < yb covers the early end, yb < last - 1
        // the late one.
        return placed[i] == 0 && first < yb && yb < last - 1;
      };
      bool any = false;
      for (int i = 1; i <= n && !any; ++i) any = holds(i);
      if (!any) continue;

      // Every month of the section in time order.
      const int months = (last - first + 1) * 12;
      values.resize(months);
      for (int y = first, v = 0; y <= last; ++y)
        for (int m = 1; m <= 12; ++m) values[v++] = relative_series(s, g, y, m);
      float mean = 0.0f, sd = 1.0f;
      if (refinement.standardise) atlszor(values.data(), months, mean, sd);

      for (int i = 1; i <= n; ++i) {
        if (!holds(i)) continue;
        const int yb = annual_list(s, i);
        const float* from = &values[(yb - 1 - first) * 12];
        for (int p = 0; p < kWindow; ++p) window[p] = refinement.standardise ? (from[p] - mean) / sd : from[p];
        const int c = refinement.split(window.data(), month_search_width);
        // Window position 24 is December of yb, so c = 24 gives yb * 12 and c = 27 gives March of
        // yb + 1.
        break_position(s, i) = yb * 12 + c - 24;
        placed[i] = 1;
        --unplaced;
      }
    }
    // A break without a section around its window stays at the annual position.
    for (int i = 1; i <= n; ++i)
      if (placed[i] == 0) break_position(s, i) = annual_list(s, i) * 12;
  }
}

}  // namespace homog
