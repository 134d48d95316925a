// Per-station error statistics over a collection of test networks.
#include <cmath>

#include "array.h"
#include "network.h"
#include "verification.h"

namespace homog {

// mean_errors(1), (2): mean monthly and annual RMS over the stations that have
// a valid pair (a station without one is left out); mean_errors(3): RMS of the
// trend errors of all stations. The improvement over a reference error of 0
// is left 0.
void versur(int network_count, int station_count, int year_count, const float reference_errors[3],
            float mean_errors[3], float improvement[3]) {
  const int n_months = 12 * year_count;
  RealVector first_monthly(dim(n_months));
  RealVector second_monthly(dim(n_months));
  RealVector first_annual(dim(year_count));
  RealVector second_annual(dim(year_count));

  float monthly_sum = 0.0f;
  float annual_sum = 0.0f;
  float trend_sum = 0.0f;
  int monthly_stations = 0;
  int annual_stations = 0;
  int stations = 0;
  for (int network = 1; network <= network_count; ++network) {
    for (int station = 1; station <= station_count; ++station) {
      {
        TestFilePair pair(network, station);
        for (int y = 1; y <= year_count; ++y) {
          float* first = first_monthly.data() + 12 * (y - 1);
          float* second = second_monthly.data() + 12 * (y - 1);
          pair.read_year(first, second);
          // A month missing in either file blanks the year in both.
          const bool complete = complete_year(first, second);
          first_annual(y) = complete ? mean_of(first, 12) : kMissing;
          second_annual(y) = complete ? mean_of(second, 12) : kMissing;
        }
      }
      float monthly_rms, annual_rms, trend_error;
      verif1a(first_monthly.data(), second_monthly.data(), first_annual.data(), second_annual.data(), n_months,
              year_count, monthly_rms, annual_rms, trend_error);
      if (monthly_rms != kMissing) {
        monthly_sum += monthly_rms;
        ++monthly_stations;
      }
      if (annual_rms != kMissing) {
        annual_sum += annual_rms;
        ++annual_stations;
      }
      trend_sum += trend_error * trend_error;
      ++stations;
    }
  }
  mean_errors[0] = mean_or_zero(monthly_sum, monthly_stations);
  mean_errors[1] = mean_or_zero(annual_sum, annual_stations);
  mean_errors[2] = std::sqrt(mean_or_zero(trend_sum, stations));
  for (int k = 0; k < 3; ++k) {
    const float ref = reference_errors[k];
    improvement[k] = ref != 0.0f ? (ref - mean_errors[k]) * 100.0f / ref : 0.0f;
  }
}

}  // namespace homog
