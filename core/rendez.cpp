// Descending selection sort of reals with the permutation.
#include "core.h"

namespace homog {

// Strict comparison from -1e9: equal values keep the lower input position
// first; a taken entry is marked -2e9.
void rendez(float* values, float* sorted, int* order, int n) {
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
