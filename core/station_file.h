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

  // What follows the last record: nothing (blank lines only), a number, or
  // something unreadable.
  enum class End { clean, longer, unreadable };
  End check_end();

 private:
  std::ifstream file_;
  FreeReader reader_;
};

}  // namespace homog
