// Reader of the daily station files beside the user's monthly files.
#include "daily_station_file.h"
#include "dailytemp.h"

namespace homog {

namespace {
// Loads daily values for stations whose names and periods are already known, and marks which
// months are complete enough to use. The periods are inputs here and are not searched for, so they
// must be set before the call.
constexpr DailyFileMessages kBesideMonthlyMessages{" Unexpected EOF in daily series: ",
                                                   " Error when daily data is read"};
}  // namespace

void eloked1(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
             const IntVector& period_end, DailyTable& daily_series, MonthFlags& day_completeness,
             const StationNames& station_names, const IntTable& days_in_month, int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    DailyStationFile file(network_name, s, year_offset, kBesideMonthlyMessages, kDailyTemperatureRule);
    StationName name;
    file.read_name(name);
    // Position 0, 0 is passed because the mismatch belongs to the whole file and not to a month.
    if (name != station_names(s)) file.error(0, 0);  // not the monthly file's station
    file.read_months(year_count, days_in_month, [&](int y, int m, const float* days, int day_count, int missing) {
      for (int d = 1; d <= day_count; ++d) daily_series(s, y, m, d) = days[d - 1];
      // The days are stored whatever the outcome; only the flag tells whether the month may be
      // used. A month with no missing day is still flagged kFlagMissing when its year is outside
      // the period.
      const bool complete = period_start(s) <= y && y <= period_end(s) && missing <= 7;
      day_completeness(s, y, m) = complete ? kFlagValid : kFlagMissing;
    });
  }
}

}  // namespace homog
