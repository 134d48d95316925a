// Least-squares trend of a series with gaps against the index 1..n.
#include "verification.h"

namespace homog {

// Over the valid values (x >= -100) only: Sxx = sum i^2 - count (sum i / count)^2
// and mean = sum x / count, but the residuals are taken about
// mean + slope (i - c) with c = (n + 1) / 2 the centre of all n indices.
// Fewer than 2 valid values give slope 0.
void lintrf(const float* values, int n, float& slope, int& trend_sign) {
  slope = 0.0f;
  trend_sign = 0;
  int count = 0;
  float sum_x = 0.0f;
  float sum_i = 0.0f;
  float sum_i2 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (!valid_test_value(values[i - 1])) continue;
    const float fi = static_cast<float>(i);
    ++count;
    sum_x += values[i - 1];
    sum_i += fi;
    sum_i2 += fi * fi;
  }
  if (count < 2) return;
  const float fcount = static_cast<float>(count);
  const float mean_i = sum_i / fcount;
  const float sxx = sum_i2 - fcount * (mean_i * mean_i);
  const float c = (static_cast<float>(n) + 1.0f) / 2.0f;
  const float mean = sum_x / fcount;
  float sxy = 0.0f;
  for (int i = 1; i <= n; ++i)
    if (valid_test_value(values[i - 1])) sxy += (static_cast<float>(i) - c) * (values[i - 1] - mean);
  slope = sxy / sxx;
  float ss = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (!valid_test_value(values[i - 1])) continue;
    const float r = values[i - 1] - (mean + slope * (static_cast<float>(i) - c));
    ss += r * r;
  }
  trend_sign = trend_sign_of(slope, ss, sxx, count);
}

}  // namespace homog
