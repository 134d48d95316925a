// Relative series against the network corrected without the candidate,
// elements 1..13.
#include "dailytmin.h"

namespace homog {

void relati3u(int station_count, int s, const IntVector& homog_end, const StationYearTable& series,
              const LeaveOneOutSlice& leave_one_out_slice, const RealTable& reference_weights,
              const ReferenceSections& sections, SectionSeries& relative_series) {
  relati3(station_count, s, homog_end, series, leave_one_out_slice, reference_weights, sections, relative_series,
          13);
}

}  // namespace homog
