// Reader of the daily station files beside the user's monthly files.
#include "dailytemp.h"
#include "run.h"
#include "station_file.h"

namespace homog {

void eloked1(int station_count, int year_count, std::string_view network_name, const IntVector& period_start,
             const IntVector& period_end, DailyTable& daily_series, MonthFlags& day_completeness,
             const StationNames& station_names, const IntTable& days_in_month, int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    const std::string file_name = station_file_name(network_name, s, "d");
    auto read_error = [&](int year_index, int month) {
      fatal_stop(Record() << " Error when daily data is read" << file_name << s << year_index << month);
    };
    StationFile file(file_name);
    StationName name;
    if (file.read_name(name) != StationFile::Status::ok)
      fatal_stop(Record() << " Unexpected EOF in daily series: " << s << 0 << 0);
    if (name != station_names(s)) read_error(0, 0);
    for (int y = 1; y <= year_count; ++y) {
      for (int m = 1; m <= 12; ++m) {
        day_completeness(s, y, m) = 9;
        const int n = days_in_month(y, m);
        float* days = &daily_series(s, y, m, 1);
        switch (file.read_month_record(year_offset + y, m, days, n)) {
          case StationFile::Status::end_of_file:
            fatal_stop(Record() << " Unexpected EOF in daily series: " << s << y << m);
          case StationFile::Status::unreadable:
            read_error(y, m);
          case StationFile::Status::ok:
            break;
        }
        const int missing = count_below(days, n, -99.0f);
        if (period_start(s) <= y && y <= period_end(s) && missing <= 7) day_completeness(s, y, m) = 1;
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
}

}  // namespace homog
