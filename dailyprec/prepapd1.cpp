// The input stage of the precipitation programs on daily files.
#include "dailyprec.h"

namespace homog {

// Runs prepap1 with elokepd as its reader, so daily input differs in the reading step alone and
// shares the neighbour ranking, gap filling and transforms.
void prepapd1(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, StationYearTable& filled_precipitation,
              StationYearTable& transformed_precipitation, StationYearTable& transformed_seasonal_precipitation,
              MonthFlags& month_flags, const Tuning& tuning, const Seasons& seasons, StationNames& station_names,
              int year_offset) {
  // With the reader fixed here, precipitation_program can store this function directly as a
  // PrecipitationPreparation.
  prepap1(station_count, year_count, network_name, station_quality, period_start, period_end, filled_precipitation,
          transformed_precipitation, transformed_seasonal_precipitation, month_flags, tuning, seasons,
          station_names, year_offset, elokepd);
}

}  // namespace homog
