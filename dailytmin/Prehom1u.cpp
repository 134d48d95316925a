// The pre-homogenisation of the minimum-temperature programs: prehom1 in its
// level-only form.
#include "dailytmin.h"

namespace homog {

// Runs the pre-homogenisation through prehom1, with the null pointer between sections and tuning
// selecting the level-only form. The monthly and first filled series are read-only here, while the
// homogenised periods, network limits, flags, short breaks, neighbour tables and sections are the
// caller's objects, so what is stored there is seen after the return.
void prehom1u(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
              const IntVector& period_end, IntVector& homog_start, IntVector& homog_end, int& network_start,
              int& network_end, const StationYearTable& monthly_series, const StationYearTable& first_filled_series,
              StationYearTable& final_filled_series, StationYearTable& anova_input_series,
              const LeaveOneOutSink& leave_one_out, MonthFlags& month_flags, ShortBreakList& short_breaks,
              RealTable& neighbour_corr, IntTable& neighbour_index, RealTable& reference_weights,
              ReferenceSections& sections, const Tuning& tuning, const RealVector& significance_table,
              std::string_view network_name, const StationNames& station_names, int year_offset,
              int outlier_filtering, const int* output_items) {
  // Keep this order: homog_start and homog_end share a type, as do final_filled_series and
  // anova_input_series, so swapping either pair would still compile.
  prehom1(station_count, year_count, station_quality, period_start, period_end, homog_start, homog_end,
          network_start, network_end, monthly_series, first_filled_series, final_filled_series, anova_input_series,
          leave_one_out, month_flags, short_breaks, neighbour_corr, neighbour_index, reference_weights,
          sections, nullptr, tuning, significance_table, network_name, station_names, year_offset, outlier_filtering,
          output_items);
}

}  // namespace homog
