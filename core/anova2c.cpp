// Adds to slice `omitted` of the leave-one-out series the seasonal-amplitude
// correction of every other station in the network without `omitted`.
#include "annual_model.h"
#include "core.h"

namespace homog {

// Runs after anova1c for the same omitted station: the months keep their level
// correction and receive the amplitude correction shaped by the profile,
// element 14 takes it unshaped; in the extension years only the months change.
void anova2c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             LeaveOneOutSlice& leave_one_out_slice, const RealVector& seasonal_profile) {
  const int j = omitted;
  const AnnualFit fit = fit_annual(station_count, network_start, network_end, homog_start, homog_end,
                                   reduced_count, reduced_year, series, 14, j);
  RealTable correction(dim(station_count), dim(year_count));
  for (const AnnualSegment& seg : fit.segments) {
    const int g = seg.station;
    for (int y = seg.first_year; y <= seg.last_year; ++y) {
      correction(g, y) = -seg.level;
      leave_one_out_slice(g, y, 14) = series(g, y, 14) - seg.level;
      for (int m = 1; m <= 12; ++m)
        leave_one_out_slice(g, y, m) = leave_one_out_slice(g, y, m) - seasonal_profile(m) * seg.level;
    }
  }

  for (int g = 1; g <= station_count; ++g) {
    float v = 0.0f;
    if (g == j || !annual_extension(correction, g, period_start(g), homog_start(g), homog_end(g), v)) continue;
    for (int y = period_start(g); y <= homog_start(g) - 1; ++y)
      for (int m = 1; m <= 12; ++m)
        leave_one_out_slice(g, y, m) = leave_one_out_slice(g, y, m) + seasonal_profile(m) * v;
  }
}

}  // namespace homog
