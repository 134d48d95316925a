// The annual level correction added to two tables, elements 1..13.
#include "dailytmin.h"

namespace homog {

// Applies one annual level correction to both tables through corriga, with null in the two places
// where a level-only run has nothing to pass. The source tables are const; results go to the two
// corrected tables.
void corrigu(int station_count, int year_count, const IntVector& period_start, const IntVector& homog_end,
             const StationYearTable& first_table, const StationYearTable& second_table,
             const RealTable& annual_level_correction, StationYearTable& corrected_first_table,
             StationYearTable& corrected_second_table) {
  corriga(station_count, year_count, period_start, homog_end, first_table, second_table, annual_level_correction,
          nullptr, corrected_first_table, corrected_second_table, nullptr);
}

}  // namespace homog
