// The input stage of the precipitation programs.
#include "core.h"
#include "dailyprec.h"

namespace homog {

void prepap1(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
             IntVector& period_start, IntVector& period_end, StationYearTable& filled_precipitation,
             StationYearTable& transformed_precipitation, StationYearTable& transformed_seasonal_precipitation,
             MonthFlags& month_flags, const Tuning& tuning, const Seasons& seasons, StationNames& station_names,
             int year_offset, const PrecipitationReader& reader) {
  const int S = station_count;
  const int Y = year_count;
  StationYearTable raw_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_raw_precipitation(dim(S), dim(Y), dim(12));
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_corr(dim(S), dim(S));

  reader(S, Y, network_name, station_quality, period_start, period_end, raw_precipitation,
         transformed_raw_precipitation, month_flags, tuning, station_names, year_offset);
  // Neighbours are ranked on the transformed values of the valid months of the
  // treatable periods (flag 1); the gaps are filled on the raw amounts.
  spatr(S, period_start, period_end, transformed_raw_precipitation, month_flags, neighbour_index, neighbour_corr);
  intpt1p(S, Y, period_start, period_end, neighbour_index, neighbour_corr, raw_precipitation, filled_precipitation,
          month_flags);
  transz1(S, period_start, period_end, &seasons, filled_precipitation, transformed_precipitation,
          &transformed_seasonal_precipitation);
}

}  // namespace homog
