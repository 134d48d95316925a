// The level-and-amplitude fit on profile values.
#include "seasonal_fit.h"

#include <algorithm>

#include "segmentation.h"

namespace homog {

float profile_energy(const float* pv, int n) {
  float energy = 0.0f;
  for (int i = 0; i < n; ++i) energy += pv[i] * pv[i];
  return energy;
}

// For a trial level f: a(f) = (sum of pv (z - f)) / P and
// S(f) = sum of (pv a(f) + f - z)^2, both sums in order. A block of trials is
// swept together, each with its own accumulators, which leaves every sum as a
// single trial would take it.
void fit_pass(const float* z, const float* pv, int n, float energy, int step_power, int low, int high,
              int& new_low, int& new_high, float& best_residual, int& best_e, float& best_amplitude) {
  const int step = 1 << step_power;
  constexpr int kLanes = 4;
  float best = 1e7f, second = 1e7f;
  int best_at = 0, second_at = 0;
  bool have_best = false, have_second = false;
  float amplitude_at_best = 0.0f;
  for (int e0 = low; e0 <= high; e0 += kLanes * step) {
    const int lanes = std::min(kLanes, (high - e0) / step + 1);
    float f[kLanes] = {}, num[kLanes] = {}, a[kLanes], s[kLanes] = {};
    for (int i = 0; i < lanes; ++i) f[i] = static_cast<float>(e0 + i * step) / 20.0f;
    for (int m = 0; m < n; ++m) {
      for (int i = 0; i < kLanes; ++i) num[i] += pv[m] * (z[m] - f[i]);
    }
    for (int i = 0; i < kLanes; ++i) a[i] = num[i] / energy;
    for (int m = 0; m < n; ++m) {
      for (int i = 0; i < kLanes; ++i) {
        const float r = pv[m] * a[i] + f[i] - z[m];
        s[i] += r * r;
      }
    }
    // Strict comparisons in increasing e: on equal residuals the lower e keeps
    // its place.
    for (int i = 0; i < lanes; ++i) {
      const int e = e0 + i * step;
      if (s[i] < second) {
        if (s[i] < best) {
          second = best;
          second_at = best_at;
          have_second = have_best;
          best = s[i];
          best_at = e;
          have_best = true;
          amplitude_at_best = a[i];
        } else {
          second = s[i];
          second_at = e;
          have_second = true;
        }
      }
    }
  }
  if (!have_best) {  // no trial below 1e7: the range and the level stay
    new_low = low;
    new_high = high;
    best_residual = 1e7f;
    best_amplitude = 0.0f;
    return;
  }
  best_e = best_at;
  best_residual = best;
  best_amplitude = amplitude_at_best;
  if (!have_second) second_at = best_at;
  new_low = std::min(best_at, second_at);
  new_high = std::max(best_at, second_at);
}

void seasonal_fit(const float* z, const float* pv, int n, float& residual, float& level, float& amplitude) {
  const float energy = profile_energy(pv, n);
  int low = -64, high = 64, best_e = 0;
  for (int step_power = 4; step_power >= 0; --step_power) {
    int new_low = low, new_high = high;
    fit_pass(z, pv, n, energy, step_power, low, high, new_low, new_high, residual, best_e, amplitude);
    low = new_low;
    high = new_high;
  }
  level = static_cast<float>(best_e) / 20.0f;
}

float monthly_segment_cost(const float* z, const float* pv, int length, int fit_length) {
  if (!pv || length < fit_length) return squared_deviation_sum(z, length);
  float residual, level, amplitude;
  seasonal_fit(z, pv, length, residual, level, amplitude);
  return residual;
}

void window_profile(int n, int month_offset, const RealVector& profile, float* pv) {
  for (int p = 1; p <= n; ++p) {
    int month = p % 12 + month_offset;
    if (month > 12) month -= 12;
    if (month == 0) month = 12;
    pv[p - 1] = profile(month);
  }
}

}  // namespace homog
