// The input stage of monthlytmin: the input stage of monthlytemp without the
// seasonal element.
#include "monthlytmin.h"

namespace homog {

void prepar1u(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, StationYearTable& monthly_series,
              StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
              RealTable& monthly_means, const Tuning& tuning, StationNames& station_names, int year_offset,
              int outlier_filtering) {
  prepar1(station_count, year_count, network_name, station_quality, period_start, period_end, monthly_series,
          first_filled_series, final_filled_series, month_flags, monthly_means, nullptr, tuning, station_names,
          year_offset, outlier_filtering);
}

}  // namespace homog
