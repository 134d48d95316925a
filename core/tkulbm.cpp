// First-difference correlations of every pair of stations.
#include <algorithm>

#include "core.h"
#include "parallel_rows.h"
#include "station_months.h"

namespace homog {

// A month contributes the differences to the month before at both stations when
// both months have flag at most 3 at both stations. 50 pairs or more give
// r (0 below 0.4), weight r^2; fewer give weight 0 and the mark 9.999, which
// the diagonal carries as well. Both tables are symmetric. Row i computes the
// pairs (i, j > i) and writes both of their entries, so the rows are
// independent and may run on several threads.
void tkulbm(int station_count, const MonthFlags& month_flags, const IntVector& period_start,
            const IntVector& period_end, const StationYearTable& series, RealTable& reference_weights,
            RealTable& difference_corr, const CorrelationRule& correlation) {
  const int S = station_count;
  const int year_count = series.hi(1);
  StationMonths differences(S, year_count,
                       correlation.on_moments() ? StationMonths::Layout::month_by_month
                                                : StationMonths::Layout::station_by_station);
  for (int s = 1; s <= S; ++s) {
    const int first = std::max(period_start(s), 1);
    const int last = std::min(period_end(s), year_count);
    // The first month of the period has no month before it here, and so no
    // difference: no pair takes January of its first common year.
    bool previous_usable = false;
    float previous = 0.0f;
    for (int y = first; y <= last; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const bool now_usable = month_flags(s, y, m) <= kFlagUsed;
        const float value = series(s, y, m);
        differences.set(s, (y - 1) * 12 + m - 1, value - previous, previous_usable && now_usable);
        previous_usable = now_usable;
        previous = value;
      }
    }
  }

  parallel_rows_with<RowCorrelations>(
      S, correlation_threads(correlation), [&] { return RowCorrelations(differences, correlation); },
      [&](RowCorrelations& row, int i) {
        reference_weights(i, i) = 0.0f;
        difference_corr(i, i) = 9.999f;
        if (i == S) return;
        row.correlate(i, i + 1, S, period_start, period_end, year_count, 50);
        for (int j = i + 1; j <= S; ++j) {
          float weight = 0.0f;
          float r = 9.999f;
          if (row.count(j) >= 50) {
            r = row.corr(j);
            if (r < 0.4f) r = 0.0f;
            weight = r * r;
          }
          reference_weights(i, j) = weight;
          difference_corr(i, j) = r;
          reference_weights(j, i) = weight;
          difference_corr(j, i) = r;
        }
      });
}

}  // namespace homog
