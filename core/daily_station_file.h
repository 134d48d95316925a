// A daily station file read with the messages of its reader.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "array.h"
#include "network.h"
#include "station_file.h"

namespace homog {

// The texts that begin a daily reader's two fatal records, and what follows
// them: with the position, the station, the year index and the month (the
// read error has the file name before the station); without it, the station
// alone.
struct DailyFileMessages {
  std::string_view eof_text;
  std::string_view error_text;
  bool with_position = true;
};
// The messages of the daily input readers.
inline constexpr DailyFileMessages kDailyInputMessages{kSeriesEofText, kInputReadErrorText};

class DailyStationFile {
 public:
  // The daily file (network name, two-digit station, "d.txt") of the station;
  // day_rule tells its missing days.
  DailyStationFile(std::string_view network_name, int station, int year_offset, const DailyFileMessages& messages,
                   ValidityRule day_rule);

  // Record 1; end of file stops the run, and so does an unreadable line with
  // the error record (year index and month items 0).
  void read_name(StationName& name);
  // Stops the run with the error record of year index y and month m.
  [[noreturn]] void error(int y, int m) const;
  // The record of year index y and month m into days[0..day_count-1];
  // returns the number of missing days by the day rule.
  int read_month(int y, int m, float* days, int day_count);
  // Nothing may follow the last record.
  void check_end(int year_count);

  // What a reader does with the record of year index y and month m: its
  // day_count days and how many of them the day rule calls missing.
  using MonthRecord = std::function<void(int y, int m, const float* days, int day_count, int missing)>;
  // The records of every year index 1..year_count and month 1..12 in turn,
  // each handed to on_month, then the end check.
  void read_months(int year_count, const IntTable& days_in_month, const MonthRecord& on_month);

 private:
  [[noreturn]] void end_of_file(int y, int m) const;

  std::string name_;
  int station_;
  int year_offset_;
  DailyFileMessages messages_;
  ValidityRule day_rule_;
  StationFile file_;
};

}  // namespace homog
