// The input stage of dailytmin: the input stage of dailytemp without the
// seasonal element.
#include "dailytemp.h"
#include "dailytmin.h"

namespace homog {

// Hands every argument on to prepar1d and keeps no state of its own, so whatever the stage
// produces lands directly in the caller's tables.
void prepad1u(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, DailyTable& daily_series,
              DailyTable& filled_daily_series, StationYearTable& monthly_series,
              StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
              RealTable& monthly_means, const Tuning& tuning, StationNames& station_names,
              const IntTable& days_in_month, int year_offset, int monthly_input, int outlier_filtering) {
  // The null sits between monthly_means and tuning, in the place of the seasonal tables; it alone
  // makes this the level-only form, so its position must follow prepar1d's parameter order.
  prepar1d(station_count, year_count, network_name, station_quality, period_start, period_end, daily_series,
           filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags, monthly_means,
           nullptr, tuning, station_names, days_in_month, year_offset, monthly_input, outlier_filtering);
}

}  // namespace homog
