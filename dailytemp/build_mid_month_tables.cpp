// Mid-month day numbers for the daily adjustment.
#include "dailytemp.h"

namespace homog {

// Walks d = 15..379 with j from 1, stepping j up whenever nck(j + 1) = d.
MidMonthTables build_mid_month_tables() {
  MidMonthTables t;
  const int days[13] = {15, 45, 75, 106, 136, 167, 197, 228, 259, 289, 320, 350, 380};
  for (int j = 1; j <= 13; ++j) t.nck(j) = days[j - 1];
  int j = 1;
  for (int d = 15; d <= 379; ++d) {
    if (t.nck(j + 1) == d) ++j;
    t.mid_month_segment(d) = j;
  }
  return t;
}

}  // namespace homog
