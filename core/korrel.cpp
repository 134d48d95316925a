// Pearson correlation of two series.
#include "core.h"

namespace homog {

void korrel(const float* x, const float* y, float* products, int n, float& r) {
  for (int i = 0; i < n; ++i) products[i] = x[i] * y[i];
  float mx, sx, my, sy, mxy, sxy;
  atlszor1(x, n, mx, sx);
  atlszor1(y, n, my, sy);
  atlszor1(products, n, mxy, sxy);
  const float cov = mxy - mx * my;
  r = cov / sx / sy;
}

}  // namespace homog
