// Result-file records.
#include "result_files.h"

#include <ostream>

namespace homog {

// A period_end of 0 returns HeaderYears as constructed; a homog_end of 0 leaves just the
// homogenised pair that way. With year_offset 1900, a period of 1 to 50 becomes 1901 to 1950.
HeaderYears break_header_years(int period_start, int period_end, int homog_start, int homog_end, int year_offset) {
  HeaderYears years;
  if (period_end == 0) return years;
  years.treated_first = year_offset + period_start;
  years.treated_last = year_offset + period_end;
  if (homog_end != 0) {
    years.homog_first = year_offset + homog_start;
    years.homog_last = year_offset + homog_end;
  }
  return years;
}

bool write_break_header(std::ostream& out, int station, int treated_first, int treated_last, int homog_first,
                        int homog_last, int break_count, const int* entry_count, const StationName& name) {
  static const RecordFormat with_entries("(I3,2(I6,A1,I4),I4,I3,2X,A40)");
  static const RecordFormat without_entries("(I3,2(I6,A1,I4),I4,2X,A40)");
  Record r;
  r << station << treated_first << "-" << treated_last << homog_first << "-" << homog_last << break_count;
  // The optional count shifts the name by one I3 field, so the format chosen below must follow the
  // same null test.
  if (entry_count) r << *entry_count;
  r << name_text(name);
  return write_record(out, entry_count ? with_entries : without_entries, r);
}

bool write_break_record(std::ostream& out, int number, int year, int month, float first, const float* second) {
  static const RecordFormat format("(I2,I6,I3,2F7.2)");
  Record r;
  r << number << year << month << first;
  // A record ends after its last item, so one format serves both cases: 25 characters with second,
  // 18 without.
  if (second) r << *second;
  return write_record(out, format, r);
}

bool write_outlier_entry(std::ostream& out, int number, int year, int month, int length) {
  static const RecordFormat format("(I2,I6,2I3)");
  return write_record(out, format, Record() << number << year << month << length);
}

bool end_break_block(std::ostream& out) {
  out << '\n';
  // Flushing before the state is tested lets a failed write of the buffered block show in the
  // result.
  out.flush();
  return static_cast<bool>(out);
}

bool write_name_record(std::ostream& out, const StationName& name) {
  return write_record(out, station_name_format(), Record() << name_text(name));
}

// Reads exactly 12 values. F7.1 has room for -9999.9 to 99999.9; a wider value comes out as seven
// asterisks.
bool write_series_year(std::ostream& out, int year, const float* values) {
  static const RecordFormat format("(I4,2X,12F7.1)");
  Record r;
  r << year;
  for (int m = 0; m < 12; ++m) r << values[m];
  return write_record(out, format, r);
}

bool write_indicator_year(std::ostream& out, int year, const int* codes) {
  static const RecordFormat format("(13I4)");
  Record r;
  r << year;
  for (int m = 0; m < 12; ++m) r << codes[m];
  return write_record(out, format, r);
}

// count may be at most 31, the number of value fields in the format; a 28-day month simply gives a
// shorter record.
bool write_month_values(std::ostream& out, int year, int month, const float* values, int count) {
  static const RecordFormat format("(I4,I3,31F7.1)");
  Record r;
  r << year << month;
  for (int d = 0; d < count; ++d) r << values[d];
  return write_record(out, format, r);
}

bool write_day_value(std::ostream& out, int year, int month, int day, float value) {
  static const RecordFormat format("(I4,2I3,F7.1)");
  return write_record(out, format, Record() << year << month << day << value);
}

bool write_month_integer(std::ostream& out, int year, int month, const long long* value) {
  static const RecordFormat format("(I4,I3,I7)");
  static const RecordFormat beyond("(I4,I3,A7)");
  // A text cannot go through an I7 edit, hence the second format. The result looks the same as a
  // number too wide for I7, such as 10000000, so a reader cannot tell the two apart.
  if (!value) return write_record(out, beyond, Record() << year << month << "*******");
  return write_record(out, format, Record() << year << month << *value);
}

// The suffix is joined without a separator: "net" gives "netbrk.txt".
std::string break_list_file_name(std::string_view network_name) {
  std::string name(network_name);
  name += "brk.txt";
  return name;
}

}  // namespace homog
