// The input stage of dailytemp.
#include "core.h"
#include "dailytemp.h"
#include "input_fill.h"

namespace homog {

// Takes a network from its input tables to two gap-filled monthly series, with month flags that
// change between the two. prepar1d is the entry: by monthly_input it picks how months and days are
// obtained, ranks the neighbours, fills the missing days and hands its tables to prepare_series.
// That fills the months, forms relative series from neighbour weights, runs the outlier steps,
// then ranks and fills once more. Both share neighbour_table, which holds correlations, then
// weights, then correlations again, so each call must run while it holds what that call reads.
void prepare_series(int station_count, int year_count, IntVector& station_quality, const IntVector& period_start,
                    const IntVector& period_end, const StationYearTable& monthly_series,
                    StationYearTable& first_filled_series, StationYearTable& final_filled_series,
                    MonthFlags& month_flags, IntTable& neighbour_index, RealTable& neighbour_table,
                    const SeasonalTables* seasonal, const Tuning& tuning, int outlier_filtering) {
  const int S = station_count;
  const int Y = year_count;
  // Without seasonal tables intpt1 leaves element 14 unwritten, so only the 12 months and the
  // annual mean are passed on.
  const int elements = seasonal ? kElements : 13;
  RealTable difference_corr(dim(S), dim(S));
  ReferenceSections sections(S);
  SectionSeries relative_series(S, Y, kElements);
  RealVector weights(dim(S));
  ShortBreakList short_breaks(S);
  const SectionSearch search(tuning);

  intpt1(S, Y, period_start, period_end, neighbour_index, neighbour_table, monthly_series, first_filled_series,
         month_flags, seasonal);
  // The table that held neighbour_corr now takes reference_weights.
  RealTable& reference_weights = neighbour_table;
  // Overwrites the correlations, so it must follow the first intpt1, which still reads them and
  // also produces the series used here.
  tkulbm(S, month_flags, period_start, period_end, first_filled_series, reference_weights, difference_corr);
  for (int s = 1; s <= S; ++s) {
    if (station_quality(s) == 0) continue;
    for (int j = 1; j <= S; ++j) weights(j) = reference_weights(s, j);
    relati1(S, Y, s, station_quality, period_start, period_end, first_filled_series, weights, sections,
            relative_series, search, elements);
  }
  // The switch decides whether outlif runs at all, whereas outlpl is called either way and
  // receives the switch as an argument.
  if (outlier_filtering == 1) outlif(S, Y, station_quality, sections, relative_series, month_flags, kOutliersFromZero);
  outlpl(S, Y, station_quality, period_start, period_end, sections, relative_series, month_flags, short_breaks,
         seasonal, tuning, outlier_filtering);
  // The ranking again, on the filled series and the new flags.
  RealTable& neighbour_corr = neighbour_table;
  spatr(S, period_start, period_end, first_filled_series, month_flags, neighbour_index, neighbour_corr);
  // Starts from the first filled series, not from monthly_series. A month still flagged 9 is
  // therefore estimated a second time, now with the new ranking.
  intpt1(S, Y, period_start, period_end, neighbour_index, neighbour_corr, first_filled_series, final_filled_series,
         month_flags, seasonal);
}

void prepar1d(int station_count, int year_count, std::string_view network_name, IntVector& station_quality,
              IntVector& period_start, IntVector& period_end, DailyTable& daily_series,
              DailyTable& filled_daily_series, StationYearTable& monthly_series,
              StationYearTable& first_filled_series, StationYearTable& final_filled_series, MonthFlags& month_flags,
              RealTable& monthly_means, const SeasonalTables* seasonal, const Tuning& tuning,
              StationNames& station_names, const IntTable& days_in_month, int year_offset, int monthly_input,
              int outlier_filtering) {
  const int S = station_count;
  const int Y = year_count;
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_table(dim(S), dim(S));  // neighbour_corr, then reference_weights, then neighbour_corr
  if (monthly_input == 1) {
    MonthFlags day_completeness(dim(S), dim(Y), dim(12));
    eloke(S, Y, network_name, station_quality, period_start, period_end, monthly_series, month_flags,
          monthly_means, tuning, station_names, year_offset);
    // Completeness of the days goes into its own table, because here month_flags describes the
    // separately supplied monthly values.
    eloked1(S, Y, network_name, period_start, period_end, daily_series, day_completeness, station_names,
            days_in_month, year_offset);
    spatr(S, period_start, period_end, monthly_series, month_flags, neighbour_index, neighbour_table);
    intptd1(S, Y, period_start, period_end, neighbour_index, neighbour_table, daily_series, filled_daily_series,
            day_completeness, days_in_month);
  } else {
    eloked(S, Y, network_name, station_quality, period_start, period_end, monthly_series, daily_series,
           month_flags, tuning, station_names, days_in_month, year_offset);
    spatr(S, period_start, period_end, monthly_series, month_flags, neighbour_index, neighbour_table);
    // Must follow spatr, which supplies the ranking. It also replaces monthly_series in the months
    // of flag 1 by anomalies from the completed days, so the ranking above rests on the values
    // before day filling.
    intptd(S, Y, period_start, period_end, neighbour_index, neighbour_table, daily_series, filled_daily_series,
           monthly_series, monthly_means, month_flags, days_in_month);
  }
  prepare_series(S, Y, station_quality, period_start, period_end, monthly_series, first_filled_series,
                 final_filled_series, month_flags, neighbour_index, neighbour_table, seasonal, tuning,
                 outlier_filtering);
}

}  // namespace homog
