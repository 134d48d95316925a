// The month refinement that hopont and hopontu share: each annual break is
// placed at a month from a 48-month window of its reference section, the
// months of the years yb - 1 to yb + 2 around its year yb.
//
// Internal to core: the core's routines use it; programs call the routines of
// core.h instead.
#pragma once

#include <functional>

#include "core.h"

namespace homog {

// How the window of a break is split.
struct MonthRefinement {
  // Standardise the window by its section's monthly mean and deviation.
  bool standardise = false;
  // The split c (window positions 1..c lie before the break), one of
  // 24 - month_search_width / 2 .. 24 + month_search_width / 2.
  std::function<int(const float* window, int month_search_width)> split;
};

// For every station with at least one break, each break i = 1..n is placed
// once, from the first section g (in order) with
// section_first < yb < section_last - 1: break_position(s, i) = yb * 12 + c - 24.
// A break that no section holds so is placed at December of its year, yb * 12.
void refine_break_months(int station_count, const IntVector& detected_break_count, const IntTable& annual_list,
                         IntTable& break_position, const ReferenceSections& sections,
                         const SectionSeries& relative_series, int month_search_width,
                         const MonthRefinement& refinement);

}  // namespace homog
