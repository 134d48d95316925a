// Pearson correlation of two series.
#include <cmath>

#include "core.h"
#include "moments.h"

namespace homog {

// r = (mean of products - mx * my) / sx / sy with the deviations of atlszor1.
// A series whose variance is below 1e-6 (before the floor) correlates with 0:
// with the floored deviation of 0.001 the rounding noise of the mean product
// would otherwise be amplified into values far outside [-1, 1].
void korrel(const float* x, const float* y, float* products, int n, float& r) {
  const PairMoments m = pair_moments(x, y, products, n);
  if (m.x.variance < 1e-6f || m.y.variance < 1e-6f) {
    r = 0.0f;
    return;
  }
  const float sx = std::sqrt(m.x.variance);
  const float sy = std::sqrt(m.y.variance);
  const float mean_product = m.x.mean * m.y.mean;
  const float cov = m.mean_xy - mean_product;
  r = cov / sx / sy;
}

}  // namespace homog
