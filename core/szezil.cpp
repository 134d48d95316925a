// Seasonal level fit: szezil(z, months, n, profile, residual, level, amplitude)
// fits z(m) ~ level + amplitude * profile(months(m)), the level on the grid
// e / 20, e = -64..64, by a coarse-to-fine search, the amplitude by least
// squares for each trial level.
#include <vector>

#include "core.h"
#include "seasonal_fit.h"

namespace homog {

void szezil(const float* z, const int* months, int n, const RealVector& profile, float& residual, float& level,
            float& amplitude) {
  std::vector<float> pv(n);
  for (int m = 0; m < n; ++m) pv[m] = profile(months[m]);
  seasonal_fit(z, pv.data(), n, residual, level, amplitude);
}

}  // namespace homog
