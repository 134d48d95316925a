// Significance value of one break.
#include <cmath>

#include "core.h"

namespace homog {

// table(trunc(N - 1.5)) * sqrt(a b (N - 2) / N) * |shift| / sqrt(N) / sd with
// N = a + b, in that order; 0 for too short segments or a noise level below
// 1e-5. The callers' segments lie within the run's at most 200 years, so the
// index stays within the table (at most 198).
float tproba(float length_before, float length_after, float shift, float noise_sd,
             const RealVector& significance_table) {
  const float n = length_before + length_after;
  const int i = static_cast<int>(n - 1.5f);
  if (i < 1 || noise_sd < 0.00001f) return 0.0f;
  HOMOG_CHECK(i <= significance_table.hi(0));
  const float r = std::sqrt(length_before * length_after * (n - 2.0f) / n);
  const float sqrt_n = std::sqrt(n);
  const float product = significance_table(i) * r * std::fabs(shift);
  return product / sqrt_n / noise_sd;
}

}  // namespace homog
