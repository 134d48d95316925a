// Second-pass reference sections of every station on the pre-corrected
// network, with their members, relative series and each station's covered
// years; a station whose early sections were discarded is reported in
// "Control message.txt".
//
// In: grades (the marks of the previous pass are cleared first, then updated
// by the section search), periods, the candidate and reference tables, the
// weights and the station names; out: the section tables with members, the
// relative series of elements 1..element_count of the tables and the covered
// years. With seasonal tables given (12 months), elements 13 and 14 are the
// annual mean and the seasonality index of the pass's monthly relative values;
// in the level-only form (annual_mean) element 13 is the annual mean alone.
#include "core.h"
#include "gap_fill.h"
#include "relative_values.h"
#include "run.h"

namespace homog {

namespace {

// Grades back to 10, 4 and 2: the marks 8 and 6 are lowered by 4, then an odd
// positive grade (no sections in the last pass) is raised by 1.
int cleared_grade(int q) {
  if (q > 4 && q <= 8) q -= 4;
  if (q > 0 && q % 2 != 0) q += 1;
  return q;
}

void report_dropped_sections(int s, const StationNames& station_names) {
  control_message({
      {nullptr, Record() << " Inadequate spatial coherence in the middle of " << "series"},
      {nullptr, Record() << " therefore early seccions have not been " << "homogenised"},
      {nullptr, Record() << "in series: " << s << " " << name_text(station_names(s))},
  });
}

}  // namespace

void relati2a(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
              const IntVector& period_end, IntVector& covered_start_2, IntVector& covered_end_2,
              const StationYearTable& candidate_table, const StationYearTable& reference_table,
              ReferenceSections& sections, SectionSeries& relative_series, const RealTable& reference_weights,
              const SectionSearch& search, const StationNames& station_names, const SeasonalTables* seasonal,
              int element_count, bool annual_mean) {
  HOMOG_CHECK(element_count <= candidate_table.extent(2) && element_count <= reference_table.extent(2));
  HOMOG_CHECK(seasonal == nullptr || (element_count == 12 && relative_series.element_count() >= 14));
  HOMOG_CHECK(!annual_mean || (element_count == 12 && relative_series.element_count() >= 13));
  const bool annual = seasonal != nullptr || annual_mean;

  for (int s = 1; s <= station_count; ++s) station_quality(s) = cleared_grade(station_quality(s));

  // Marks 8 and 6 set for one candidate are seen by the later candidates.
  CandidateSections found(station_count);
  RealVector weights(dim(station_count));
  for (int s = 1; s <= station_count; ++s) {
    if (station_quality(s) == 0) continue;
    for (int j = 1; j <= station_count; ++j) weights(j) = reference_weights(s, j);
    relatin(station_count, year_count, s, station_quality, period_start, period_end, weights, found.first,
            found.last, found.weight, found.members, found.count, search, found.early_sections_dropped);
    if (station_quality(s) % 2 != 0) continue;
    found.store(sections, s, true);
    if (found.early_sections_dropped == 1) report_dropped_sections(s, station_names);
  }

  // Covered years and relative series of the stations that are referenced
  // (grade 10, or a grade-4 or grade-2 station that a candidate took) and have
  // sections.
  SectionMembers members(station_count, year_count);
  for (int s = 1; s <= station_count; ++s) {
    covered_start_2(s) = year_count;
    covered_end_2(s) = 0;
    const int q = station_quality(s);
    if (q <= 4 || q % 2 != 0) continue;
    const int count = sections.section_count(s);
    relative_series.reserve(s, count);
    for (int k = 1; k <= count; ++k) {
      const int first = sections.section_first(s, k);
      const int last = sections.section_last(s, k);
      if (first < covered_start_2(s)) covered_start_2(s) = first;
      if (last > covered_end_2(s)) covered_end_2(s) = last;
      members.clear();
      for (int j = 1; j <= station_count; ++j)
        if (sections.section_members(s, k, j) == 1) members.add(j, reference_weights(s, j));
      relative_values(
          members, sections.section_weight(s, k), s, k, first, last, 1, element_count,
          [&](int y) { return &candidate_table(s, y, 1); }, [&](int j) { return &reference_table(j, first, 1); },
          reference_table.extent(2), relative_series);
      if (annual)
        for (int y = first; y <= last; ++y) set_annual_elements(&relative_series(s, k, y, 1), seasonal);
    }
  }
}

}  // namespace homog
