// The optimal-segmentation engine shared by every detection: a dynamic
// programme over segment costs that finds, for each number of segments, the
// division of least total cost, and keeps the division whose penalised
// criterion is lowest and below 0.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <vector>

#include "check.h"

namespace homog {

// Mean of values[0..count-1], the sum taken in order.
float segment_mean(const float* values, int count);
// Sum of squared deviations of values[0..count-1] from their mean; the mean is
// rounded to 32 bits first, the squares are added in order.
float squared_deviation_sum(const float* values, int count);
// The penalty of a criterion for k segments of n values:
// ln(n) * (2 c (k - 1) / (n - 1)), the quotient rounded first.
float segmentation_penalty(int n, int k, float penalty);
// shift[i - 1] = mean of segment i + 1 minus mean of segment i, i = 1..k-1, for
// the boundaries b[0..k] of positions 1..n.
void segment_shifts(const float* values, int k, const int* boundaries, float* shift);

// Divides positions 1..n into segments of at least min_length values and
// returns the chosen number of segments, 1 when no division is accepted; the
// chosen boundaries b[0..k] (b[0] = 0, b[k] = n, b[j] the last position of
// segment j) are written to `chosen`, which holds max(max_segments, 1) + 1
// entries.
//
// add_cost(D, a, b) returns D plus the cost of the segment a..b in the addition
// order of the caller's criterion (two series: (D + cost_x) + cost_y). For each
// k = 2..max_segments the best division is found over the boundaries d in
// increasing order from 1e7 with a strict comparison, so on equal costs the
// earliest boundary is kept and a cost of 1e7 or more is never chosen. A k whose
// division of all n positions stays at 1e7 is not judged. Otherwise
// criterion(k, b) is evaluated and the division is taken when the criterion is
// strictly below 0 and below that of every division with fewer segments.
template <class AddCost, class Criterion>
int segment_optimally(int n, int max_segments, int min_length, AddCost add_cost, Criterion criterion,
                      int* chosen) {
  const int m = min_length;
  chosen[0] = 0;
  chosen[1] = n;
  if (max_segments < 2) return 1;

  const int stride = n + 1;
  std::vector<float> cost(stride), next(stride);
  std::vector<int> back(static_cast<std::size_t>(max_segments + 1) * stride, -1);
  std::vector<int> b(max_segments + 1);

  for (int h = m; h <= n; ++h) cost[h] = add_cost(0.0f, 1, h);

  int chosen_k = 1;
  float best_criterion = 0.0f;
  for (int k = 2; k <= max_segments; ++k) {
    int* back_k = &back[static_cast<std::size_t>(k) * stride];
    // The last level is only traced back from n; its other ends are never read.
    const int h_first = k == max_segments ? n : m * k;
    for (int h = h_first; h <= n; ++h) {
      float best = 1e7f;
      for (int d = m * (k - 1); d <= h - m; ++d) {
        const float f = add_cost(cost[d], d + 1, h);
        if (best > f) {
          best = f;
          back_k[h] = d;
        }
      }
      next[h] = best;
    }
    for (int h = h_first; h <= n; ++h) cost[h] = next[h];
    if (back_k[n] < 0) continue;

    // A boundary below 1e7 has a predecessor below 1e7, since costs are not
    // negative, so the trace never meets an unset entry.
    b[k] = n;
    for (int j = k; j >= 2; --j) {
      b[j - 1] = back[static_cast<std::size_t>(j) * stride + b[j]];
      HOMOG_CHECK(b[j - 1] > 0);
    }
    b[0] = 0;
    const float value = criterion(k, b.data());
    if (best_criterion > value) {
      best_criterion = value;
      chosen_k = k;
      for (int j = 0; j <= k; ++j) chosen[j] = b[j];
    }
  }
  return chosen_k;
}

}  // namespace homog
