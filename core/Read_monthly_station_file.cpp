// The reading loop of a monthly station file.
#include "run.h"
#include "station_file.h"

namespace homog {

void read_monthly_station_file(const MonthlyFileReading& file, int station, int year_count, int year_offset,
                               StationName& name, StationYearTable& values, MonthFlags& month_flags) {
  const std::string_view name_item = file.name_item.empty() ? file.file_name : file.name_item;
  auto read_error = [&](int year_index) {
    fatal_stop(Record() << file.error_text << name_item << station << year_index);
  };
  StationFile in{std::string(file.file_name)};
  switch (in.read_name(name)) {
    case StationFile::Status::end_of_file:
      fatal_stop(Record() << kSeriesEofText << station << 0);
    case StationFile::Status::unreadable:
      read_error(0);
    case StationFile::Status::ok:
      break;
  }
  for (int y = 1; y <= year_count; ++y) {
    int year = 0;
    float record[12];
    switch (in.read_record(&year, 1, record, 12)) {
      case StationFile::Status::end_of_file:
        fatal_stop(Record() << kSeriesEofText << station << y);
      case StationFile::Status::unreadable:
        read_error(y);
      case StationFile::Status::ok:
        break;
    }
    if (year != year_offset + y) read_error(y);
    for (int m = 1; m <= 12; ++m) {
      values(station, y, m) = record[m - 1];
      month_flags(station, y, m) = file.rule.valid(record[m - 1]) ? kFlagValidOutside : kFlagMissing;
    }
  }
  switch (in.check_end()) {
    case StationFile::End::longer:
      fatal_stop(Record() << kLongerFileText << station);
    case StationFile::End::unreadable:
      read_error(year_count + 1);
    case StationFile::End::clean:
      break;
  }
}

}  // namespace homog
