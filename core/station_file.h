// Reading a station file: the name record (A40), then free-format records of
// one or two integer keys (year, or year and month) and their values.
#pragma once

#include <fstream>
#include <string>

#include "network.h"
#include "records.h"

namespace homog {

class StationFile {
 public:
  using Status = FreeReader::Status;
  explicit StationFile(const std::string& name);
  StationFile(const StationFile&) = delete;
  StationFile& operator=(const StationFile&) = delete;

  Status read_name(StationName& name);
  // Reads key_count integers and then value_count reals as one record.
  Status read_record(int* keys, int key_count, float* values, int value_count);

  // Reads the record of one month of a daily file: the calendar year and the
  // month, which must be these (otherwise the record is unreadable), and the
  // values of its days.
  Status read_month_record(int year, int month, float* days, int day_count);

  // What follows the last record: nothing (blank lines only), a number, or
  // something unreadable.
  enum class End { clean, longer, unreadable };
  End check_end();

 private:
  std::ifstream file_;
  FreeReader reader_;
};

// The number of values below the limit (missing days).
inline int count_below(const float* values, int count, float limit) {
  int below = 0;
  for (int i = 0; i < count; ++i) below += values[i] < limit;
  return below;
}

}  // namespace homog
