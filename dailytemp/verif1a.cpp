// Error statistics of one test station.
#include <cmath>

#include "network.h"
#include "verification.h"

namespace homog {

namespace {

// sqrt of the mean of (second - first)^2 over the pairs with both values valid;
// -999.9 when there is no such pair.
float rms_difference(const float* first, const float* second, int n) {
  float sum = 0.0f;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (!valid_test_value(first[i]) || !valid_test_value(second[i])) continue;
    const float d = second[i] - first[i];
    sum += d * d;
    ++count;
  }
  if (count == 0) return kMissing;
  return std::sqrt(sum / static_cast<float>(count));
}

}  // namespace

void verif1a(const float* first_monthly, const float* second_monthly, const float* first_annual,
             const float* second_annual, int n_months, int n_years, float& monthly_rms, float& annual_rms,
             float& trend_error) {
  monthly_rms = rms_difference(first_monthly, second_monthly, n_months);
  annual_rms = rms_difference(first_annual, second_annual, n_years);
  float first_slope, second_slope;
  int first_sign, second_sign;  // not used
  lintrf(first_annual, n_years, first_slope, first_sign);
  lintrf(second_annual, n_years, second_slope, second_sign);
  trend_error = std::fabs(second_slope - first_slope) * 100.0f;
}

}  // namespace homog
