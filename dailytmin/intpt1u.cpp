// Monthly gap filling of the input stage without the seasonality index.
#include "dailytmin.h"
#include "input_fill.h"

namespace homog {

void intpt1u(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& input_series,
             StationYearTable& output_series, MonthFlags& month_flags) {
  intpt1(station_count, year_count, period_start, period_end, neighbour_index, neighbour_corr, input_series,
         output_series, month_flags, nullptr);
}

}  // namespace homog
