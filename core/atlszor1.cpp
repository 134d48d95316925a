// Mean and population standard deviation.
#include <cmath>

#include "core.h"
#include "moments.h"

namespace homog {

// The variance below 1e-6 is raised to 1e-6; there is no exit for one value,
// which therefore gives the floor, 0.001.
void atlszor1(const float* values, int n, float& mean, float& sd) {
  const Moments m = moments(values, n);
  mean = m.mean;
  sd = std::sqrt(m.variance < 1e-6f ? 1e-6f : m.variance);
}

}  // namespace homog
