// Univariate optimal segmentation: optsgmu(values, n, break_count, break_end,
// shift, penalty) is mestdup for one series, choosing the number of segments
// by msrgp.
#include <vector>

#include "core.h"
#include "segmentation.h"

namespace homog {

void optsgmu(const float* values, int n, int& break_count, int* break_end, float* shift, float penalty) {
  break_count = 0;
  const int max_segments = n / 3;
  if (max_segments < 2) return;
  RealTable cost(dim(n), dim(n));
  hawkd(values, n, 3, cost);

  std::vector<int> b(max_segments + 1);
  const int k = segment_optimally(
      n, max_segments, 3, [&](float d, int first, int last) { return d + cost(first, last); },
      [&](int segments, const int* bounds) { return msrgp(values, n, segments, penalty, bounds); }, b.data());
  break_count = k - 1;
  if (break_count == 0) return;
  for (int i = 1; i <= break_count; ++i) break_end[i - 1] = b[i];
  segment_shifts(values, k, b.data(), shift);
}

}  // namespace homog
