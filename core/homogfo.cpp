// Main detection of the network: homogfo runs maindet for every homogenised
// station and places the breaks at months with hopont.
//
// Out: detected_break_count (-1 for a station whose homog_end is 0),
// break_size and break_section of slots 1..n, break_position of slots 1..n.
#include "core.h"
#include "detection_windows.h"

namespace homog {

void homogfo(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
             const IntVector& homog_end, IntTable& break_position, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
             const RealVector& seasonal_profile, int month_search_width, int detection_window, float contrast_scale,
             float penalty_factor) {
  IntTable annual_list(dim(station_count), dim(0, kAnnualBreakSlots));
  const AnnualColumns columns{13, 14, contrast_scale, nullptr};
  detect_every_station(station_count, detected_break_count, homog_start, homog_end, annual_list, sections,
                       relative_series, break_size, break_section, detection_window, penalty_factor, columns);
  hopont(station_count, detected_break_count, annual_list, break_position, sections, relative_series, seasonal_profile,
         month_search_width);
}

}  // namespace homog
