// The level-and-amplitude fit behind szezil, minker and hawksz, on the profile
// values of the fitted months: pv[i] = seasonal_profile(month of value i).
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include "array.h"

namespace homog {

// Sum of pv[i]^2 in order.
float profile_energy(const float* pv, int n);
// One pass of the level search (minker): trial levels e / 20 for e = low,
// low + 2^step_power, ... up to high.
void fit_pass(const float* z, const float* pv, int n, float energy, int step_power, int low, int high,
              int& new_low, int& new_high, float& best_residual, int& best_e, float& best_amplitude);
// The whole fit (szezil): five passes with steps 16, 8, 4, 2, 1 from -64..64.
void seasonal_fit(const float* z, const float* pv, int n, float& residual, float& level, float& amplitude);
// Cost of one segment of a monthly window: the seasonal-fit residual when the
// segment has at least fit_length values and pv is given, otherwise the sum of
// squared deviations from its mean.
float monthly_segment_cost(const float* z, const float* pv, int length, int fit_length);
// The profile value of every window position p = 1..n (pv[p - 1]) of a
// monthly window whose first value lies in calendar month month_offset + 1.
void window_profile(int n, int month_offset, const RealVector& profile, float* pv);

}  // namespace homog
