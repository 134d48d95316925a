// Reading a daily station file with its reader's messages.
#include "daily_station_file.h"

#include "run.h"

namespace homog {

// Wraps one station's daily file so that read failures end in fatal_stop with the texts chosen by
// the caller. The name record is read first, then the months, and check_end looks for surplus data
// after the last one.
DailyStationFile::DailyStationFile(std::string_view network_name, int station, int year_offset,
                                   std::string_view eof_text, std::string_view error_text)
    : name_(station_file_name(network_name, station, "d")),
      station_(station),
      year_offset_(year_offset),
      eof_text_(eof_text),
      error_text_(error_text),
      file_(name_) {}

void DailyStationFile::read_name(StationName& name) {
  // Any status other than ok is reported with the end-of-file text; year and month are 0 because
  // no month has been reached.
  if (file_.read_name(name) != StationFile::Status::ok) fatal_stop(Record() << eof_text_ << station_ << 0 << 0);
}

void DailyStationFile::error(int y, int m) const {
  fatal_stop(Record() << error_text_ << name_ << station_ << y << m);
}

int DailyStationFile::read_month(int y, int m, float* days, int day_count) {
  // The failing cases have no break: they count on fatal_stop and error not returning.
  switch (file_.read_month_record(year_offset_ + y, m, days, day_count)) {
    case StationFile::Status::end_of_file:
      fatal_stop(Record() << eof_text_ << station_ << y << m);
    case StationFile::Status::unreadable:
      error(y, m);
    case StationFile::Status::ok:
      break;
  }
  return count_below(days, day_count, -99.0f);
}

void DailyStationFile::check_end(int year_count) {
  switch (file_.check_end()) {
    case StationFile::End::longer:
      fatal_stop(Record() << " Longer file than expected, series :" << station_);
    case StationFile::End::unreadable:
      // Year year_count + 1 and month 13 lie beyond the last expected record, so the message
      // cannot be taken for a real month.
      error(year_count + 1, 13);
    case StationFile::End::clean:
      break;
  }
}

}  // namespace homog
