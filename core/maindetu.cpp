// One-series main detection of one station: maindetu is maindet on element 13
// alone, segmented by optsgmu; break_size is the squared shift.
#include "core.h"

namespace homog {

void maindetu(int station, const IntVector& homog_start, const IntVector& homog_end, int& break_count,
              IntTable& annual_list, const ReferenceSections& sections, const SectionSeries& relative_series,
              RealTable& break_size, IntTable& break_section, int detection_window, float penalty_factor) {
  maindet(station, homog_start, homog_end, break_count, annual_list, sections, relative_series, break_size,
          break_section, detection_window, 1.0f, penalty_factor, 13, 14, optsgmu);
}

}  // namespace homog
