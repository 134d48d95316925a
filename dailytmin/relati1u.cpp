// First-pass sections and relative series of one candidate, elements 1..13.
#include "dailytmin.h"

namespace homog {

// Runs relati1 on the caller's own tables, so sections and relative_series hold the result on
// return.
void relati1u(int station_count, int year_count, int candidate, IntVector& station_quality,
              const IntVector& period_start, const IntVector& period_end, const StationYearTable& series,
              const RealVector& weights, ReferenceSections& sections, SectionSeries& relative_series,
              const SectionSearch& search) {
  // The closing 13 is the last element treated, which keeps element 14 of the station-year rows
  // out.
  relati1(station_count, year_count, candidate, station_quality, period_start, period_end, series, weights, sections,
          relative_series, search, 13);
}

}  // namespace homog
