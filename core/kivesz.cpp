// Removal of rejected breaks after a correction pass.
//
// In: break_keep (0 = failed the test, 1 in the closing slot) and break_score.
// In/out: the working lists in `breaks` (count, break_year, break_month,
// break_section) and break_keep. Some breaks of each run of failures are
// spared, to be tested again without the removed ones.
#include "core.h"

namespace homog {

void kivesz(int station_count, WorkingBreaks& breaks, IntTable& break_keep, const RealTable& break_score,
            const BreakDeletionHook& on_delete) {
  IntVector& count = breaks.break_count;
  for (int s = 1; s <= station_count; ++s) {
    if (count(s) < 0) continue;
    HOMOG_CHECK(break_keep(s, count(s) + 1) != 0);  // the tested closing slot

    // Sparing: a run of r failures ends at the next entry that is kept (the
    // closing slot always is). Of two the higher score is spared, the later
    // on equal scores; of three or more all but the two ends.
    int r = 0;
    for (int j = 1; j <= count(s) + 1; ++j) {
      if (break_keep(s, j) == 0) {
        ++r;
        continue;
      }
      if (r == 2) {
        if (break_score(s, j - 2) > break_score(s, j - 1))
          break_keep(s, j - 2) = 1;
        else
          break_keep(s, j - 1) = 1;
      } else if (r >= 3) {
        for (int k = j - r + 1; k <= j - 2; ++k) break_keep(s, k) = 1;
      }
      r = 0;
    }

    // Removal: the closing slot moves down with the list and leaves copies of
    // itself (kept) behind, which stops the deletion there.
    const int c0 = count(s);
    for (int l = 1; l <= c0; ++l) {
      while (break_keep(s, l) == 0) {
        if (on_delete) on_delete(s, l);
        for (int f = l; f <= count(s); ++f) {
          breaks.break_year(s, f) = breaks.break_year(s, f + 1);
          breaks.break_month(s, f) = breaks.break_month(s, f + 1);
          breaks.break_section(s, f) = breaks.break_section(s, f + 1);
          break_keep(s, f) = break_keep(s, f + 1);
        }
        --count(s);
      }
    }
  }
}

}  // namespace homog
