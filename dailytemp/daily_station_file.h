// A daily station file read with the messages of its reader.
#pragma once

#include <string>
#include <string_view>

#include "network.h"
#include "station_file.h"

namespace homog {

class DailyStationFile {
 public:
  // eof_text and error_text begin the reader's two fatal records.
  DailyStationFile(std::string_view network_name, int station, int year_offset, std::string_view eof_text,
                   std::string_view error_text);

  // Record 1; end of file stops the run (year index and month items 0).
  void read_name(StationName& name);
  // Stops the run with the error record of year index y and month m.
  [[noreturn]] void error(int y, int m) const;
  // The record of year index y and month m into days[0..day_count-1];
  // returns the number of missing days (below -99.0).
  int read_month(int y, int m, float* days, int day_count);
  // Nothing may follow the last record.
  void check_end(int year_count);

 private:
  std::string name_;
  int station_;
  int year_offset_;
  std::string_view eof_text_;
  std::string_view error_text_;
  StationFile file_;
};

}  // namespace homog
