// Main detection of the precipitation programs: the annual detection of every
// homogenised station (one series with one season, both seasonal sums with
// two), the month refinement, and the season lists with the flat break list.
//
// Out: break_count (-1 for a station whose homog_end is 0), break_size and
// break_section (slots 1..n), the season lists' positions and the flat list.
#include "dailyprec.h"
#include "detection_windows.h"

namespace homog {

void homogfop(int station_count, IntVector& break_count, const IntVector& homog_start, const IntVector& homog_end,
              WorkingBreaks& season_1, WorkingBreaks& season_2, FlatBreakList& flat,
              const ReferenceSections& sections, const SectionSeries& relative_series, RealTable& break_size,
              IntTable& break_section, const Seasons& seasons, int month_search_width, int detection_window,
              float contrast_scale, float penalty_factor) {
  // One season: maindetu's column alone; two: maindet's pair, the season-2
  // sums scaled by contrast_scale.
  const AnnualColumns columns = seasons.season_count == 1 ? AnnualColumns{13, 14, 1.0f, optsgmu}
                                                          : AnnualColumns{13, 14, contrast_scale, nullptr};
  IntTable annual_list(dim(station_count), dim(0, kAnnualBreakSlots));
  detect_every_station(station_count, break_count, homog_start, homog_end, annual_list, sections, relative_series,
                       break_size, break_section, detection_window, penalty_factor, columns);

  IntTable month_list(dim(station_count), dim(0, kBreakSlots));
  hopontu(station_count, break_count, annual_list, month_list, sections, relative_series, month_search_width);
  for (int s = 1; s <= station_count; ++s) {
    if (break_count(s) < 0) continue;
    month_list(s, 0) = homog_start(s) * 12 - 12;  // December before the homogenised period
    month_list(s, break_count(s) + 1) = homog_end(s) * 12;
  }
  list_season_breaks(station_count, break_count, month_list, seasons, season_1, season_2, flat);
}

}  // namespace homog
