// First-difference correlations of every pair of stations.
#include <algorithm>
#include <vector>

#include "core.h"
#include "station_months.h"

namespace homog {

// A month contributes the differences to the month before at both stations when
// both months have flag at most 3 at both stations. 50 pairs or more give
// r (0 below 0.4), weight r^2; fewer give weight 0 and the mark 9.999, which
// the diagonal carries as well. Both tables are symmetric.
void tkulbm(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr, const CorrelationRule& correlation) {
  const int year_count = series.hi(1);
  StationMonths differences(station_count, year_count);
  for (int s = 1; s <= station_count; ++s) {
    float* d = differences.values(s);
    unsigned char* usable = differences.usable(s);
    const int first = std::max(period_start(s), 1);
    const int last = std::min(period_end(s), year_count);
    // The first month of the period has no month before it here; no pair ever
    // asks for it (January of a pair's first year is never taken).
    bool previous_usable = false;
    float previous = 0.0f;
    for (int y = first; y <= last; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const int t = (y - 1) * 12 + m - 1;
        const bool now_usable = month_flags(s, y, m) <= kFlagUsed;
        const float value = series(s, y, m);
        d[t] = value - previous;
        usable[t] = previous_usable && now_usable;
        previous_usable = now_usable;
        previous = value;
      }
    }
  }

  const int months = differences.month_count();
  std::vector<float> x(months), y(months), products(months);
  for (int i = 1; i <= station_count; ++i) {
    reference_weights(i, i) = 0.0f;
    difference_corr(i, i) = 9.999f;
    for (int j = i + 1; j <= station_count; ++j) {
      const int first = std::max(period_start(i), period_start(j));
      const int last = std::min(period_end(i), period_end(j));
      // Every month of years first..last except January of year first.
      const int count = first <= last ? differences.collect(i, j, (first - 1) * 12 + 1, last * 12, x.data(), y.data())
                                      : 0;
      float weight = 0.0f;
      float r = 9.999f;
      if (count > 49) {
        correlation(x.data(), y.data(), products.data(), count, r);
        if (r < 0.4f) r = 0.0f;
        weight = r * r;
      }
      reference_weights(i, j) = weight;
      difference_corr(i, j) = r;
      reference_weights(j, i) = weight;
      difference_corr(j, i) = r;
    }
  }
}

}  // namespace homog
