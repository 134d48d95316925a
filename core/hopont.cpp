// Month refinement of the main detection's breaks: hopont places every annual
// break at the month where its window of standardised monthly relative values
// splits best into two stretches, each fitted by a level plus an amplitude
// times the seasonal profile.
//
// In: the break counts and annual lists, the sections and their monthly
// relative values, seasonal_profile, month_search_width. Out: break_position,
// slots 1..n of every station with breaks.
#include "core.h"
#include "month_refinement.h"
#include "seasonal_fit.h"

namespace homog {

namespace {

// The split of a 48-month window (January of yb - 1 first) with the least sum
// of the two seasonal-fit residuals; the earliest split wins on equal sums.
int seasonal_split(const float* z, int month_search_width, const RealVector& profile) {
  constexpr int kWindow = 48;
  float pv[kWindow];
  window_profile(kWindow, 0, profile, pv);
  const int c_first = 24 - month_search_width / 2;
  const int c_last = 24 + month_search_width / 2;
  HOMOG_CHECK(c_first >= 1 && c_last < kWindow);
  float best = 1e9f;
  int chosen = c_first;
  for (int c = c_first; c <= c_last; ++c) {
    float before, after, level, amplitude;
    seasonal_fit(z, pv, c, before, level, amplitude);
    seasonal_fit(z + c, pv + c, kWindow - c, after, level, amplitude);
    const float total = before + after;
    if (best > total) {
      best = total;
      chosen = c;
    }
  }
  return chosen;
}

}  // namespace

void hopont(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
            IntTable& break_position, const ReferenceSections& sections, const SectionSeries& relative_series,
            const RealVector& seasonal_profile, int month_search_width) {
  const MonthRefinement refinement{true, [&seasonal_profile](const float* window, int month_search_width) {
                                     return seasonal_split(window, month_search_width, seasonal_profile);
                                   }};
  refine_break_months(station_count, detected_break_count, annual_list, break_position, sections, relative_series,
                      month_search_width, refinement);
}

}  // namespace homog
