// Mean and population standard deviation.
#include "core.h"
#include "moments.h"

namespace homog {

// The variance below 1e-6 is raised to 1e-6; there is no exit for one value,
// which therefore gives the floor, 0.001.
void atlszor1(const float* values, int n, float& mean, float& sd) {
  const Moments m = moments(values, n);
  mean = m.mean;
  sd = population_sd(m, 1e-6f);
}

}  // namespace homog
