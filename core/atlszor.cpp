// Mean and sample standard deviation.
#include <cmath>

#include "core.h"
#include "moments.h"

namespace homog {

// The variance below 1e-6 is raised to 1e-6; a single value has deviation 0.
void atlszor(const float* values, int n, float& mean, float& sd) {
  sd = 0.0f;
  const Moments m = moments(values, n);
  mean = m.mean;
  if (n == 1) return;
  const float var = m.variance < 1e-6f ? 1e-6f : m.variance;
  const float ratio = static_cast<float>(n) / static_cast<float>(n - 1);
  // The square root of the unrounded product, rounded once.
  sd = static_cast<float>(std::sqrt(static_cast<double>(ratio) * static_cast<double>(var)));
}

}  // namespace homog
