// Relative series of a homogenised station against the network corrected
// without it.
//
// In: homog_end (0 = not homogenised), the station-year table of the
// candidates, the candidate's leave-one-out slice (row j: member j corrected
// without the candidate), the weights and the stored sections with members;
// out: elements first_element .. first_element + element_count - 1 of the
// candidate's relative series, its own values taken from columns
// 1..element_count of the table and the members' from the same elements of
// the slice.
#include "core.h"
#include "relative_values.h"

namespace homog {

void relati3(int station_count, int s, const IntVector& homog_end, const StationYearTable& series,
             const LeaveOneOutSlice& leave_one_out_slice, const RealTable& reference_weights,
             const ReferenceSections& sections, SectionSeries& relative_series, int element_count,
             int first_element) {
  HOMOG_CHECK(element_count <= series.extent(2));
  HOMOG_CHECK(first_element + element_count - 1 <= leave_one_out_slice.extent(2));
  if (homog_end(s) == 0) return;
  SectionMembers members(station_count, relative_series.year_count());
  const int count = sections.section_count(s);
  relative_series.reserve(s, count);
  for (int k = 1; k <= count; ++k) {
    members.clear();
    for (int j = 1; j <= station_count; ++j)
      if (sections.section_members(s, k, j) == 1) members.add(j, reference_weights(j, s));
    const int first = sections.section_first(s, k);
    relative_values(
        members, sections.section_weight(s, k), s, k, first, sections.section_last(s, k), first_element,
        element_count, [&](int y) { return &series(s, y, 1); },
        [&](int j) { return &leave_one_out_slice(j, first, first_element); }, leave_one_out_slice.extent(2),
        relative_series);
  }
}

}  // namespace homog
