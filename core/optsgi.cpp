// Edge refinement of a short-term inhomogeneity: optsgi(refine_series, n,
// ih_first, ih_last, month_offset, profile, edge_count, edge_positions,
// fit_length, ih_search_width) places the start and end of the detected
// stretch ih_first..ih_last of a window by the least-cost division into two or
// three segments, each edge at most ih_search_width positions outside the
// stretch. edge_count 1: edge_positions = (last position before the edge, n);
// edge_count 2: (last position before the stretch, last position of it, n).
// Segments of at least fit_length values are costed by the seasonal fit; with
// no profile every segment costs its plain sum of squares (n up to 200).
#include <algorithm>
#include <vector>

#include "core.h"
#include "seasonal_fit.h"

namespace homog {

// Only the segment costs that the constrained search reads are computed: the
// costs are independent of each other, so the result is that of the full table.
void optsgi(const float* refine_series, int n, int ih_first, int ih_last, int month_offset,
            const RealVector* seasonal_profile, int& edge_count, int* edge_positions, int seasonal_fit_min_length,
            int ih_search_width) {
  const int w = ih_search_width;
  std::vector<float> pv;
  if (seasonal_profile) {
    pv.resize(n);
    window_profile(n, month_offset, *seasonal_profile, pv.data());
  }
  auto cost = [&](int a, int b) {
    const float* profile_values = pv.empty() ? nullptr : pv.data() + a - 1;
    return monthly_segment_cost(refine_series + a - 1, profile_values, b - a + 1, seasonal_fit_min_length);
  };
  std::vector<float> one(n + 1, 0.0f);
  std::vector<char> have_one(n + 1, 0);
  auto one_at = [&](int p) {
    if (!have_one[p]) {
      one[p] = cost(1, p);
      have_one[p] = 1;
    }
    return one[p];
  };

  // two(q): the best division of 1..q into two segments whose boundary p lies
  // just before the stretch, or for q = n also just after it. Equal costs keep
  // the smallest p. An end that no boundary reaches keeps the stretch's own
  // start as its edge, so a trace never reads an unset entry.
  std::vector<float> two(n + 1, 1e7f);
  std::vector<int> first_edge(n + 1, ih_first - 1);
  for (int q = std::max(2, ih_last); q <= n; ++q) {
    if (q >= ih_last + w && q != n) continue;
    float best = 1e7f;
    auto try_boundary = [&](int p) {
      const float f = one_at(p) + cost(p + 1, q);
      if (best > f) {
        best = f;
        first_edge[q] = p;
      }
    };
    // The two ranges are disjoint and in increasing order, as ih_first <= ih_last.
    for (int p = std::max(1, ih_first - w); p <= std::min(q - 1, ih_first - 1); ++p) try_boundary(p);
    if (q == n)
      for (int p = std::max(1, ih_last); p <= std::min(q - 1, ih_last + w - 1); ++p) try_boundary(p);
    two[q] = best;
  }

  edge_count = 1;
  edge_positions[0] = first_edge[n];
  edge_positions[1] = n;
  if (ih_first == 1 || ih_last == n) return;  // a stretch at the window's edge has one edge

  // The end edge: the last segment keeps at least 3 values.
  edge_count = 2;
  float best = 1e7f;
  int end_edge = ih_last;
  for (int p = ih_last; p <= std::min(ih_last + w - 1, n - 3); ++p) {
    const float f = two[p] + cost(p + 1, n);
    if (best > f) {
      best = f;
      end_edge = p;
    }
  }
  edge_positions[0] = first_edge[end_edge];
  edge_positions[1] = end_edge;
  edge_positions[2] = n;
}

}  // namespace homog
