// Mean and population standard deviation.
#include <cmath>

#include "core.h"

namespace homog {

// As atlszor, with the population deviation and no exit for one value (which
// gives the floor, 0.001).
void atlszor1(const float* values, int n, float& mean, float& sd) {
  float s1 = 0.0f;
  float s2 = 0.0f;
  for (int i = 0; i < n; ++i) {
    s1 += values[i];
    s2 += values[i] * values[i];
  }
  const float fn = static_cast<float>(n);
  mean = s1 / fn;
  const float mean_sq = mean * mean;
  float var = s2 / fn - mean_sq;
  if (var < 1e-6f) var = 1e-6f;
  sd = std::sqrt(var);
}

}  // namespace homog
