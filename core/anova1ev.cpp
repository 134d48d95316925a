// Annual ANOVA of one element of a station-year table: the annual correction
// of every station and year (0 where none applies).
#include "annual_model.h"
#include "core.h"

namespace homog {

void anova1ev(int station_count, int year_count, int network_start, int network_end,
              const IntVector& period_start, const IntVector& homog_start, const IntVector& homog_end,
              const IntVector& reduced_count, IntTable& reduced_year, const StationYearTable& series,
              RealTable& correction, int element) {
  // Years outside the fitted segments are not written below, so they rely on this zero. A station
  // with a negative reduced_count stays zero throughout and is therefore never extended.
  for (int i = 1; i <= station_count; ++i)
    for (int y = 1; y <= year_count; ++y) correction(i, y) = 0.0f;

  const AnnualFit fit = fit_annual(station_count, network_start, network_end, homog_start, homog_end,
                                   reduced_count, reduced_year, series, element, 0);
  // The sign turns a level into a correction: a segment 0.5 above the station's last one gets
  // -0.5, and the last one gets 0.
  for (const AnnualSegment& seg : fit.segments)
    for (int y = seg.first_year; y <= seg.last_year; ++y) correction(seg.station, y) = -seg.level;

  for (int i = 1; i <= station_count; ++i) {
    float v = 0.0f;
    // This reads the corrections just stored, so it must follow the segment loop. A first-year
    // value of 0.4 with a 30-year mean of 0.25 gives v = 0.25.
    if (!annual_extension(correction, i, period_start(i), homog_start(i), homog_end(i), v)) continue;
    for (int y = period_start(i); y <= homog_start(i) - 1; ++y) correction(i, y) = v;
  }
}

}  // namespace homog
