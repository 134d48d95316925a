// Noise of every section: the sample standard deviations of two elements of
// the relative series over the section's years.
//
// In: annual_break_count (-1 = station left out), the sections and the
// relative series; out: section_sd_1 of element_1 and, when given,
// section_sd_2 of element_2.
#include "core.h"

namespace homog {

void relszor(int station_count, const IntVector& annual_break_count, const ReferenceSections& sections,
             const SectionSeries& relative_series, RealTable& section_sd_1, RealTable* section_sd_2,
             int element_1, int element_2) {
  RealVector values(dim(relative_series.year_count()));
  auto section_sd = [&](int s, int k, int element) {
    int n = 0;
    for (int y = sections.section_first(s, k); y <= sections.section_last(s, k); ++y)
      values(++n) = relative_series(s, k, y, element);
    float mean, sd;
    atlszor(values.data(), n, mean, sd);
    return sd;
  };
  for (int s = 1; s <= station_count; ++s) {
    if (annual_break_count(s) < 0) continue;
    for (int k = 1; k <= sections.section_count(s); ++k) {
      section_sd_1(s, k) = section_sd(s, k, element_1);
      if (section_sd_2) (*section_sd_2)(s, k) = section_sd(s, k, element_2);
    }
  }
}

}  // namespace homog
