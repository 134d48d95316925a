// Univariate penalised criterion: msrgp(values, n, k, penalty, boundaries)
// returns ln(1 - B/W) plus the penalty for the division b[0..k] of values 1..n,
// B the between-segment and W the total sum of squares.
#include <cmath>

#include "core.h"
#include "segmentation.h"

namespace homog {

// W is floored at 1e-6 and B/W capped at 0.999999, so a perfect fit gives
// ln(1e-6) instead of the logarithm of zero.
float msrgp(const float* values, int n, int k, float penalty, const int* boundaries) {
  const float penalty_term = segmentation_penalty(n, k, penalty);
  const float mean = segment_mean(values, n);
  float w = squared_deviation_sum(values, n);
  float b = 0.0f;
  for (int j = 1; j <= k; ++j) {
    const int len = boundaries[j] - boundaries[j - 1];
    const float d = segment_mean(values + boundaries[j - 1], len) - mean;
    b += static_cast<float>(len) * (d * d);
  }
  if (w <= 1e-6f) w = 1e-6f;
  if (b / w >= 0.999999f) w = b / 0.999999f;
  return penalty_term + std::log(1.0f - b / w);
}

}  // namespace homog
