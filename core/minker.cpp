// One pass of the seasonal level search: minker(z, months, n, profile, P,
// step_power, low, high, new_low, new_high, best_residual, best_e,
// best_amplitude) tries the levels e / 20 for e = low, low + 2^step_power, ...
// up to high and returns the range between the two best trials for the next
// pass. With no trial below 1e7 the range, best_e and the level stay, the
// residual is 1e7 and the amplitude 0; with one, the range is that trial.
#include <vector>

#include "core.h"
#include "seasonal_fit.h"

namespace homog {

void minker(const float* z, const int* months, int n, const RealVector& profile, float profile_energy,
            int step_power, int low, int high, int& new_low, int& new_high, float& best_residual, int& best_e,
            float& best_amplitude) {
  std::vector<float> pv(n);
  for (int m = 0; m < n; ++m) pv[m] = profile(months[m]);
  fit_pass(z, pv.data(), n, profile_energy, step_power, low, high, new_low, new_high, best_residual, best_e,
           best_amplitude);
}

}  // namespace homog
