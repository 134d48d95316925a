// The sums behind the deviation and correlation routines: 32-bit sums in input
// order, the mean s1 / n and the variance s2 / n - mean^2 before any floor.
//
// The core's routines use them, and so does a correlation rule that works on
// the moments of the pairs (core.h); programs call the routines of core.h.
#pragma once

#include <cmath>

namespace homog {

struct Moments {
  float mean;
  float variance;  // may come out slightly negative through rounding
};
Moments moments(const float* values, int n);
// The moments of n values whose sum is s1 and sum of squares s2.
Moments moments_of_sums(float s1, float s2, int n);

// The moments of x and of y and the mean of their products, in one pass;
// products(i) receives x(i) * y(i). Each sum keeps its own input order, so the
// values are those of three separate passes.
struct PairMoments {
  Moments x;
  Moments y;
  float mean_xy;
};
PairMoments pair_moments(const float* x, const float* y, float* products, int n);

// The population deviation with the variance raised to variance_floor when it
// is below it (1e-6 in atlszor1; 0 leaves a variance made negative by rounding
// no square root without a value).
inline float population_sd(const Moments& m, float variance_floor) {
  return std::sqrt(m.variance < variance_floor ? variance_floor : m.variance);
}

// r = (mean of products - mx * my) / sx / sy, the product of the means rounded
// before the difference.
inline float pearson(const PairMoments& m, float sx, float sy) {
  const float mean_product = m.x.mean * m.y.mean;
  const float cov = m.mean_xy - mean_product;
  return cov / sx / sy;
}

}  // namespace homog
