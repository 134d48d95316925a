// The annual window detection that the pre-detection and the main detection
// share: the sections of one station are examined in windows of years, each
// window is segmented, and the breaks found are inserted in order into the
// station's annual list.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include "core.h"

namespace homog {

// Which columns of a section's relative series a detection reads and how it
// segments them.
struct AnnualColumns {
  int column_1 = 13;
  int column_2 = 14;  // divided by contrast_scale
  float contrast_scale = 1.0f;
  UnivariateSegmentation univariate;  // given: column_1 alone
};

// One station's row of an annual list (slots 0..70) and the per-break
// attributes that move with it (slots 1..).
//
// Sizes: the univariate form stores shift^2 in size_1; the bivariate form
// stores shift_1^2 and shift_2^2 apart when size_2 is given, and
// shift_1^2 + shift_2^2 in size_1 when it is not.
struct AnnualBreakRow {
  int station;
  IntTable& list;
  RealTable& size_1;
  RealTable* size_2;
  IntTable& section;
};

// Detects the breaks of one station. Every section's years are clipped to
// year_first..year_last (the span of the window states); section g is
// segmented with section_penalty[g - 1].
//
// A window starts at every year o of a section, first..last - 5, that no
// window has examined yet. It reaches over the section's years but only up to
// detection_window years into examined years on either side, and never across
// a detected break year: it starts just after one and may end on one.
//
// The caller sets the two sentinels, list slots 0 and 1, below and above
// every year that can break; the number of breaks is returned and the closing
// sentinel ends up in slot n + 1.
int detect_annual_breaks(const ReferenceSections& sections, const SectionSeries& relative_series, int year_first,
                         int year_last, const float* section_penalty, int detection_window,
                         const AnnualColumns& columns, const AnnualBreakRow& row);

// The main detection of a network: maindet with the given columns and
// segmentation for every station whose homog_end is not 0, into its row of
// annual_list; detected_break_count is its number of breaks, -1 for a station
// that is not homogenised.
void detect_every_station(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
                          const IntVector& homog_end, IntTable& annual_list, const ReferenceSections& sections,
                          const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
                          int detection_window, float penalty_factor, const AnnualColumns& columns);

// The pre-detection's penalty for a section of weight sum w:
// A - Cf (ln(x - 7) / ln x)^b with x = 10 w, in 32-bit arithmetic. Not a
// number for w below 0.7; infinite at x = 7 (+inf for an odd b, -inf for an
// even one).
float section_penalty(float weight, float penalty_ceiling, float penalty_drop, float penalty_exponent);

}  // namespace homog
