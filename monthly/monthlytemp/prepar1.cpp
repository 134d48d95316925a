// The input stage of monthlytemp: the monthly station files and the monthly
// gap filling, correlations, first relative series and outlier stage.
#include "core.h"
#include "monthlytemp.h"

namespace homog {

void prepar1(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
             IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
             StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
             RealTable& monthly_means, const SeasonalTables* seasonal, const Tuning& tuning,
             StationNames& station_names, int year_offset, int outlier_filtering) {
  const int S = station_count;
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_table(dim(S), dim(S));  // neighbour_corr, then reference_weights, then neighbour_corr
  eloke(S, year_count, network_name, station_quality, period_start, period_end, monthly_series, month_flags,
        monthly_means, tuning, station_names, year_offset);
  spatr(S, period_start, period_end, monthly_series, month_flags, neighbour_index, neighbour_table);
  prepare_series(S, year_count, station_quality, period_start, period_end, monthly_series, first_filled_series,
                 final_filled_series, month_flags, neighbour_index, neighbour_table, seasonal, tuning,
                 outlier_filtering);
}

}  // namespace homog
