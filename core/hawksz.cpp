// Segment-cost table of a monthly window: hawksz(values, n, min_length, cost,
// month_offset, profile, fit_length) writes cost(a, b) for every segment of at
// least min_length months: the seasonal-fit residual for segments of at least
// fit_length months, the sum of squared deviations from the mean otherwise.
#include <vector>

#include "core.h"
#include "seasonal_fit.h"

namespace homog {

void hawksz(const float* values, int n, int min_length, RealTable& cost, int month_offset,
            const RealVector& profile, int fit_length) {
  std::vector<float> pv(n);
  window_profile(n, month_offset, profile, pv.data());
  for (int b = min_length; b <= n; ++b) {
    for (int a = 1; a <= b - min_length + 1; ++a)
      cost(a, b) = monthly_segment_cost(values + a - 1, pv.data() + a - 1, b - a + 1, fit_length);
  }
}

}  // namespace homog
