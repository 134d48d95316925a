// Relative series of a homogenised station against the network corrected
// without it: the months (elements 1..12) and the seasonal sums (13, and 14
// with two seasons).
#include "dailyprec.h"

namespace homog {

void relapi3(int station_count, int s, const IntVector& homog_end, const StationYearTable& transformed_precipitation,
             const StationYearTable& transformed_seasonal_precipitation, const LeaveOneOutSlice& leave_one_out_slice,
             const RealTable& reference_weights, const ReferenceSections& sections, SectionSeries& relative_series,
             int season_count) {
  relati3(station_count, s, homog_end, transformed_precipitation, leave_one_out_slice, reference_weights, sections,
          relative_series, 12, 1);
  relati3(station_count, s, homog_end, transformed_seasonal_precipitation, leave_one_out_slice, reference_weights,
          sections, relative_series, season_count, 13);
}

}  // namespace homog
