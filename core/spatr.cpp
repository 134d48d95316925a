// Correlations of monthly values and every station's ranking of all stations.
#include <algorithm>
#include <vector>

#include "core.h"
#include "station_months.h"

namespace homog {

// A month enters the correlation of stations i and j when it is usable at both
// (flag at most 6, or in the by-value selection both values at least -99.0),
// over the common years of the two periods. Fewer than 50 pairs give 0. The
// ranking of station i is corr(i, 1..station_count) sorted descending by
// rendez, equal correlations keeping the lower station first. corr(i, j) is
// computed for every ordered pair: the division order makes it differ from
// corr(j, i) in the last bit.
void spatr(int station_count, const IntVector& period_start, const IntVector& period_end,
           const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
           RealTable& neighbour_corr, const CorrelationRule& correlation, MonthSelection selection) {
  const int year_count = series.hi(1);
  StationMonths months(station_count, year_count);
  for (int s = 1; s <= station_count; ++s) {
    float* v = months.values(s);
    unsigned char* usable = months.usable(s);
    const int first = std::max(period_start(s), 1);
    const int last = std::min(period_end(s), year_count);
    for (int y = first; y <= last; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const int t = (y - 1) * 12 + m - 1;
        v[t] = series(s, y, m);
        usable[t] = selection == MonthSelection::by_value ? v[t] >= -99.0f : month_flags(s, y, m) <= kFlagShortTerm;
      }
    }
  }

  const int count_max = months.month_count();
  std::vector<float> x(count_max), y(count_max), products(count_max);
  std::vector<float> corr(station_count), sorted(station_count);
  std::vector<int> order(station_count);
  for (int i = 1; i <= station_count; ++i) {
    for (int j = 1; j <= station_count; ++j) {
      float r = 0.0f;
      const int first = std::max(period_start(i), period_start(j));
      const int last = std::min(period_end(i), period_end(j));
      if (first <= last) {
        const int count = months.collect(i, j, (first - 1) * 12, last * 12, x.data(), y.data());
        if (count >= 50) correlation(x.data(), y.data(), products.data(), count, r);
      }
      corr[j - 1] = r;
    }
    rendez(corr.data(), sorted.data(), order.data(), station_count);
    for (int k = 1; k <= station_count; ++k) {
      neighbour_index(i, k) = order[k - 1];
      neighbour_corr(i, k) = sorted[k - 1];
    }
  }
}

}  // namespace homog
