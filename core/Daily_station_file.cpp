// Reading a daily station file with its reader's messages.
#include "daily_station_file.h"

#include "run.h"

namespace homog {

// file_ is built from name_, so name_ must be declared before it in the class: members are
// initialised in declaration order, whatever the order here.
DailyStationFile::DailyStationFile(std::string_view network_name, int station, int year_offset,
                                   const DailyFileMessages& messages, ValidityRule day_rule)
    : name_(station_file_name(network_name, station, "d")),
      station_(station),
      year_offset_(year_offset),
      messages_(messages),
      day_rule_(day_rule),
      file_(name_) {}

void DailyStationFile::end_of_file(int y, int m) const {
  Record record;
  record << messages_.eof_text << station_;
  if (messages_.with_position) record << y << m;
  fatal_stop(record);
}

void DailyStationFile::error(int y, int m) const {
  Record record;
  record << messages_.error_text;
  if (messages_.with_position) record << name_;
  record << station_;
  if (messages_.with_position) record << y << m;
  fatal_stop(record);
}

void DailyStationFile::read_name(StationName& name) {
  switch (file_.read_name(name)) {
    case StationFile::Status::end_of_file:
      end_of_file(0, 0);
    case StationFile::Status::unreadable:
      error(0, 0);
    case StationFile::Status::ok:
      break;
  }
}

int DailyStationFile::read_month(int y, int m, float* days, int day_count) {
  // The file gets the offset year, but messages get the plain index y. With offset 1900, y = 1 is
  // read as 1901 and reported as 1. The failing cases need no break, because fatal_stop() does not
  // return.
  switch (file_.read_month_record(year_offset_ + y, m, days, day_count)) {
    case StationFile::Status::end_of_file:
      end_of_file(y, m);
    case StationFile::Status::unreadable:
      error(y, m);
    case StationFile::Status::ok:
      break;
  }
  return count_missing(days, day_count, day_rule_);
}

void DailyStationFile::check_end(int year_count) {
  switch (file_.check_end()) {
    case StationFile::End::longer:
      fatal_stop(Record() << kLongerFileText << station_);
    case StationFile::End::unreadable:
      // Month 13 of the year after the last marks a position behind the data: 51 13 for 50 years.
      error(year_count + 1, 13);
    case StationFile::End::clean:
      break;
  }
}

void DailyStationFile::read_months(int year_count, const IntTable& days_in_month, const MonthRecord& on_month) {
  // One buffer serves all months, so on_month must copy what it keeps; days_in_month must not
  // exceed 31.
  float days[31];
  for (int y = 1; y <= year_count; ++y) {
    for (int m = 1; m <= 12; ++m) {
      const int day_count = days_in_month(y, m);
      const int missing = read_month(y, m, days, day_count);
      on_month(y, m, days, day_count, missing);
    }
  }
  check_end(year_count);
}

}  // namespace homog
