// The transform of monthly precipitation amounts.
#include <cmath>

#include "precipitation.h"

namespace homog {

// From 30 on the logarithm; below it the logarithm of a quadratic that is
// positive for every x, so dry months (0, or small negative amounts read as
// valid) stay finite: T(0) = ln 9. The two orders of adding the three terms
// round differently in the last bit, and each routine keeps its own.
float precipitation_transform(float x, TransformOrder order) {
  if (x >= 30.0f) return std::log(x);
  float q;
  if (order == TransformOrder::nine_first) {
    q = 9.0f + 0.4f * x;
    q = q + 0.01f * (x * x);
  } else {
    q = 0.4f * x + 0.01f * (x * x);
    q = q + 9.0f;
  }
  return std::log(q);
}

}  // namespace homog
