// Missing days filled beside the user's monthly values.
#include "input_fill.h"

namespace homog {

// Hands the whole job to the shared day filling with day_completeness as the month state, so
// months it marks 9 keep their gaps and the monthly values are neither computed nor changed.
void intptd1(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const DailyTable& daily_series,
             DailyTable& filled_daily_series, const Array<int, 3>& day_completeness, const IntTable& days_in_month) {
  fill_missing_days(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr,
                    daily_series, filled_daily_series, day_completeness, days_in_month);
}

}  // namespace homog
