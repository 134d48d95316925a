// The significance sign of a least-squares trend.
#include <cmath>

#include "verification.h"

namespace homog {

int trend_sign_of(float slope, float residual_ss, float sxx, int count) {
  if (count < 3) return 0;
  const float limit = std::sqrt(residual_ss / sxx / static_cast<float>(count - 2)) * 1.99f + 0.00001f;
  if (slope > limit) return 1;
  if (slope < -limit) return -1;
  return 0;
}

}  // namespace homog
