// Segment statistics of the optimal segmentation.
#include "segmentation.h"

#include <cmath>

namespace homog {

// The count must be at least 1, since an empty segment gives 0 / 0, a NaN that spreads into the
// result.
float segment_mean(const float* values, int count) {
  float sum = 0.0f;
  for (int t = 0; t < count; ++t) sum += values[t];
  return sum / static_cast<float>(count);
}

float squared_deviation_sum(const float* values, int count) {
  const float mean = segment_mean(values, count);
  float sum = 0.0f;
  for (int t = 0; t < count; ++t) {
    const float d = values[t] - mean;
    sum += d * d;
  }
  return sum;
}

float segmentation_penalty(int n, int k, float penalty) {
  // A single segment gets penalty 0; n must be at least 2.
  const float quotient = 2.0f * penalty * static_cast<float>(k - 1) / static_cast<float>(n - 1);
  return std::log(static_cast<float>(n)) * quotient;
}

void segment_shifts(const float* values, int k, const int* boundaries, float* shift) {
  float before = segment_mean(values, boundaries[1]);
  for (int i = 1; i < k; ++i) {
    // The 1-based last position of segment i is also the 0-based index of the next value:
    // boundaries 0, 3, 5 average values[3..4] here.
    const float after = segment_mean(values + boundaries[i], boundaries[i + 1] - boundaries[i]);
    shift[i - 1] = after - before;
    before = after;
  }
}

}  // namespace homog
