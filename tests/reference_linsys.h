// The elimination written out plainly: first acceptable pivot, rows rotated
// (not swapped), back substitution that leaves an unknown without pivot at 0.
// The values the solver and the network models must reproduce.
#pragma once

#include <cmath>

#include "array.h"
#include "records.h"
#include "run.h"

namespace homog::test {

inline void reference_linsys(RealVector& solution, RealTable& matrix, RealVector& rhs, int unknown_count) {
  const int n = unknown_count;
  if (n == 0) return;
  for (int k = 1; k <= n - 1; ++k) {
    int p = k;
    while (p <= n && !(std::fabs(matrix(p, k)) > 0.00001f)) ++p;
    if (p > n) fatal_stop(Record() << " Indefinite equation system");
    if (p > k) {
      for (int j = k; j <= n; ++j) {
        const float moved = matrix(p, j);
        for (int i = p; i > k; --i) matrix(i, j) = matrix(i - 1, j);
        matrix(k, j) = moved;
      }
      const float moved = rhs(p);
      for (int i = p; i > k; --i) rhs(i) = rhs(i - 1);
      rhs(k) = moved;
    }
    for (int i = k + 1; i <= n; ++i) {
      const float f = matrix(i, k) / matrix(k, k);
      rhs(i) = rhs(i) - rhs(k) * f;
      for (int j = k + 1; j <= n; ++j) matrix(i, j) = matrix(i, j) - matrix(k, j) * f;
    }
  }
  for (int k = n; k >= 1; --k) {
    solution(k) = 0.0f;
    if (std::fabs(matrix(k, k)) > 0.00001f) {
      float s = rhs(k);
      for (int j = k + 1; j <= n; ++j) s = s - matrix(k, j) * solution(j);
      solution(k) = s / matrix(k, k);
    }
  }
}

}  // namespace homog::test
