// The two series files of one test station and their year records.
#include "check.h"
#include "run.h"
#include "verification.h"

namespace homog {

// Builds the names of a test station's two files, opens both and reads them in step, one record of
// twelve months from each per call. Names carry three network digits and two station digits, so
// prefix "er", network 12 and station 3 give er01203.txt; larger numbers fail the check. Calls to
// read_year must follow the order of the years, since the year in a record is ignored.
std::string test_file_name(std::string_view prefix, int network, int station) {
  HOMOG_CHECK(network >= 1 && network <= 999 && station >= 1 && station <= 99);
  std::string name(prefix);
  name += static_cast<char>('0' + network / 100);
  name += static_cast<char>('0' + network / 10 % 10);
  name += static_cast<char>('0' + network % 10);
  name += static_cast<char>('0' + station / 10);
  name += static_cast<char>('0' + station % 10);
  name += ".txt";
  return name;
}

TestFilePair::TestFilePair(int network, int station)
    : first_file_(open_input(test_file_name("er", network, station))),
      second_file_(open_input(test_file_name("fr", network, station))),
      first_(first_file_),
      second_(second_file_) {}

namespace {

void read_record(FreeReader& reader, float months[12]) {
  reader.begin_record();
  int year;  // read and ignored
  FreeReader::Status status = reader.read_int(year);
  // Reading stops at the first value that fails, and the status it leaves selects the message
  // below.
  for (int m = 0; m < 12 && status == FreeReader::Status::ok; ++m) status = reader.read_real(months[m]);
  if (status == FreeReader::Status::end_of_file) console_stop(Record() << " koraveg");
  if (status == FreeReader::Status::unreadable) console_stop(Record() << " I/O hiba");
}

}  // namespace

void TestFilePair::read_year(float first[12], float second[12]) {
  read_record(first_, first);
  read_record(second_, second);
}

}  // namespace homog
