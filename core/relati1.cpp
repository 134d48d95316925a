// First-pass reference sections and relative series of one candidate.
//
// In: the candidate, grades (updated by the section search), periods, the
// station-year table and the candidate's weights; out: the candidate's section
// count, years and weights and its relative series, elements 1..element_count
// of the table, candidate and members from the same table. A candidate left
// without sections (its grade now odd) keeps its earlier tables.
#include "core.h"
#include "relative_values.h"

namespace homog {

void relati1(int station_count, int year_count, int candidate, IntVector& station_quality,
             const IntVector& period_start, const IntVector& period_end, const StationYearTable& series,
             const RealVector& weights, ReferenceSections& sections, SectionSeries& relative_series,
             const SectionSearch& search, int element_count) {
  HOMOG_CHECK(element_count <= series.extent(2));
  CandidateSections found(station_count);
  relatin(station_count, year_count, candidate, station_quality, period_start, period_end, weights, found.first,
          found.last, found.weight, found.members, found.count, search, found.early_sections_dropped);
  if (station_quality(candidate) % 2 != 0) return;

  found.store(sections, candidate, false);
  relative_series.reserve(candidate, found.count);
  SectionMembers members(station_count, year_count);
  for (int k = 1; k <= found.count; ++k) {
    members.clear();
    for (int j = 1; j <= station_count; ++j)
      if (found.members(k, j) == 1) members.add(j, weights(j));
    relative_values(
        members, found.weight(k), candidate, k, found.first(k), found.last(k), 1, element_count,
        [&](int y) { return &series(candidate, y, 1); }, [&](int j) { return &series(j, found.first(k), 1); },
        series.extent(2), relative_series);
  }
}

}  // namespace homog
