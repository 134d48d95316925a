// Records of the result files that every homogenisation program writes. Each
// writer returns false when the stream has failed; the caller reports the
// write error of its station.
#pragma once

#include <iosfwd>
#include <string_view>

#include "file_stream.h"
#include "network.h"

namespace homog {

// The four calendar years of a break-list header: the treated period, 0 and 0
// when period_end is 0, and the homogenised period, 0 and 0 when period_end or
// homog_end is 0.
struct HeaderYears {
  int treated_first = 0;
  int treated_last = 0;
  int homog_first = 0;
  int homog_last = 0;
};
HeaderYears break_header_years(int period_start, int period_end, int homog_start, int homog_end, int year_offset);

// Header of a station's block in the break list:
// (I3,2(I6,A1,I4),I4,I3,2X,A40), or without the entry count (null)
// (I3,2(I6,A1,I4),I4,2X,A40).
bool write_break_header(std::ostream& out, int station, int treated_first, int treated_last, int homog_first,
                        int homog_last, int break_count, const int* entry_count, const StationName& name);
// One break: (I2,I6,I3,2F7.2) with one or two values (second null: the record
// ends after the first).
bool write_break_record(std::ostream& out, int number, int year, int month, float first, const float* second);
// One entry of the outlier list: (I2,I6,2I3) number, year, month, length.
bool write_outlier_entry(std::ostream& out, int number, int year, int month, int length);
// The empty record that closes a station's block. The list is flushed here, so
// a write error (a full disk) is seen at the station whose block failed and the
// blocks before it are on disk.
bool end_break_block(std::ostream& out);

bool write_name_record(std::ostream& out, const StationName& name);
// A year of a monthly series file: (I4,2X,12F7.1).
bool write_series_year(std::ostream& out, int year, const float* values);
// A year of the indicator file: (13I4).
bool write_indicator_year(std::ostream& out, int year, const int* codes);
// A month of daily values, or one monthly value: (I4,I3,31F7.1).
bool write_month_values(std::ostream& out, int year, int month, const float* values, int count);
// One day of a one-column daily file: (I4,2I3,F7.1).
bool write_day_value(std::ostream& out, int year, int month, int day, float value);
// One whole number of a month: (I4,I3,I7). A null value (one that no integer
// field can hold) is written as seven asterisks, as a number too wide for I7 is.
bool write_month_integer(std::ostream& out, int year, int month, const long long* value);

// The break list file of a network: network name + "brk.txt".
std::string break_list_file_name(std::string_view network_name);

// Stops the run with " I/O error in writing the results, series: " and the
// station unless ok.
void check_result_write(bool ok, int station);
// Closes a result file of the station; a failure to write what was left in
// its buffer is that station's write error.
void close_result_file(OutputFile& file, int station);

// The slots of output_items that choose the monthly result files s, t, h and i.
struct MonthlyResultSlots {
  int unfilled;
  int filled;
  int treated_filled;
  int indicators;
};
inline constexpr MonthlyResultSlots kTemperatureMonthlySlots{kItemUnfilled, kItemFilled, kItemFilledTreated,
                                                             kItemIndicators};

// The chosen monthly result files of one station: s (unfilled), t (filled in
// the homogenised period), h (filled in the treated period), each with
// (I4,2X,12F7.1) per year index 1..year_count, and i with the month flags
// (13I4). Each file gets the name record first; before a year is written,
// every flag of it above 9 is reduced by 10 (whether or not i is chosen).
// The series may have any element extent from 12 on. A write error stops the
// run with the station's write error.
void monthly_result_files(std::string_view network_name, int station, int year_count, int year_offset,
                          const StationName& name, const StationYearTable& unfilled,
                          const StationYearTable& filled, const StationYearTable& treated_filled,
                          MonthFlags& month_flags, const int* output_items, const MonthlyResultSlots& slots);

}  // namespace homog
