// A plain section search for checking relatin: every pass of the fill-in scan
// asks relcik again for every start year.
#pragma once

#include "core.h"

namespace homog::test {

// The arguments and results of relatin; widening_reached, when given,
// receives the tolerance of the fill-in pass that was kept.
void reference_relatin(int station_count, int year_count, int candidate, IntVector& station_quality,
                       const IntVector& first_year, const IntVector& last_year, const RealVector& weights,
                       IntVector& section_first, IntVector& section_last, RealVector& section_weight,
                       IntTable& section_members, int& section_count, const SectionSearch& search,
                       int& early_sections_dropped, int* widening_reached = nullptr);

}  // namespace homog::test
