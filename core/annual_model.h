// The annual network model shared by the annual ANOVAs: every station-year of
// the homogenised periods is a common effect of its year plus the level of the
// station's segment, the segments being cut at the station's reduced breaks.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <vector>

#include "array.h"

namespace homog {

struct AnnualSegment {
  int station = 0;
  int first_year = 0;
  int last_year = 0;
  float level = 0.0f;  // relative to the station's last segment (which is 0)
};

// Segments of the fitted stations, stations in order and each in time order.
struct AnnualFit {
  std::vector<AnnualSegment> segments;
};

// Least-squares fit of element `element` of `table` (station, year, element)
// over the stations with reduced_count >= 0 other than `omitted` (0: none).
// Each fitted station's reduced list gets slot 0 = homog_start - 1 and slot
// m + 1 = homog_end. The system has T + S unknowns (year effects of the
// network years, then the segment levels); linsys fixes its free constant.
AnnualFit fit_annual(int station_count, int network_start, int network_end, const IntVector& homog_start,
                     const IntVector& homog_end, const IntVector& reduced_count, IntTable& reduced_year,
                     const Array<float, 3>& table, int element, int omitted);

// The backward extension of a station's annual correction (station row of
// `correction`, indexed by year): true with the value v that the years
// period_start..homog_start - 1 take, false when nothing is extended.
bool annual_extension(const RealTable& correction, int station, int period_start, int homog_start, int homog_end,
                      float& v);

}  // namespace homog
