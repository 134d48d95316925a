// Bivariate optimal segmentation: mestdup(x, y, n, break_count, break_end,
// shift_x, shift_y, penalty) divides two parallel series into segments of at
// least 3 values, at most n / 3 of them, choosing their number by msrgp1, and
// returns the last index before each break with the shift of each series there.
#include <vector>

#include "core.h"
#include "segmentation.h"

namespace homog {

void mestdup(const float* x, const float* y, int n, int& break_count, int* break_end, float* shift_x,
             float* shift_y, float penalty) {
  break_count = 0;
  const int max_segments = n / 3;  // the smaller of n / 3 and n / 2
  if (max_segments < 2) return;
  RealTable cost_x(dim(n), dim(n));
  RealTable cost_y(dim(n), dim(n));
  hawkd(x, n, 3, cost_x);
  hawkd(y, n, 3, cost_y);

  std::vector<int> b(max_segments + 1);
  const int k = segment_optimally(
      n, max_segments, 3, [&](float d, int first, int last) { return (d + cost_x(first, last)) + cost_y(first, last); },
      [&](int segments, const int* bounds) { return msrgp1(x, y, n, segments, penalty, bounds); }, b.data());
  break_count = k - 1;
  if (break_count == 0) return;
  for (int i = 1; i <= break_count; ++i) break_end[i - 1] = b[i];
  segment_shifts(x, k, b.data(), shift_x);
  segment_shifts(y, k, b.data(), shift_y);
}

}  // namespace homog
