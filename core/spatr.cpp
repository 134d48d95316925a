// Correlations of monthly values and every station's ranking of all stations.
#include <algorithm>
#include <vector>

#include "core.h"
#include "parallel_rows.h"
#include "station_months.h"

namespace homog {

// A month enters the correlation of stations i and j when it is usable at both
// (flag at most 6, or in the by-value selection both values at least -99.0),
// over the common years of the two periods. Fewer than 50 pairs give 0. The
// ranking of station i is corr(i, 1..station_count) sorted descending by
// rendez, equal correlations keeping the lower station first. corr(i, j) is
// computed for every ordered pair: the division order makes it differ from
// corr(j, i) in the last bit. The rows are independent and may run on several
// threads.
void spatr(int station_count, const IntVector& period_start, const IntVector& period_end,
           const StationYearTable& series, const MonthFlags& month_flags, IntTable& neighbour_index,
           RealTable& neighbour_corr, const CorrelationRule& correlation, MonthSelection selection) {
  const int S = station_count;
  const int year_count = series.hi(1);
  StationMonths months(S, year_count,
                       correlation.on_moments() ? StationMonths::Layout::month_by_month
                                                : StationMonths::Layout::station_by_station);
  for (int s = 1; s <= S; ++s) {
    const int first = std::max(period_start(s), 1);
    const int last = std::min(period_end(s), year_count);
    for (int y = first; y <= last; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const float v = series(s, y, m);
        months.set(s, (y - 1) * 12 + m - 1, v,
                   selection == MonthSelection::by_value ? v >= -99.0f : month_flags(s, y, m) <= kFlagShortTerm);
      }
    }
  }

  struct Ranking {
    RowCorrelations row;
    std::vector<float> sorted;
    std::vector<int> order;
  };
  parallel_rows_with<Ranking>(
      S, correlation_threads(correlation), [&] { return Ranking{RowCorrelations(months, correlation), std::vector<float>(S), std::vector<int>(S)}; },
      [&](Ranking& w, int i) {
        for (int j = 1; j <= S; ++j) w.row.corr(j) = 0.0f;
        w.row.correlate(i, 1, S, period_start, period_end, year_count, 50);
        rendez(&w.row.corr(1), w.sorted.data(), w.order.data(), S);
        for (int k = 1; k <= S; ++k) {
          neighbour_index(i, k) = w.order[k - 1];
          neighbour_corr(i, k) = w.sorted[k - 1];
        }
      });
}

}  // namespace homog
