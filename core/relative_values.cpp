// Storing one candidate's sections in the network's section tables.
#include "relative_values.h"

namespace homog {

// Entries beyond count keep what an earlier store left there, so readers must stop at
// section_count(s). Without with_members the station's old member flags also stay, whatever the
// new count is.
void CandidateSections::store(ReferenceSections& sections, int s, bool with_members) const {
  sections.section_count(s) = count;
  for (int k = 1; k <= count; ++k) {
    sections.section_first(s, k) = first(k);
    sections.section_last(s, k) = last(k);
    sections.section_weight(s, k) = weight(k);
  }
  if (!with_members) return;
  const int station_count = members.extent(1);
  for (int k = 1; k <= count; ++k)
    for (int j = 1; j <= station_count; ++j) sections.section_members(s, k, j) = members(k, j);
}

}  // namespace homog
