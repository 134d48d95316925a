// Month lengths of the run's years.
#include "tables.h"

namespace homog {

// Builds a table with one row per year and one column per month, row i standing for year_offset +
// i: with offset 1900, row 1 is 1901.
IntTable make_days_in_month(int year_offset, int year_count) {
  IntTable days(dim(year_count), dim(12));
  for (int i = 1; i <= year_count; ++i) {
    const int year = year_offset + i;
    for (int m = 1; m <= 12; ++m) days(i, m) = 31;
    days(i, 4) = days(i, 6) = days(i, 9) = days(i, 11) = 30;
    days(i, 2) = 28;
    if (year % 4 == 0) days(i, 2) = 29;
    if (year == 1900) days(i, 2) = 28;
  }
  return days;
}

}  // namespace homog
