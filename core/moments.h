// The sums behind the deviation and correlation routines: 32-bit sums in input
// order, the mean s1 / n and the variance s2 / n - mean^2 before any floor.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

namespace homog {

struct Moments {
  float mean;
  float variance;  // may come out slightly negative through rounding
};
Moments moments(const float* values, int n);

// The moments of x and of y and the mean of their products, in one pass;
// products(i) receives x(i) * y(i). Each sum keeps its own input order, so the
// values are those of three separate passes.
struct PairMoments {
  Moments x;
  Moments y;
  float mean_xy;
};
PairMoments pair_moments(const float* x, const float* y, float* products, int n);

}  // namespace homog
