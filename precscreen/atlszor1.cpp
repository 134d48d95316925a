// Mean and population standard deviation of the screening, without a floor.
#include "precscreen.h"

namespace homog::screening {

void atlszor1(const float* values, int n, float& mean, float& sd) {
  const Moments m = moments(values, n);
  mean = m.mean;
  sd = population_sd(m, 0.0f);
}

}  // namespace homog::screening
