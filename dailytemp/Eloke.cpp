// Reader of the monthly station files.
#include "dailytemp.h"
#include "period_search.h"
#include "run.h"
#include "station_file.h"

namespace homog {

void eloke(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
           IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
           MonthFlags& month_flags, RealTable& monthly_means, const Tuning& tuning, StationNames& station_names,
           int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    const std::string file_name = station_file_name(network_name, s, "");
    period_start(s) = year_count;
    period_end(s) = 0;
    station_quality(s) = 10;
    auto read_error = [&](int year_index) {
      fatal_stop(Record() << " Error when the input file is read" << file_name << s << year_index);
    };
    {
      StationFile file(file_name);
      if (file.read_name(station_names(s)) != StationFile::Status::ok)
        fatal_stop(Record() << " Unexpected EOF in series: " << s << 0);
      for (int y = 1; y <= year_count; ++y) {
        int year = 0;
        float values[12];
        switch (file.read_record(&year, 1, values, 12)) {
          case StationFile::Status::end_of_file:
            fatal_stop(Record() << " Unexpected EOF in series: " << s << y);
          case StationFile::Status::unreadable:
            read_error(y);
          case StationFile::Status::ok:
            break;
        }
        if (year != year_offset + y) read_error(y);
        for (int m = 1; m <= 12; ++m) {
          monthly_series(s, y, m) = values[m - 1];
          month_flags(s, y, m) = values[m - 1] > -100.0f ? 10 : 9;
        }
      }
      switch (file.check_end()) {
        case StationFile::End::longer:
          fatal_stop(Record() << " Longer file than expected, series :" << s);
        case StationFile::End::unreadable:
          read_error(year_count + 1);
        case StationFile::End::clean:
          break;
      }
    }
    // On the first accepted candidate its valid months get flag 1 and become
    // anomalies from their calendar month's mean over the period.
    applicable_period(s, year_count, month_flags, tuning, station_names(s), kApplicablePeriodWarning,
                      station_quality, period_start, period_end, [&](int first, int last) {
                        for (int m = 1; m <= 12; ++m) {
                          float sum = 0.0f;
                          int count = 0;
                          for (int y = first; y <= last; ++y) {
                            if (month_flags(s, y, m) == 10) {
                              month_flags(s, y, m) = 1;
                              sum += monthly_series(s, y, m);
                              ++count;
                            }
                          }
                          monthly_means(s, m) = sum / static_cast<float>(count);
                          for (int y = first; y <= last; ++y)
                            if (month_flags(s, y, m) == 1) monthly_series(s, y, m) -= monthly_means(s, m);
                        }
                      });
  }
}

}  // namespace homog
