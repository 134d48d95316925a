// Records of the result files that every homogenisation program writes. Each
// writer returns false when the stream has failed; the caller reports the
// write error of its station.
#pragma once

#include <iosfwd>
#include <string_view>

#include "network.h"

namespace homog {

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

// The break list file of a network: network name + "brk.txt".
std::string break_list_file_name(std::string_view network_name);

}  // namespace homog
