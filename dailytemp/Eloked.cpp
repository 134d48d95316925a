// Reader of the daily station files when the monthly values come from the days.
#include "dailytemp.h"
#include "period_search.h"
#include "run.h"
#include "station_file.h"

namespace homog {

void eloked(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
            IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
            DailyTable& daily_series, MonthFlags& month_flags, const Tuning& tuning, StationNames& station_names,
            const IntTable& days_in_month, int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    const std::string file_name = station_file_name(network_name, s, "d");
    period_start(s) = year_count;
    period_end(s) = 0;
    station_quality(s) = 10;
    auto read_error = [&](int year_index, int month) {
      fatal_stop(Record() << " Error when the input file is read" << file_name << s << year_index << month);
    };
    {
      StationFile file(file_name);
      if (file.read_name(station_names(s)) != StationFile::Status::ok)
        fatal_stop(Record() << " Unexpected EOF in series: " << s << 0 << 0);
      for (int y = 1; y <= year_count; ++y) {
        for (int m = 1; m <= 12; ++m) {
          month_flags(s, y, m) = 9;
          const int n = days_in_month(y, m);
          float* days = &daily_series(s, y, m, 1);
          switch (file.read_month_record(year_offset + y, m, days, n)) {
            case StationFile::Status::end_of_file:
              fatal_stop(Record() << " Unexpected EOF in series: " << s << y << m);
            case StationFile::Status::unreadable:
              read_error(y, m);
            case StationFile::Status::ok:
              break;
          }
          const int missing = count_below(days, n, -99.0f);
          if (missing <= 7) month_flags(s, y, m) = 10;
        }
      }
      switch (file.check_end()) {
        case StationFile::End::longer:
          fatal_stop(Record() << " Longer file than expected, series :" << s);
        case StationFile::End::unreadable:
          read_error(year_count + 1, 13);
        case StationFile::End::clean:
          break;
      }
    }
    applicable_period(s, year_count, month_flags, tuning, station_names(s), kApplicablePeriodWarning,
                      station_quality, period_start, period_end, [](int, int) {});

    // A complete month's value is the mean of its days above -99.0; a month
    // whose days all equal -99.0 exactly gets that value.
    for (int y = 1; y <= year_count; ++y) {
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) != 10) {
          monthly_series(s, y, m) = kMissing;
          continue;
        }
        if (period_start(s) <= y && y <= period_end(s)) month_flags(s, y, m) = 1;
        float sum = 0.0f;
        int count = 0;
        for (int d = 1; d <= days_in_month(y, m); ++d) {
          const float v = daily_series(s, y, m, d);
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
