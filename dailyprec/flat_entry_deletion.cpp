// The deletion hook that keeps a season's flat id list in step with the
// season's working lists.
//
// In: the season's current counts (read when a deletion is made, before the
// station's count falls). In/out: the season's id list and flat total.
#include <algorithm>

#include "dailyprec.h"

namespace homog {

BreakDeletionHook flat_entry_deletion(const IntVector& season_break_count, FlatBreakIds& ids) {
  return [&season_break_count, &ids](int station, int slot) {
    // The entry of slot l of station s comes after every break of the
    // stations before it.
    int p = slot;
    for (int i = 1; i < station; ++i) p += std::max(season_break_count(i), 0);
    --ids.flat_total;
    for (int k = p; k <= ids.flat_total; ++k) ids.flat_id(k) = ids.flat_id(k + 1);
  };
}

}  // namespace homog
