// Gap filling of the precipitation pre-homogenisation: the months to be filled
// re-estimated from the season-corrected neighbours by ratios, taken back to
// the raw scale by the month's season factor, and the transformed values and
// seasonal sums made again.
//
// In: the periods, the flags (not changed), the neighbour ranking and the
// season corrections (the second read only with two seasons). In/out: the raw
// and the season-corrected amounts (months 1..12). Out: their transforms.
#include "dailyprec.h"
#include "gap_fill.h"

namespace homog {

// Levels and neighbour values are read only from months of flag at most 3,
// which no estimate replaces, so each station-year's level is searched once.
void intpt2p(int station_count, const IntVector& period_start, const IntVector& period_end,
             StationYearTable& filled_precipitation, StationYearTable& season_corrected_precipitation,
             StationYearTable& transformed_precipitation, StationYearTable& transformed_seasonal_precipitation,
             StationYearTable& transformed_season_corrected_sums, const MonthFlags& month_flags,
             const IntTable& neighbour_index, const RealTable& neighbour_corr, const Seasons& seasons,
             const RealTable& season_correction_1, int year_count, const RealTable& season_correction_2) {
  const MonthValues values(season_corrected_precipitation, month_flags);
  const CorrectedStageLevels search(values, year_count);
  CachedLevels levels(search, station_count, year_count);
  const RatioCombiner ratio{false, true};
  const IntVector& season_of = seasons.season_of_month;

  for (int s = 1; s <= station_count; ++s) {
    for (int y = period_start(s); y <= period_end(s); ++y) {
      float raw_sum[3] = {0.0f, 0.0f, 0.0f};
      float corrected_sum[3] = {0.0f, 0.0f, 0.0f};
      for (int m = 1; m <= 12; ++m) {
        const int k = season_of(m);
        if (month_flags(s, y, m) > kFlagUsed) {
          const float estimate = neighbour_estimate(values, levels, ratio, neighbour_index, neighbour_corr,
                                                    station_count, s, MonthAt{y, m});
          const float c = k == 1 ? season_correction_1(s, y) : season_correction_2(s, y);
          season_corrected_precipitation(s, y, m) = estimate;
          filled_precipitation(s, y, m) = estimate / correction_factor(c);
        }
        raw_sum[k] += filled_precipitation(s, y, m);
        corrected_sum[k] += season_corrected_precipitation(s, y, m);
      }
      for (int m = 1; m <= 12; ++m)
        transformed_precipitation(s, y, m) =
            precipitation_transform(filled_precipitation(s, y, m), TransformOrder::nine_last);
      for (int k = 1; k <= seasons.season_count; ++k) {
        transformed_seasonal_precipitation(s, y, k) = precipitation_transform(raw_sum[k], TransformOrder::nine_last);
        transformed_season_corrected_sums(s, y, k) =
            precipitation_transform(corrected_sum[k], TransformOrder::nine_last);
      }
    }
  }
}

}  // namespace homog
