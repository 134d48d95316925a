// Least-squares trend of a complete series against the index 1..n.
#include "verification.h"

namespace homog {

// In 32 bits: c = (n + 1) / 2, mean = sum x / n, Sxx = sum i^2 - n c c,
// Sxy = sum (i - c)(x - mean), slope = Sxy / Sxx, residuals about
// mean + slope (i - c). Fewer than 2 values give slope 0.
void lintre(const float* values, int n, float& slope, int& trend_sign) {
  slope = 0.0f;
  trend_sign = 0;
  if (n < 2) return;
  const float fn = static_cast<float>(n);
  const float c = (fn + 1.0f) / 2.0f;
  float sum_x = 0.0f;
  float sum_i2 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float fi = static_cast<float>(i);
    sum_x += values[i - 1];
    sum_i2 += fi * fi;
  }
  const float mean = sum_x / fn;
  const float sxx = sum_i2 - fn * c * c;
  float sxy = 0.0f;
  for (int i = 1; i <= n; ++i) sxy += (static_cast<float>(i) - c) * (values[i - 1] - mean);
  slope = sxy / sxx;
  float ss = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float r = values[i - 1] - (mean + slope * (static_cast<float>(i) - c));
    ss += r * r;
  }
  trend_sign = trend_sign_of(slope, ss, sxx, n);
}

}  // namespace homog
