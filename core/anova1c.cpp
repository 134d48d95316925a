// Slice `omitted` of the leave-one-out series: the level of every other
// station corrected at annual resolution in the network without `omitted`.
#include "annual_model.h"
#include "core.h"

namespace homog {

// Elements 1..copy_element_count of the years period_start..year_count are
// copied first; elements 1..13 of the homogenised years then take the level
// correction, and those of the years before the homogenised period the
// extended one.
void anova1c(int station_count, int year_count, int omitted, int network_start, int network_end,
             const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
             const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
             LeaveOneOutSlice& leave_one_out_slice, int copy_element_count) {
  const int j = omitted;
  for (int g = 1; g <= station_count; ++g) {
    if (g == j) continue;
    for (int y = period_start(g); y <= year_count; ++y)
      for (int e = 1; e <= copy_element_count; ++e) leave_one_out_slice(g, y, e) = series(g, y, e);
  }

  const AnnualFit fit = fit_annual(station_count, network_start, network_end, homog_start, homog_end,
                                   reduced_count, reduced_year, series, 13, j);
  RealTable correction(dim(station_count), dim(year_count));
  for (const AnnualSegment& seg : fit.segments) {
    const int g = seg.station;
    for (int y = seg.first_year; y <= seg.last_year; ++y) {
      correction(g, y) = -seg.level;
      for (int e = 1; e <= 13; ++e) leave_one_out_slice(g, y, e) = series(g, y, e) - seg.level;
    }
  }

  for (int g = 1; g <= station_count; ++g) {
    float v = 0.0f;
    if (g == j || !annual_extension(correction, g, period_start(g), homog_start(g), homog_end(g), v)) continue;
    for (int y = period_start(g); y <= homog_start(g) - 1; ++y)
      for (int e = 1; e <= 13; ++e) leave_one_out_slice(g, y, e) = series(g, y, e) + v;
  }
}

}  // namespace homog
