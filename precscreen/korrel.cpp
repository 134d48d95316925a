// Pearson correlation of the screening.
#include "precscreen.h"

namespace homog::screening {

// The deviations are those of the screening atlszor1: a series that never
// changes has deviation 0 and correlates with 0, whatever the other does.
float korrel_moments(const PairMoments& m) {
  const float sx = population_sd(m.x, 0.0f);
  const float sy = population_sd(m.y, 0.0f);
  if (sx < 0.00001f || sy < 0.00001f) return 0.0f;
  return pearson(m, sx, sy);
}

void korrel(const float* x, const float* y, float* products, int n, float& r) {
  r = korrel_moments(pair_moments(x, y, products, n));
}

}  // namespace homog::screening
