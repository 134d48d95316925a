// Removal of rejected breaks from one season's working list.
//
// In/out: the season's lists, break_keep and the season's id list with its
// flat total (every deleted break takes its flat entry with it).
#include "dailyprec.h"

namespace homog {

void kiveszp(int station_count, WorkingBreaks& season, FlatBreakIds& ids, IntTable& break_keep,
             const RealTable& break_score) {
  kivesz(station_count, season, break_keep, break_score, flat_entry_deletion(season.break_count, ids));
}

}  // namespace homog
