// Missing and flagged months of the input series filled from neighbours.
#include "input_fill.h"

namespace homog {

void intpt1(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& input_series,
            StationYearTable& output_series, MonthFlags& month_flags, const SeasonalTables* seasonal) {
  fill_months_input_stage(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr,
                          input_series, output_series, month_flags, AdditiveCombiner{});
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y) {
      if (y >= period_start(s) && y <= period_end(s)) {
        set_annual_elements(output_series, s, y, seasonal);
      } else {
        output_series(s, y, 13) = kMissing;
        if (seasonal) output_series(s, y, 14) = kMissing;
      }
    }
  }
  // Filled months keep their flags (9 stays 9); what was accepted, used or
  // marked as a short-term inhomogeneity counts as accepted from now on.
  for (int s = 1; s <= station_count; ++s)
    for (int y = 1; y <= year_count; ++y)
      for (int m = 1; m <= 12; ++m)
        if (month_flags(s, y, m) >= kFlagAccepted && month_flags(s, y, m) <= kFlagShortTerm)
          month_flags(s, y, m) = kFlagAccepted;
}

}  // namespace homog
