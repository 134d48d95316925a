// The leave-one-out slices of the precipitation programs, season by season:
// the correction of one season in the network without a station, and the
// writing of a slice from the corrections of one or both seasons.
//
// Internal to dailyprec: its routines use it; programs call the routines of
// dailyprec.h instead.
#pragma once

#include "array.h"
#include "core.h"
#include "seasons.h"

namespace homog {

// One season's correction in the network without a station: the years
// first(g)..last(g) of station g are corrected (none when first > last), each
// by correction(g, y): minus its segment level in the homogenised years, the
// extended value in the years before them.
struct SeasonCorrection {
  RealTable correction;   // (station, year)
  IntVector first, last;  // (station)
  SeasonCorrection(int station_count, int year_count);
};

// The annual fit of season `season` (element `season` of the seasonal table,
// the season's reduced lists) without `omitted` (0: the whole network), and
// its backward extension.
void season_correction_without(int station_count, int omitted, int network_start, int network_end,
                               const IntVector& period_start, const IntVector& homog_start,
                               const IntVector& homog_end, const IntVector& reduced_count, IntTable& reduced_year,
                               const StationYearTable& transformed_seasonal_precipitation, int season,
                               SeasonCorrection& out);

// Writes slice `omitted` for every other station and year of its period from
// the corrections given (null: that season is not written). With season 1
// every month and element 13 are written, a month of season 2 without its
// correction as it is; with season 2 its months and element 14. A corrected
// value is the transformed value plus the correction.
void write_season_slice(int station_count, int omitted, const IntVector& period_start, const IntVector& period_end,
                        const StationYearTable& transformed_precipitation,
                        const StationYearTable& transformed_seasonal_precipitation,
                        const IntVector& season_of_month, const SeasonCorrection* season_1,
                        const SeasonCorrection* season_2, LeaveOneOutSlice& leave_one_out_slice);

}  // namespace homog
