// Pearson correlation of two series.
#include <cmath>

#include "core.h"
#include "moments.h"

namespace homog {

// r = (mean of products - mx * my) / sx / sy with the deviations of atlszor1.
// A series whose variance is below 1e-6 (before the floor) correlates with 0:
// with the floored deviation of 0.001 the rounding noise of the mean product
// would otherwise be amplified into values far outside [-1, 1].
float korrel_moments(const PairMoments& m) {
  if (m.x.variance < 1e-6f || m.y.variance < 1e-6f) return 0.0f;
  return pearson(m, std::sqrt(m.x.variance), std::sqrt(m.y.variance));
}

void korrel(const float* x, const float* y, float* products, int n, float& r) {
  r = korrel_moments(pair_moments(x, y, products, n));
}

}  // namespace homog
