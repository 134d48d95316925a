// Reader of the screened station files, named in "names.dat".
#include <string>
#include <vector>

#include "precipitation.h"
#include "precscreen.h"
#include "run.h"
#include "station_file.h"

namespace homog {

namespace {

// Records 1..station_count of "names.dat", each its first 11 characters padded
// with blanks (A11).
std::vector<std::string> read_station_file_list(int station_count) {
  InputFile in = open_input(kStationFileList);
  FreeReader reader(in);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(station_count));
  std::string line;
  for (int record = 1; record <= station_count; ++record) {
    // A missing file reads as an empty one. A failing device (a directory of
    // that name, say) and a line without end are no end of the list.
    switch (reader.read_line(line)) {
      case FreeReader::Status::end_of_file:
        fatal_stop(Record() << " Unexpected EOF in reading names " << record);
      case FreeReader::Status::unreadable:
        fatal_stop(Record() << " Error when the names are read" << record);
      case FreeReader::Status::ok:
        break;
    }
    names.push_back(fixed_text(line, 11));
  }
  return names;
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void elokep1(int station_count, int year_count, IntVector& period_start, IntVector& period_end,
             StationYearTable& raw_precipitation, StationYearTable& transformed_raw_precipitation,
             MonthFlags& month_flags, const Tuning& tuning, StationNames& station_names, int year_offset) {
  const std::vector<std::string> station_file_names = read_station_file_list(station_count);
  IntVector grade(dim(station_count));  // formed by the search, not kept
  for (int s = 1; s <= station_count; ++s) {
    const std::string& listed = station_file_names[static_cast<std::size_t>(s - 1)];
    const std::string_view file_name = without_trailing_blanks(listed);
    // A name that would open a file elsewhere (or none) is a file that cannot
    // be read; nothing is opened.
    if (!plain_file_name(file_name)) fatal_stop(Record() << kScreeningReadErrorText << listed << s << 0);
    read_monthly_station_file({file_name, kScreeningReadErrorText, kScreenedPrecipitationRule, listed}, s,
                              year_count, year_offset, station_names(s), raw_precipitation, month_flags);
    // The search writes period_start and period_end (year_count and 0 without
    // a period).
    treatable_period(s, year_count, tuning, station_names(s), grade, period_start, period_end, raw_precipitation,
                     transformed_raw_precipitation, month_flags);
  }
}

}  // namespace homog
