// Plain versions of the gap filling after correction: see reference_fill.h.
#include "reference_fill.h"

#include <vector>

namespace homog::reference {

namespace {

// A mean around a year, paired with the factor that tells neighbour_estimate whether the station
// may contribute. The station being filled uses only the mean, so its own level counts even when
// the factor is 0.
struct Level {
  float level;
  float weight_factor;  // 1, or 0 for an entry that drops out
};

// The local level of station j around year y on V.
Level local_level(const StationYearTable& V, const MonthFlags& flags, int year_count, int j, int y) {
  int count = 0;
  float sum = 0.0f;
  // Flags up to 3 mark the months that may enter a level; months with higher flags, which include
  // the gaps being filled, are left out.
  auto add_year = [&](int year) {
    for (int m = 1; m <= 12; ++m) {
      if (flags(j, year, m) <= 3) {
        count = count + 1;
        sum = sum + V(j, year, m);
      }
    }
  };
  // The window grows by one year on each side per step: h = 1 takes y and y + 1, h = 2 adds y - 1
  // and y + 2. Years outside 1..year_count are skipped. With complete data a step adds 24 months,
  // so the search ends at h = 5 with 120 values.
  for (int h = 1; h <= 15; ++h) {
    if (y - h + 1 >= 1) add_year(y - h + 1);
    if (y + h <= year_count) add_year(y + h);
    if (count > 99) return {sum / static_cast<float>(count), 1.0f};
  }
  count = 0;
  sum = 0.0f;
  // This search starts again from year y and is content with 30 values, so it can stop on a
  // narrower window than the first one covered. If y, y + 1 and y + 2 are complete, 36 values are
  // reached at h = 2.
  for (int h = 1; h <= 25; ++h) {
    if (y - h + 1 >= 1) add_year(y - h + 1);
    if (y + h <= year_count) add_year(y + h);
    if (count > 99 || count > 29) return {sum / static_cast<float>(count), 1.0f};
  }
  return {count > 0 ? sum / static_cast<float>(count) : 0.0f, 0.0f};
}

// The neighbour estimate of station s in year y, month m on V.
float neighbour_estimate(const StationYearTable& V, const MonthFlags& flags, const IntTable& neighbour_index,
                         const RealTable& neighbour_corr, int station_count, int year_count, int s, int y, int m) {
  std::vector<int> taken;
  std::vector<float> weight;
  for (int k = 1; k <= station_count; ++k) {
    // k is a rank, not a station number. The break relies on correlations that do not rise with k,
    // since later ranks are not looked at.
    if (neighbour_corr(s, k) < 0.4f) break;
    const int j = neighbour_index(s, k);
    if (flags(j, y, m) <= 3) {
      taken.push_back(j);
      weight.push_back(neighbour_corr(s, k) * neighbour_corr(s, k));
    }
  }
  const float own = local_level(V, flags, year_count, s, y).level;
  std::vector<float> level(taken.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const Level found = local_level(V, flags, year_count, taken[i], y);
    level[i] = found.level;
    if (found.weight_factor == 0.0f) weight[i] = 0.0f;
  }
  float a = 0.0f, w = 0.0f;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (flags(taken[i], y, m) > 3) continue;
    a = a + weight[i] * (V(taken[i], y, m) - level[i]);
    w = w + weight[i];
  }
  // The floor equals the weight of one neighbour with correlation 0.8. Weaker support shrinks the
  // anomaly: one neighbour with correlation 0.5 and anomaly 2 gives 0.25 * 2 / 0.64 = 0.78. With
  // no neighbour, a is 0 and the result is the station's own level.
  if (w < 0.64f) w = 0.64f;
  return own + a / w;
}

}  // namespace

void intpt2(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const StationYearTable& monthly_series, StationYearTable& corrected_final_filled_series,
            StationYearTable& anova_input_series, StationYearTable& prehom_filled_series, MonthFlags& month_flags,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const RealTable& annual_level_correction,
            const RealTable& annual_amplitude_correction, const SeasonalTables& seasonal) {
  // V is read for the estimates and written in the same loops, so changing the station or year
  // order changes the results.
  StationYearTable& V = corrected_final_filled_series;
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y) {
      for (int e = 1; e <= 14; ++e) {
        anova_input_series(s, y, e) = monthly_series(s, y, e);
        prehom_filled_series(s, y, e) = monthly_series(s, y, e);
      }
      if (!(period_start(s) <= y && y <= period_end(s))) continue;
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) <= 3) continue;
        const float E =
            neighbour_estimate(V, month_flags, neighbour_index, neighbour_corr, station_count, year_count, s, y, m);
        V(s, y, m) = E;
        // The estimate is on the corrected scale; taking off the level and seasonal corrections
        // returns it to the scale of monthly_series.
        prehom_filled_series(s, y, m) =
            E - annual_level_correction(s, y) - annual_amplitude_correction(s, y) * seasonal.seasonal_profile(m);
        // Flags 4 to 6 keep their monthly_series value in this table; only higher flags take the
        // estimate.
        if (month_flags(s, y, m) > 6) anova_input_series(s, y, m) = prehom_filled_series(s, y, m);
      }
      // Elements 13 and 14 are rebuilt from the months because filling changed them.
      // anova_input_series keeps the copied ones.
      for (StationYearTable* table : {&prehom_filled_series, &corrected_final_filled_series}) {
        float sum = 0.0f, weighted = 0.0f;
        for (int m = 1; m <= 12; ++m) sum = sum + (*table)(s, y, m);
        for (int m = 1; m <= 12; ++m) weighted = weighted + (*table)(s, y, m) * seasonal.seasonality_weights(m);
        (*table)(s, y, 13) = sum / 12.0f;
        (*table)(s, y, 14) = weighted / seasonal.seasonality_weight_sum;
      }
      // From here on the filled months count as usable for later years and stations. Waiting until
      // the year is complete keeps its months from feeding each other's estimates.
      for (int m = 1; m <= 12; ++m)
        if (month_flags(s, y, m) == 6) month_flags(s, y, m) = 2;
    }
  }
}

// The source series and the flags are read only, so unlike in intpt2 no estimate depends on an
// earlier one. Corrections are taken per month, and only flags above 6 are filled.
void intpt3(int station_count, int year_count, const IntVector& period_start, const IntVector& period_end,
            const IntTable& neighbour_index, const RealTable& neighbour_corr, const StationYearTable& monthly_series,
            StationYearTable& anova_input_series, const StationYearTable& homogenised_series,
            const MonthFlags& month_flags, const Array<float, 3>& level_correction,
            const Array<float, 3>& amplitude_correction, const RealVector& seasonal_profile) {
  for (int s = 1; s <= station_count; ++s) {
    for (int y = 1; y <= year_count; ++y) {
      for (int e = 1; e <= 14; ++e) anova_input_series(s, y, e) = monthly_series(s, y, e);
      if (!(period_start(s) <= y && y <= period_end(s))) continue;
      for (int m = 1; m <= 12; ++m) {
        if (month_flags(s, y, m) <= 6) continue;
        const float E = neighbour_estimate(homogenised_series, month_flags, neighbour_index, neighbour_corr,
                                           station_count, year_count, s, y, m);
        anova_input_series(s, y, m) =
            E - level_correction(s, y, m) - amplitude_correction(s, y, m) * seasonal_profile(m);
      }
    }
  }
}

}  // namespace homog::reference
