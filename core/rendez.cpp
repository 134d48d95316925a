// Descending selection sort of reals with the permutation.
#include <algorithm>

#include "core.h"

namespace homog {

// Strict comparison from -1e9: equal values keep the lower input position
// first; a taken entry is marked -2e9. When every value lies above -1e9
// (no NaN), every entry is taken once, largest first and equal ones by
// position, so an ordinary sort by (value descending, position) gives the same
// result in n log n steps; otherwise the selection itself runs, as its
// search then also meets entries it never takes.
void rendez(float* values, float* sorted, int* order, int n) {
  const bool plain = std::all_of(values, values + n, [](float v) { return v > -1e9f; });
  if (plain) {
    for (int i = 0; i < n; ++i) order[i] = i + 1;
    std::sort(order, order + n, [values](int a, int b) {
      const float va = values[a - 1];
      const float vb = values[b - 1];
      return va > vb || (va == vb && a < b);
    });
    for (int i = 0; i < n; ++i) sorted[i] = values[order[i] - 1];
    std::fill(values, values + n, -2e9f);
    return;
  }
  for (int i = 0; i < n; ++i) {
    float best = -1e9f;
    int k = 0;
    for (int j = 0; j < n; ++j) {
      if (values[j] > best) {
        best = values[j];
        k = j;
      }
    }
    sorted[i] = best;
    order[i] = k + 1;
    values[k] = -2e9f;
  }
}

}  // namespace homog
