// Station-file records.
#include "station_file.h"

#include "run.h"

namespace homog {

// A station file is consumed strictly forward through one reader on one stream: name line, numeric
// records, then the end check. The first status other than ok is returned at once, so output
// arrays may be partly filled.
StationFile::StationFile(const std::string& name) : file_(open_input(name)), reader_(file_) {}

StationFile::Status StationFile::read_name(StationName& name) {
  std::string line;
  const Status st = reader_.read_line(line);
  if (st == Status::ok) name = make_station_name(line);
  return st;
}

StationFile::Status StationFile::read_record(int* keys, int key_count, float* values, int value_count) {
  reader_.begin_record();
  for (int i = 0; i < key_count; ++i) {
    const Status st = reader_.read_int(keys[i]);
    if (st != Status::ok) return st;
  }
  for (int i = 0; i < value_count; ++i) {
    const Status st = reader_.read_real(values[i]);
    if (st != Status::ok) return st;
  }
  return Status::ok;
}

StationFile::Status StationFile::read_month_record(int year, int month, float* days, int day_count) {
  int keys[2] = {0, 0};
  const Status st = read_record(keys, 2, days, day_count);
  // The values are already in days when a wrong year or month turns the status to unreadable.
  if (st == Status::ok && (keys[0] != year || keys[1] != month)) return Status::unreadable;
  return st;
}

StationFile::End StationFile::check_end() {
  reader_.begin_record();
  float value = 0.0f;
  // End of file is the good outcome here; a number that still reads is surplus data.
  switch (reader_.read_real(value)) {
    case Status::end_of_file:
      return End::clean;
    case Status::ok:
      return End::longer;
    case Status::unreadable:
      break;
  }
  return End::unreadable;
}

}  // namespace homog
