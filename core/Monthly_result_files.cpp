// The monthly result files of one station: s, t, h and the indicators i.
#include "result_files.h"
#include "run.h"

namespace homog {

void monthly_result_files(std::string_view network_name, int station, int year_count, int year_offset,
                          const StationName& name, const StationYearTable& unfilled,
                          const StationYearTable& filled, const StationYearTable& treated_filled,
                          MonthFlags& month_flags, const int* output_items, const MonthlyResultSlots& slots) {
  const int chosen[4] = {slots.unfilled, slots.filled, slots.treated_filled, slots.indicators};
  const char* const letters[4] = {"s", "t", "h", "i"};
  const StationYearTable* const series[3] = {&unfilled, &filled, &treated_filled};
  OutputFile files[4];
  for (int f = 0; f < 4; ++f) {
    if (output_items[chosen[f]] != 1) continue;
    files[f] = open_output(station_file_name(network_name, station, letters[f]));
    check_result_write(write_name_record(files[f], name), station);
  }
  for (int i = 1; i <= year_count; ++i) {
    // Valid outside the period (10) is written as 0, the walked year (11) as 1.
    for (int m = 1; m <= 12; ++m)
      if (month_flags(station, i, m) >= kFlagValidOutside) month_flags(station, i, m) -= kFlagValidOutside;
    const int year = year_offset + i;
    for (int f = 0; f < 3; ++f)
      if (files[f].is_open())
        check_result_write(write_series_year(files[f], year, &(*series[f])(station, i, 1)), station);
    if (files[3].is_open())
      check_result_write(write_indicator_year(files[3], year, &month_flags(station, i, 1)), station);
  }
  for (OutputFile& f : files)
    if (f.is_open()) close_result_file(f, station);
}

}  // namespace homog
