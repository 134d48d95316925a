// The relative values of one reference section: the candidate's series minus
// the weighted mean of the section members' series. Shared by the routines
// that form relative series from different reference tables.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include "array.h"
#include "check.h"
#include "network.h"

namespace homog {

// The members of one section in increasing station order, with the weight of
// each against the candidate, and the work sums of one section's years.
struct SectionMembers {
  int count = 0;
  IntVector station;
  RealVector weight;
  RealVector sums;

  SectionMembers(int station_count, int year_count)
      : station(dim(station_count)), weight(dim(station_count)), sums(dim(year_count * kElements)) {}

  void clear() { count = 0; }
  void add(int j, float w) {
    ++count;
    station(count) = j;
    weight(count) = w;
  }
};

// The ranked sections that relatin finds for one candidate.
struct CandidateSections {
  int count = 0;
  int early_sections_dropped = 0;
  IntVector first{dim(kMaxSections)};
  IntVector last{dim(kMaxSections)};
  RealVector weight{dim(kMaxSections)};
  IntTable members;  // (section, station)

  explicit CandidateSections(int station_count) : members(dim(kMaxSections), dim(station_count)) {}

  // Stores the count, years and weights (and the member flags when asked) as
  // the sections of station s.
  void store(ReferenceSections& sections, int s, bool with_members) const;
};

// For the years first..last of section k of candidate s and the elements
// first_element .. first_element + element_count - 1 of relative_series:
//   relative = x - (sum over members j, in increasing j, of w(j) * r(j)) / section_weight
// candidate_row(y) points at the candidate's value for the first element in
// year y; member_rows(j) at member j's in year `first`, its later years
// following at year_stride. Each value's sum is accumulated in member order in
// 32 bits; a member's whole stretch is added at once, over contiguous memory.
template <class CandidateRow, class MemberRows>
void relative_values(SectionMembers& members, float section_weight, int s, int k, int first, int last,
                     int first_element, int element_count, CandidateRow candidate_row, MemberRows member_rows,
                     int year_stride, SectionSeries& relative_series) {
  HOMOG_CHECK(element_count >= 1 && element_count <= kElements && element_count <= year_stride);
  HOMOG_CHECK(first_element >= 1 && first_element + element_count - 1 <= relative_series.element_count());
  const int years = last - first + 1;
  if (years <= 0) return;
  const int n = years * element_count;
  HOMOG_CHECK(static_cast<std::size_t>(n) <= members.sums.size());
  float* sums = members.sums.data();
  for (int i = 0; i < n; ++i) sums[i] = 0.0f;
  for (int m = 1; m <= members.count; ++m) {
    const float w = members.weight(m);
    const float* r = member_rows(members.station(m));
    if (year_stride == element_count) {
      for (int i = 0; i < n; ++i) sums[i] += w * r[i];
    } else {
      for (int y = 0; y < years; ++y)
        for (int e = 0; e < element_count; ++e) sums[y * element_count + e] += w * r[y * year_stride + e];
    }
  }
  for (int y = 0; y < years; ++y) {
    const float* x = candidate_row(first + y);
    const float* sum = sums + y * element_count;
    float* out = &relative_series(s, k, first + y, first_element);
    for (int e = 0; e < element_count; ++e) out[e] = x[e] - sum[e] / section_weight;
  }
}

}  // namespace homog
