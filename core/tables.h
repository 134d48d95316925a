// Tables that every homogenisation program builds after its dialogue.
#pragma once

#include "array.h"

namespace homog {

// Days of each month per year index 1..year_count (calendar year =
// year_offset + index): 31, 30 in April, June, September and November,
// February 28, 29 when the year is divisible by 4 except 1900.
IntTable make_days_in_month(int year_offset, int year_count);

// Reads the 200 records (F7.3) of "attab.dat" into entries 1..200. A short or
// missing file, or an unreadable field, ends the run with its message.
void read_significance_table(RealVector& significance_table);

}  // namespace homog
