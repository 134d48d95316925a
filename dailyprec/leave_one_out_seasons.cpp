// The leave-one-out slices of every station for the seasons of the run.
#include "dailyprec.h"
#include "season_slices.h"

namespace homog {

// Takes the stations in turn, fits each season's correction with that station left out, writes the
// slice from the fits and hands it to the sink before the next station begins. One slice and the
// same fit tables serve all stations, so the sink must use or copy the values during its call.
void leave_one_out_seasons(int station_count, int network_start, int network_end, const IntVector& period_start,
                           const IntVector& period_end, const IntVector& homog_start, const IntVector& homog_end,
                           const IntVector& reduced_count_1, IntTable& reduced_year_1,
                           const IntVector& reduced_count_2, IntTable& reduced_year_2,
                           const StationYearTable& transformed_precipitation,
                           const StationYearTable& transformed_seasonal_precipitation,
                           const LeaveOneOutSink& leave_one_out, const Seasons& seasons) {
  const int S = station_count;
  const int Y = transformed_seasonal_precipitation.hi(1);
  const int season_count = seasons.season_count;
  const IntVector* reduced_count[3] = {nullptr, &reduced_count_1, &reduced_count_2};
  IntTable* reduced_year[3] = {nullptr, &reduced_year_1, &reduced_year_2};
  SeasonCorrection whole_1(S, Y), whole_2(S, Y), without_1(S, Y), without_2(S, Y);
  SeasonCorrection* whole[3] = {nullptr, &whole_1, &whole_2};
  SeasonCorrection* without[3] = {nullptr, &without_1, &without_2};
  bool whole_made[3] = {false, false, false};
  LeaveOneOutSlice slice(dim(S), dim(Y), dim(kElements));

  for (int j = 1; j <= S; ++j) {
    const SeasonCorrection* used[3] = {nullptr, nullptr, nullptr};
    for (int k = 1; k <= season_count; ++k) {
      // A station that the fit leaves out anyway changes nothing by its omission.
      const bool fitted = (*reduced_count[k])(j) >= 0;
      // The fit that omits nobody is made at most once per season: with reduced counts -1, 5, -1,
      // station 1 makes it, station 2 gets its own fit and station 3 reuses the first.
      if (!fitted && whole_made[k]) {
        used[k] = whole[k];
        continue;
      }
      // Separate tables keep a later station's own fit from overwriting the shared one.
      SeasonCorrection& c = fitted ? *without[k] : *whole[k];
      season_correction_without(S, fitted ? j : 0, network_start, network_end, period_start, homog_start, homog_end,
                                *reduced_count[k], *reduced_year[k], transformed_seasonal_precipitation, k, c);
      if (!fitted) whole_made[k] = true;
      used[k] = &c;
    }
    // Clears the previous station's values; the first station has none before it.
    if (j > 1) slice.fill(0.0f);
    // With one season, used[2] is still null here.
    write_season_slice(S, j, period_start, period_end, transformed_precipitation, transformed_seasonal_precipitation,
                       seasons.season_of_month, used[1], used[2], slice);
    leave_one_out(j, slice);
  }
}

}  // namespace homog
