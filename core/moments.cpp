// Means and unfloored variances in 32-bit arithmetic.
#include "moments.h"

namespace homog {

// Reduces running sums to means and variances in one place, so single and paired series get theirs
// by the same rounding steps; n divides the sums and must be above zero.
Moments moments_of_sums(float s1, float s2, int n) {
  const float fn = static_cast<float>(n);
  const float mean = s1 / fn;
  const float mean_sq = mean * mean;
  // Values 1, 2, 3 have sums 6 and 14, so this gives 14 / 3 - 4, about 0.667.
  return {mean, s2 / fn - mean_sq};
}

Moments moments(const float* values, int n) {
  float s1 = 0.0f;
  float s2 = 0.0f;
  for (int i = 0; i < n; ++i) {
    s1 += values[i];
    s2 += values[i] * values[i];
  }
  return moments_of_sums(s1, s2, n);
}

PairMoments pair_moments(const float* x, const float* y, float* products, int n) {
  float sx = 0.0f, sxx = 0.0f, sy = 0.0f, syy = 0.0f, sxy = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float p = x[i] * y[i];
    products[i] = p;
    sx += x[i];
    sxx += x[i] * x[i];
    sy += y[i];
    syy += y[i] * y[i];
    sxy += p;
  }
  return {moments_of_sums(sx, sxx, n), moments_of_sums(sy, syy, n), sxy / static_cast<float>(n)};
}

}  // namespace homog
