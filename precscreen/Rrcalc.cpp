// The screening driver: every array of the run, the stages, the listing.
#include "core.h"
#include "precipitation.h"
#include "precscreen.h"
#include "run.h"

namespace homog {

void rrcalc(int station_count, int year_count, const Tuning& tuning, int year_offset) {
  const int S = station_count;
  const int Y = year_count;
  IntVector period_start(dim(S)), period_end(dim(S));
  StationNames station_names(dim(S));
  MonthFlags month_flags(dim(S), dim(Y), dim(12));
  StationYearTable raw_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_raw_precipitation(dim(S), dim(Y), dim(12));
  IntTable neighbour_index(dim(S), dim(S));
  RealTable neighbour_corr(dim(S), dim(S));
  StationYearTable filled_precipitation(dim(S), dim(Y), dim(12));
  StationYearTable transformed_precipitation(dim(S), dim(Y), dim(12));
  RealTable difference_corr(dim(S), dim(S));

  elokep1(S, Y, period_start, period_end, raw_precipitation, transformed_raw_precipitation, month_flags, tuning,
          station_names, year_offset);
  spatra(S, period_start, period_end, transformed_raw_precipitation, month_flags, neighbour_index, neighbour_corr);
  // The filling reads the ranking before tkulba takes its table for the
  // reference weights. The filled months keep flag 9, so they never enter the
  // difference correlations: the listing does not depend on these two steps.
  intpt1pa(S, Y, period_start, period_end, neighbour_index, neighbour_corr, raw_precipitation, filled_precipitation,
           month_flags);
  transz1a(S, period_start, period_end, filled_precipitation, transformed_precipitation);
  RealTable& reference_weights = neighbour_corr;
  tkulba(S, month_flags, period_start, period_end, transformed_precipitation, reference_weights, difference_corr);

  OutputFile listing = open_output(kScreeningListingFile);
  correlation_listing(listing, S, period_start, period_end, difference_corr, station_names, year_offset,
                      kScreeningListing);
}

}  // namespace homog
