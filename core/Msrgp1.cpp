// Bivariate penalised criterion: msrgp1(x, y, n, k, penalty, boundaries) as the
// univariate one with B and W summed over both series; it ends the run with B
// and W on the console when the segment means explain the whole variance.
#include <cmath>

#include "core.h"
#include "run.h"
#include "segmentation.h"

namespace homog {

float msrgp1(const float* x, const float* y, int n, int k, float penalty, const int* boundaries) {
  const float penalty_term = segmentation_penalty(n, k, penalty);
  const float mean_x = segment_mean(x, n);
  const float mean_y = segment_mean(y, n);
  float w = 0.0f;
  for (int t = 0; t < n; ++t) {
    const float dx = x[t] - mean_x;
    const float dy = y[t] - mean_y;
    w = (dx * dx + w) + dy * dy;
  }
  float b = 0.0f;
  for (int j = 1; j <= k; ++j) {
    const int first = boundaries[j - 1];
    const int len = boundaries[j] - first;
    const float dx = segment_mean(x + first, len) - mean_x;
    const float dy = segment_mean(y + first, len) - mean_y;
    b += static_cast<float>(len) * (dx * dx + dy * dy);
  }
  if (w <= 1e-6f) w = 1e-6f;
  if (b / w >= 0.999999f) console_stop(Record() << b << w);
  return penalty_term + std::log(1.0f - b / w);
}

}  // namespace homog
