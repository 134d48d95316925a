// One-series main detection of the network: homogfu is homogfo with maindetu
// (element 13 alone) and the month refinement hopontu.
#include "core.h"
#include "detection_windows.h"

namespace homog {

void homogfu(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
             const IntVector& homog_end, IntTable& break_position, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
             int month_search_width, int detection_window, float penalty_factor) {
  IntTable annual_list(dim(station_count), dim(0, kAnnualBreakSlots));
  const AnnualColumns columns{13, 14, 1.0f, optsgmu};
  detect_every_station(station_count, detected_break_count, homog_start, homog_end, annual_list, sections,
                       relative_series, break_size, break_section, detection_window, penalty_factor, columns);
  hopontu(station_count, detected_break_count, annual_list, break_position, sections, relative_series,
          month_search_width);
}

}  // namespace homog
