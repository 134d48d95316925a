// Slice `omitted` of the leave-one-out series for one season: the season's
// months and seasonal sum of every other station corrected at annual
// resolution in the network without `omitted`.
//
// In: the periods, the season's reduced lists (slots 0 and m + 1 rewritten by
// the fit), the transformed months and seasonal sums; out: slice `omitted` of
// leave_one_out_series, elements 1..12 and 12 + season of the period years.
#include "annual_model.h"
#include "dailyprec.h"

namespace homog {

// Season 1 copies the months and the season-1 sum of every period year, then
// corrects the season-1 months and the sum; season 2, called after it, copies
// the season-2 sum and corrects the season-2 months and that sum. In the years
// before a homogenised period the extended correction applies the same way.
void anova1pc(int station_count, int omitted, int network_start, int network_end, const IntVector& period_start,
              const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year,
              const StationYearTable& transformed_precipitation,
              const StationYearTable& transformed_seasonal_precipitation, Array<float, 4>& leave_one_out_series,
              const IntVector& season_of_month, int season) {
  HOMOG_CHECK(season == 1 || season == 2);
  const int j = omitted;
  const int sum_element = 12 + season;
  const StationYearTable& tp = transformed_precipitation;
  const StationYearTable& sums = transformed_seasonal_precipitation;
  for (int g = 1; g <= station_count; ++g) {
    if (g == j) continue;
    for (int y = period_start(g); y <= period_end(g); ++y) {
      if (season == 1)
        for (int m = 1; m <= 12; ++m) leave_one_out_series(g, j, y, m) = tp(g, y, m);
      leave_one_out_series(g, j, y, sum_element) = sums(g, y, season);
    }
  }

  const AnnualFit fit = fit_annual(station_count, network_start, network_end, homog_start, homog_end,
                                   reduced_count, reduced_year, sums, season, j);
  RealTable correction(dim(station_count), dim(sums.hi(1)));
  for (const AnnualSegment& seg : fit.segments) {
    const int g = seg.station;
    for (int y = seg.first_year; y <= seg.last_year; ++y) {
      correction(g, y) = -seg.level;
      for (int m = 1; m <= 12; ++m)
        if (season_of_month(m) == season) leave_one_out_series(g, j, y, m) = tp(g, y, m) - seg.level;
      leave_one_out_series(g, j, y, sum_element) = sums(g, y, season) - seg.level;
    }
  }

  for (int g = 1; g <= station_count; ++g) {
    float v = 0.0f;
    if (g == j || !annual_extension(correction, g, period_start(g), homog_start(g), homog_end(g), v)) continue;
    for (int y = period_start(g); y <= homog_start(g) - 1; ++y) {
      for (int m = 1; m <= 12; ++m)
        if (season_of_month(m) == season) leave_one_out_series(g, j, y, m) = tp(g, y, m) + v;
      leave_one_out_series(g, j, y, sum_element) = sums(g, y, season) + v;
    }
  }
}

}  // namespace homog
