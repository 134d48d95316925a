// Window segmentation of the secondary detection: optsgs(values, n, profile,
// month_offset, edge_count, edge_positions, fit_length, penalty) divides a
// standardised monthly window into at most three segments of at least 3 values
// and returns the last position of each segment (the last one n), edge_count
// the number of breaks. Segments of at least fit_length months are costed by
// the seasonal fit; with no profile every segment costs its plain sum of
// squares and n may reach 200.
#include <algorithm>

#include "core.h"
#include "segmentation.h"

namespace homog {

void optsgs(const float* values, int n, const RealVector* seasonal_profile, int month_offset, int& edge_count,
            int* edge_positions, int seasonal_fit_min_length, float penalty) {
  edge_count = 0;
  edge_positions[0] = n;
  const int max_segments = std::min({n / 3, n / 2, 3});
  if (max_segments < 2) return;
  RealTable cost(dim(n), dim(n));
  if (seasonal_profile)
    hawksz(values, n, 3, cost, month_offset, *seasonal_profile, seasonal_fit_min_length);
  else
    hawkd(values, n, 3, cost);

  int b[4];
  const int k = segment_optimally(
      n, max_segments, 3, [&](float d, int first, int last) { return d + cost(first, last); },
      [&](int segments, const int* bounds) { return msrgp(values, n, segments, penalty, bounds); }, b);
  edge_count = k - 1;
  if (edge_count == 0) return;
  for (int j = 1; j <= k; ++j) edge_positions[j - 1] = b[j];
}

}  // namespace homog
