// Errors of the trends of network-mean series over a collection of test networks.
#include <cmath>

#include "array.h"
#include "verification.h"

namespace homog {

namespace {

// The four series of a network: annual means of the first and second file,
// June-August means of the first and second file.
constexpr int kSeries = 4;

struct TrendWindow {
  int first_series;  // the second file's series follows it
  int years;         // the last `years` years; 0 for all years
};
// trend_errors(1) .. (6).
constexpr TrendWindow kWindows[6] = {{1, 0}, {1, 100}, {1, 75}, {1, 50}, {3, 0}, {3, 50}};

}  // namespace

void versut(int network_count, int station_count, int year_count, const float reference_errors[6],
            float trend_errors[6], float improvement[6]) {
  for (int k = 0; k < 6; ++k) {
    trend_errors[k] = 0.0f;
    improvement[k] = 0.0f;
  }
  Array<float, 3> values(dim(year_count), dim(station_count), dim(kSeries));  // 0 where not valid
  Array<unsigned char, 2> valid(dim(year_count), dim(station_count));
  IntVector valid_count(dim(year_count));
  RealTable network_mean(dim(kSeries), dim(year_count));
  IntVector complete_years(dim(year_count));

  for (int network = 1; network <= network_count; ++network) {
    for (int station = 1; station <= station_count; ++station) {
      TestFilePair pair(network, station);
      for (int y = 1; y <= year_count; ++y) {
        float first[12], second[12];
        pair.read_year(first, second);
        const bool ok = complete_year(first, second);
        valid(y, station) = ok;
        values(y, station, 1) = ok ? mean_of(first, 12) : 0.0f;
        values(y, station, 2) = ok ? mean_of(second, 12) : 0.0f;
        values(y, station, 3) = ok ? mean_of(first + 5, 3) : 0.0f;
        values(y, station, 4) = ok ? mean_of(second + 5, 3) : 0.0f;
      }
    }

    for (int y = 1; y <= year_count; ++y) {
      int v = 0;
      float sum[kSeries] = {};
      for (int s = 1; s <= station_count; ++s) {
        v += valid(y, s);
        for (int q = 0; q < kSeries; ++q) sum[q] += values(y, s, q + 1);
      }
      valid_count(y) = v;
      const float divisor = static_cast<float>(v > 0 ? v : 1);
      for (int q = 0; q < kSeries; ++q) network_mean(q + 1, y) = sum[q] / divisor;
    }

    // A year is complete when every station is valid in it; with fewer than 30
    // such years the required count of valid stations drops one at a time
    // until more than 29 years are complete or the count is down to 1.
    auto count_complete = [&](int threshold) {
      int n = 0;
      for (int y = 1; y <= year_count; ++y) n += valid_count(y) >= threshold;
      return n;
    };
    int threshold = station_count;
    int complete_count = count_complete(threshold);
    for (int t = station_count - 1; t >= 1 && complete_count < 30; --t) {
      threshold = t;
      complete_count = count_complete(t);
    }
    if (complete_count == 0) continue;  // the network contributes 0
    complete_count = 0;
    for (int y = 1; y <= year_count; ++y)
      if (valid_count(y) >= threshold) complete_years(++complete_count) = y;

    // An incomplete year's means are brought to the level of the complete
    // years: the mean offset, over the complete years z, of its own stations'
    // mean in z from the network mean of z is taken off. Only stations with a
    // value in z enter their mean in z (a mean over no station is over one).
    for (int y = 1; y <= year_count; ++y) {
      if (valid_count(y) >= threshold) continue;
      float offset[kSeries] = {};
      for (int c = 1; c <= complete_count; ++c) {
        const int z = complete_years(c);
        int n = 0;
        float sum[kSeries] = {};
        for (int s = 1; s <= station_count; ++s) {
          if (!valid(y, s) || !valid(z, s)) continue;
          ++n;
          for (int q = 0; q < kSeries; ++q) sum[q] += values(z, s, q + 1);
        }
        const float divisor = static_cast<float>(n > 0 ? n : 1);
        for (int q = 0; q < kSeries; ++q) offset[q] += sum[q] / divisor - network_mean(q + 1, z);
      }
      for (int q = 0; q < kSeries; ++q)
        network_mean(q + 1, y) -= offset[q] / static_cast<float>(complete_count);
    }

    for (int k = 0; k < 6; ++k) {
      const TrendWindow& w = kWindows[k];
      const int n = w.years == 0 ? year_count : w.years;
      if (year_count < n) continue;
      const int first_year = year_count - n + 1;
      float first_slope, second_slope;
      int first_sign, second_sign;  // not used
      lintre(&network_mean(w.first_series, first_year), n, first_slope, first_sign);
      lintre(&network_mean(w.first_series + 1, first_year), n, second_slope, second_sign);
      const float d = 100.0f * second_slope - 100.0f * first_slope;
      trend_errors[k] += d * d;
    }
  }

  for (int k = 0; k < 6; ++k) {
    trend_errors[k] = std::sqrt(mean_or_zero(trend_errors[k], network_count));
    if (reference_errors[k] >= 0.001f)
      improvement[k] = (reference_errors[k] - trend_errors[k]) * 100.0f / reference_errors[k];
  }
}

}  // namespace homog
