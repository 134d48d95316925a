/*
 * Correlates the series of every station pair over their common years: spatr on the monthly
 * values, whose rows rendez then ranks, and tkulbm on month-to-month differences, which become
 * weights. Both gather the usable pairs into plain vectors and hand them to the correlation
 * routine passed in. They share no state, and fewer than 50 usable pairs never reach that routine.
 */
#include "reference_correlations.h"

#include <algorithm>
#include <vector>

namespace homog::reference {

// Takes the largest remaining value n times. A taken slot gets -2e9, below the starting bound of
// -1e9, so it cannot win again; values is destroyed. Ties go to the lower index and order counts
// from 1: 0.2, 0.9, 0.5 give order 2, 3, 1.
void rendez(float* values, float* sorted, int* order, int n) {
  for (int i = 0; i < n; ++i) {
    float best = -1e9f;
    int k = 0;
    for (int j = 0; j < n; ++j) {
      if (values[j] > best) {
        best = values[j];
        k = j;
      }
    }
    sorted[i] = best;
    order[i] = k + 1;
    values[k] = -2e9f;
  }
}

void spatr(int station_count, const IntVector& period_start, const IntVector& period_end,
           const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
           RealTable& neighbour_corr, CorrelationRule::OnPairs correlation, MonthSelection selection) {
  const int S = station_count;
  std::vector<float> x, y, products, corr(S), sorted(S);
  std::vector<int> order(S);
  auto usable = [&](int s, int yr, int m) {
    return selection == MonthSelection::by_value ? series(s, yr, m) >= -99.0f : month_flags(s, yr, m) <= 6;
  };
  for (int i = 1; i <= S; ++i) {
    for (int j = 1; j <= S; ++j) {
      corr[j - 1] = 0.0f;
      x.clear();
      y.clear();
      const int first = std::max(period_start(i), period_start(j));
      const int last = std::min(period_end(i), period_end(j));
      for (int yr = first; yr <= last; ++yr)
        for (int m = 1; m <= 12; ++m)
          if (usable(i, yr, m) && usable(j, yr, m)) {
            x.push_back(series(i, yr, m));
            y.push_back(series(j, yr, m));
          }
      const int n = static_cast<int>(x.size());
      products.assign(n, 0.0f);
      // With fewer than 50 pairs the coefficient stays 0, which ranks below every positive
      // correlation but above the negative ones.
      if (n >= 50) correlation(x.data(), y.data(), products.data(), n, corr[j - 1]);
    }
    rendez(corr.data(), sorted.data(), order.data(), S);
    for (int k = 1; k <= S; ++k) {
      neighbour_index(i, k) = order[k - 1];
      neighbour_corr(i, k) = sorted[k - 1];
    }
  }
}

void tkulbm(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr, CorrelationRule::OnPairs correlation) {
  const int S = station_count;
  std::vector<float> x, y, products;
  for (int i = 1; i <= S; ++i) {
    reference_weights(i, i) = 0.0f;
    difference_corr(i, i) = 9.999f;
    for (int j = i + 1; j <= S; ++j) {
      x.clear();
      y.clear();
      const int first = std::max(period_start(i), period_start(j));
      const int last = std::min(period_end(i), period_end(j));
      for (int yr = first; yr <= last; ++yr)
        for (int m = 1; m <= 12; ++m) {
          // The month before the first common January lies outside the common years, so no
          // difference is formed there.
          if (yr == first && m == 1) continue;
          const int py = m == 1 ? yr - 1 : yr;
          const int pm = m == 1 ? 12 : m - 1;
          if (month_flags(i, yr, m) <= 3 && month_flags(j, yr, m) <= 3 && month_flags(i, py, pm) <= 3 &&
              month_flags(j, py, pm) <= 3) {
            x.push_back(series(i, yr, m) - series(i, py, pm));
            y.push_back(series(j, yr, m) - series(j, py, pm));
          }
        }
      const int n = static_cast<int>(x.size());
      products.assign(n, 0.0f);
      // 9.999 remains as the mark of too few pairs, with weight 0. A coefficient of 0.3 is cut to
      // 0; one of 0.5 gives weight 0.25.
      float r = 9.999f;
      float weight = 0.0f;
      if (n > 49) {
        correlation(x.data(), y.data(), products.data(), n, r);
        if (r < 0.4f) r = 0.0f;
        weight = r * r;
      }
      reference_weights(i, j) = reference_weights(j, i) = weight;
      difference_corr(i, j) = difference_corr(j, i) = r;
    }
  }
}

}  // namespace homog::reference
