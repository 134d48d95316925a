// Second-pass sections of every station on the season-corrected network:
// relati2a for the season_count elements of the seasonal tables, without the
// annual elements of the temperature forms. It reports discarded early
// sections in "Control message.txt".
#include "dailyprec.h"

namespace homog {

void relapi2a(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
              const IntVector& period_end, IntVector& covered_start_2, IntVector& covered_end_2,
              const StationYearTable& candidate_table, const StationYearTable& reference_table,
              ReferenceSections& sections, SectionSeries& relative_series, const RealTable& reference_weights,
              const SectionSearch& search, int season_count, const StationNames& station_names) {
  relati2a(station_count, year_count, station_quality, period_start, period_end, covered_start_2, covered_end_2,
           candidate_table, reference_table, sections, relative_series, reference_weights, search, station_names,
           nullptr, season_count, false);
}

}  // namespace homog
