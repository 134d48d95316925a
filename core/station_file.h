// Reading a station file: the name record (A40), then free-format records of
// one or two integer keys (year, or year and month) and their values.
//
// The monthly and the daily files of every program are read here, each with
// the validity rule of its element and file kind and the messages of its
// reader; a program's reader keeps only what it does with the values read.
#pragma once

#include <string>
#include <string_view>

#include "array.h"
#include "file_stream.h"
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
  InputFile file_;
  FreeReader reader_;
};

// Which values of a station file are valid (the others mark a missing month
// or day): those above `limit`, and `limit` itself too when `limit_valid`.
struct ValidityRule {
  float limit;
  bool limit_valid;
  constexpr bool valid(float value) const { return limit_valid ? value >= limit : value > limit; }
};
// The rule of each element and file kind.
inline constexpr ValidityRule kMonthlyTemperatureRule{-100.0f, false};   // valid above -100.0
inline constexpr ValidityRule kDailyTemperatureRule{-99.0f, true};       // missing below -99.0
inline constexpr ValidityRule kMonthlyPrecipitationRule{-99.0f, false};  // valid above -99.0
inline constexpr ValidityRule kDailyPrecipitationRule{-0.1f, false};     // missing at or below -0.1
inline constexpr ValidityRule kScreenedPrecipitationRule{-0.1f, false};  // valid above -0.1

// The number of values that the rule calls missing.
inline int count_missing(const float* values, int count, ValidityRule rule) {
  int missing = 0;
  for (int i = 0; i < count; ++i) missing += !rule.valid(values[i]);
  return missing;
}

// The messages that every station reader shares; the read-error text is the reader's own.
inline constexpr std::string_view kSeriesEofText = " Unexpected EOF in series: ";
inline constexpr std::string_view kInputReadErrorText = " Error when the input file is read";
inline constexpr std::string_view kLongerFileText = " Longer file than expected, series :";

// One monthly station file: its name (opened, and the file-name item of the
// read-error record unless name_item is given), the text that begins its
// read-error record, and which values are valid.
struct MonthlyFileReading {
  std::string_view file_name;
  std::string_view error_text;
  ValidityRule rule;
  std::string_view name_item = {};
};

// Reads the monthly file of station s: record 1 into `name`, then for every
// year index y the calendar year (year_offset + y) and twelve values into
// values(s, y, 1..12), as read, with month_flags(s, y, m) = 10 for a valid
// value and 9 for a missing one; nothing may follow the last year record.
// Stops the run with the read-error record (file name, station, year index;
// 0 for an unreadable record 1, year_count + 1 for an unreadable item after
// the last record), " Unexpected EOF in series: " (station, year index; 0 for
// record 1) or " Longer file than expected, series :" (station). `values` may have any station and element
// extents from 12 on.
void read_monthly_station_file(const MonthlyFileReading& file, int station, int year_count, int year_offset,
                               StationName& name, StationYearTable& values, MonthFlags& month_flags);

}  // namespace homog
