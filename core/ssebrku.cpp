// Best single split: ssebrku(values, n, width, split) returns the split i of
// n/2 - width/2 .. n/2 + width/2 (values 1..i before it) with the least sum of
// the two stretches' squared deviations from their means.
#include "core.h"
#include "segmentation.h"

namespace homog {

// Strict comparison in increasing i: the earliest split wins on equal costs.
// When no cost lies below the starting 1e7 the first split of the band is
// returned.
void ssebrku(const float* values, int n, int width, int& split) {
  const int a = width / 2;
  float best = 1e7f;
  split = n / 2 - a;
  for (int i = n / 2 - a; i <= n / 2 + a; ++i) {
    const float cost = squared_deviation_sum(values, i) + squared_deviation_sum(values + i, n - i);
    if (best > cost) {
      best = cost;
      split = i;
    }
  }
}

}  // namespace homog
