// Reader of the daily station files when the monthly values come from the days.
#include "dailytemp.h"
#include "period_search.h"
#include "daily_station_file.h"

namespace homog {

// Reads each station's daily file, flags its months by the number of missing days, searches for
// the applicable period and then computes monthly means from the days. The means come last because
// the period decides which usable months become kFlagValid. Values stay absolute here; no
// calendar-month mean is subtracted.
void eloked(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
            IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
            DailyTable& daily_series, MonthFlags& month_flags, const Tuning& tuning, StationNames& station_names,
            const IntTable& days_in_month, int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    period_start(s) = year_count;
    period_end(s) = 0;
    station_quality(s) = 10;
    {
      DailyStationFile file(network_name, s, year_offset, kDailyInputMessages, kDailyTemperatureRule);
      file.read_name(station_names(s));
      file.read_months(year_count, days_in_month, [&](int y, int m, const float* days, int day_count, int missing) {
        for (int d = 1; d <= day_count; ++d) daily_series(s, y, m, d) = days[d - 1];
        // Seven missing days still leave a month usable; an eighth makes it missing.
        month_flags(s, y, m) = missing <= 7 ? kFlagValidOutside : kFlagMissing;
      });
    }
    // The callback is empty because the monthly values do not exist yet; the flags are raised in
    // the loop below.
    applicable_period(s, year_count, month_flags, tuning, station_names(s), kApplicablePeriodWarning,
                      station_quality, period_start, period_end, [](int, int) {});

    // A complete month's value is the mean of its days above -99.0; a month
    // whose days all equal -99.0 exactly gets that value.
    for (int y = 1; y <= year_count; ++y) {
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) != kFlagValidOutside) {
          monthly_series(s, y, m) = kMissing;
          continue;
        }
        // A usable month outside the period keeps kFlagValidOutside but still gets its mean.
        if (period_start(s) <= y && y <= period_end(s)) month_flags(s, y, m) = kFlagValid;
        float sum = 0.0f;
        int count = 0;
        for (int d = 1; d <= days_in_month(y, m); ++d) {
          const float v = daily_series(s, y, m, d);
          // Missing days leave both the sum and the count: days of 10, 12 and -99.9 give 22 / 2 =
          // 11.
          if (v > -99.0f) {
            sum += v;
            ++count;
          }
        }
        monthly_series(s, y, m) = count > 0 ? sum / static_cast<float>(count) : -99.0f;
      }
    }
  }
}

}  // namespace homog
