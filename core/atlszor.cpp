// Mean and sample standard deviation.
#include <cmath>

#include "core.h"

namespace homog {

// Sums in input order in 32 bits; the variance below 1e-6 is raised to 1e-6;
// a single value has deviation 0.
void atlszor(const float* values, int n, float& mean, float& sd) {
  sd = 0.0f;
  float s1 = 0.0f;
  float s2 = 0.0f;
  for (int i = 0; i < n; ++i) {
    s1 += values[i];
    s2 += values[i] * values[i];
  }
  const float fn = static_cast<float>(n);
  mean = s1 / fn;
  if (n == 1) return;
  const float mean_sq = mean * mean;
  float var = s2 / fn - mean_sq;
  if (var < 1e-6f) var = 1e-6f;
  const float ratio = fn / static_cast<float>(n - 1);
  // The square root of the unrounded product, rounded once.
  sd = static_cast<float>(std::sqrt(static_cast<double>(ratio) * static_cast<double>(var)));
}

}  // namespace homog
