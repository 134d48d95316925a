// Ascending selection sort of integers with the permutation.
#include "core.h"

namespace homog {

// The search starts at 1e9 held as a 32-bit real and compares the values as
// 32-bit reals; equal values keep the lower input position first; a taken
// entry is marked 2000000000.
void rendin(int* values, int* sorted, int* order, int n) {
  for (int i = 0; i < n; ++i) {
    float best = 1e9f;
    int k = 0;
    for (int j = 0; j < n; ++j) {
      const float v = static_cast<float>(values[j]);
      if (v - best < 0.0f) {
        best = v;
        k = j;
      }
    }
    sorted[i] = static_cast<int>(best);
    order[i] = k + 1;
    values[k] = 2000000000;
  }
}

}  // namespace homog
