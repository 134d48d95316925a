// The season corrections of the network without a station and the slices
// written from them.
#include "season_slices.h"

#include "annual_model.h"

namespace homog {

// Turns an annual fit made without one station into yearly additive corrections, and adds these to
// the transformed monthly and seasonal values of the other stations. season_correction_without
// fills a SeasonCorrection, and write_season_slice then reads one or two of them. The year range
// first..last decides whether a station-year is corrected; a zero in the correction table does
// not. The constructor just sizes the tables, so the fill has to come before the write.
SeasonCorrection::SeasonCorrection(int station_count, int year_count)
    : correction(dim(station_count), dim(year_count)), first(dim(station_count)), last(dim(station_count)) {}

void season_correction_without(int station_count, int omitted, int network_start, int network_end,
                               const IntVector& period_start, const IntVector& homog_start,
                               const IntVector& homog_end, const IntVector& reduced_count, IntTable& reduced_year,
                               const StationYearTable& transformed_seasonal_precipitation, int season,
                               SeasonCorrection& out) {
  const AnnualFit fit = fit_annual(station_count, network_start, network_end, homog_start, homog_end,
                                   reduced_count, reduced_year, transformed_seasonal_precipitation, season, omitted);
  // The caller's object may still hold values from another omitted station or season, so the whole
  // table is reset first.
  out.correction.fill(0.0f);
  for (int g = 1; g <= station_count; ++g) {
    // 1..0 is an empty range, so the test y >= first && y <= last fails for each year. The omitted
    // station and any station without a segment keep it.
    out.first(g) = 1;
    out.last(g) = 0;
  }
  // The segments of a fitted station cover its homogenised years.
  for (const AnnualSegment& seg : fit.segments) {
    const int g = seg.station;
    // The sign is turned here so that the writer can simply add: a segment level of 0.3 is stored
    // as -0.3.
    for (int y = seg.first_year; y <= seg.last_year; ++y) out.correction(g, y) = -seg.level;
    out.first(g) = homog_start(g);
    out.last(g) = homog_end(g);
  }
  // The extension gets the table just filled, so it has to follow the segment loop. Only years
  // before homog_start are extended; last stays at homog_end.
  for (int g = 1; g <= station_count; ++g) {
    float v = 0.0f;
    if (g == omitted || !annual_extension(out.correction, g, period_start(g), homog_start(g), homog_end(g), v))
      continue;
    // With a period from year 3 and homogenised years from 6, years 3, 4 and 5 get v and first
    // moves from 6 to 3, which keeps the corrected range without gaps.
    for (int y = period_start(g); y <= homog_start(g) - 1; ++y) out.correction(g, y) = v;
    out.first(g) = period_start(g);
  }
}

void write_season_slice(int station_count, int omitted, const IntVector& period_start, const IntVector& period_end,
                        const StationYearTable& transformed_precipitation,
                        const StationYearTable& transformed_seasonal_precipitation,
                        const IntVector& season_of_month, const SeasonCorrection* season_1,
                        const SeasonCorrection* season_2, LeaveOneOutSlice& leave_one_out_slice) {
  // Slot 0 is a filler so that the season number 1 or 2 is the index itself.
  const SeasonCorrection* by_season[3] = {nullptr, season_1, season_2};
  // A month is written with its own season, and a season-2 month also with
  // season 1 (as it is, when season 2 is not given).
  int month_season[12];
  bool month_written[12];
  for (int m = 1; m <= 12; ++m) {
    month_season[m - 1] = season_of_month(m);
    // When season 2 alone is given, the months of season 1 come out false here and their slice
    // values stay untouched.
    month_written[m - 1] = by_season[month_season[m - 1]] != nullptr || season_1 != nullptr;
  }

  const int j = omitted;
  for (int g = 1; g <= station_count; ++g) {
    if (g == j) continue;
    for (int y = period_start(g); y <= period_end(g); ++y) {
      // The correction of each season in this station-year, if any.
      bool corrected[3] = {false, false, false};
      float c[3] = {0.0f, 0.0f, 0.0f};
      for (int k = 1; k <= 2; ++k) {
        const SeasonCorrection* sc = by_season[k];
        corrected[k] = sc != nullptr && y >= sc->first(g) && y <= sc->last(g);
        if (corrected[k]) c[k] = sc->correction(g, y);
      }
      // The pointers address element 1, so row[m] is month m + 1; this relies on the elements of a
      // station-year lying next to each other.
      float* row = &leave_one_out_slice(g, y, 1);
      const float* months = &transformed_precipitation(g, y, 1);
      for (int m = 0; m < 12; ++m) {
        if (!month_written[m]) continue;
        const int k = month_season[m];
        row[m] = corrected[k] ? months[m] + c[k] : months[m];
      }
      for (int k = 1; k <= 2; ++k) {
        // A seasonal sum is written only for a season that was given, unlike the months, which
        // season 1 alone is enough to write.
        if (by_season[k] == nullptr) continue;
        const float sum = transformed_seasonal_precipitation(g, y, k);
        // Season 1 lands in row[12], which is element 13, and season 2 in row[13], which is
        // element 14.
        row[11 + k] = corrected[k] ? sum + c[k] : sum;
      }
    }
  }
}

}  // namespace homog
