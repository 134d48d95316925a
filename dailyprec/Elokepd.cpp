// Reader of the daily precipitation station files.
#include "daily_station_file.h"
#include "dailyprec.h"
#include "tables.h"

namespace homog {

void elokepd(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
             IntVector& period_start, IntVector& period_end, StationYearTable& raw_precipitation,
             StationYearTable& transformed_raw_precipitation, MonthFlags& month_flags, const Tuning& tuning,
             StationNames& station_names, int year_offset) {
  const IntTable days_in_month = make_days_in_month(year_offset, year_count);
  for (int s = 1; s <= station_count; ++s) {
    {  // the file is closed before the search, which may append a warning
      DailyStationFile file(network_name, s, year_offset, kDailyInputMessages, kDailyPrecipitationRule);
      file.read_name(station_names(s));
      file.read_months(year_count, days_in_month, [&](int y, int m, const float* days, int day_count, int missing) {
        // One day at or below -0.1 makes the whole month missing; otherwise
        // the month is the sum of its days in day order.
        if (missing > 0) {
          raw_precipitation(s, y, m) = kMissing;
          month_flags(s, y, m) = kFlagMissing;
          return;
        }
        float sum = 0.0f;
        for (int d = 0; d < day_count; ++d) sum += days[d];
        raw_precipitation(s, y, m) = sum;
        month_flags(s, y, m) = kFlagValidOutside;
      });
    }
    // The search writes station_quality, period_start and period_end, with a
    // period or without one.
    treatable_period(s, year_count, tuning, station_names(s), station_quality, period_start, period_end,
                     raw_precipitation, transformed_raw_precipitation, month_flags);
  }
}

}  // namespace homog
