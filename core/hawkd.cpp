// Segment-cost table of one series: hawkd(values, n, min_length, cost) writes
// cost(a, b), the sum of squared deviations of values a..b from their mean, for
// every segment of at least min_length values.
#include <algorithm>

#include "core.h"

namespace homog {

// For a fixed start the segment sum is carried from one end to the next, which
// is the same in-order sum a fresh loop would take. Four ends are costed in one
// sweep: each keeps its own accumulator and adds its squares in time order.
void hawkd(const float* values, int n, int min_length, RealTable& cost) {
  auto x = [values](int t) { return values[t - 1]; };  // x(t), t = 1..n
  constexpr int kLanes = 4;
  for (int a = 1; a <= n - min_length + 1; ++a) {
    float sum = 0.0f;
    for (int t = a; t < a + min_length - 1; ++t) sum += x(t);
    for (int b = a + min_length - 1; b <= n; b += kLanes) {
      const int lanes = std::min(kLanes, n - b + 1);
      float mean[kLanes] = {};
      for (int i = 0; i < lanes; ++i) {
        sum += x(b + i);
        mean[i] = sum / static_cast<float>(b + i - a + 1);
      }
      float acc[kLanes] = {};
      for (int t = a; t <= b; ++t) {
        for (int i = 0; i < kLanes; ++i) {
          const float d = x(t) - mean[i];
          acc[i] += d * d;
        }
      }
      for (int t = b + 1; t < b + lanes; ++t) {
        for (int i = t - b; i < lanes; ++i) {
          const float d = x(t) - mean[i];
          acc[i] += d * d;
        }
      }
      for (int i = 0; i < lanes; ++i) cost(a, b + i) = acc[i];
    }
  }
}

}  // namespace homog
