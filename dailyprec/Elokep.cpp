// Reader of the monthly precipitation station files.
#include "dailyprec.h"
#include "run.h"
#include "station_file.h"

namespace homog {

void elokep(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
            IntVector& period_start, IntVector& period_end, StationYearTable& raw_precipitation,
            StationYearTable& transformed_raw_precipitation, MonthFlags& month_flags, const Tuning& tuning,
            StationNames& station_names, int year_offset) {
  for (int s = 1; s <= station_count; ++s) {
    const std::string file_name = station_file_name(network_name, s, "");
    read_monthly_station_file({file_name, kInputReadErrorText, kMonthlyPrecipitationRule}, s, year_count,
                              year_offset, station_names(s), raw_precipitation, month_flags);
    // The search writes station_quality, period_start and period_end, with a
    // period or without one.
    treatable_period(s, year_count, tuning, station_names(s), station_quality, period_start, period_end,
                     raw_precipitation, transformed_raw_precipitation, month_flags);
  }
}

}  // namespace homog
