// The annual network model and the backward extension of its corrections.
#include "annual_model.h"

#include <algorithm>
#include <cmath>

#include "core.h"

namespace homog {

AnnualFit fit_annual(int station_count, int network_start, int network_end, const IntVector& homog_start,
                     const IntVector& homog_end, const IntVector& reduced_count, IntTable& reduced_year,
                     const Array<float, 3>& table, int element, int omitted) {
  AnnualFit fit;
  const int year_effects = network_end - network_start + 1;

  // Segment numbers 1..S of every fitted station-year; 0 outside the model.
  IntTable segment_of(dim(station_count), dim(network_start, network_end));
  std::vector<int> fitted;
  for (int i = 1; i <= station_count; ++i) {
    const int m = reduced_count(i);
    if (i == omitted || m < 0) continue;
    HOMOG_CHECK(homog_start(i) >= network_start && homog_end(i) <= network_end);
    reduced_year(i, 0) = homog_start(i) - 1;
    reduced_year(i, m + 1) = homog_end(i);
    for (int e = 1; e <= m + 1; ++e) {
      AnnualSegment seg;
      seg.station = i;
      seg.first_year = reduced_year(i, e - 1) + 1;
      seg.last_year = reduced_year(i, e);
      fit.segments.push_back(seg);
      const int u = static_cast<int>(fit.segments.size());
      for (int y = seg.first_year; y <= seg.last_year; ++y) segment_of(i, y) = u;
    }
    fitted.push_back(i);
  }

  const int segment_count = static_cast<int>(fit.segments.size());
  const int n = year_effects + segment_count;
  RealTable matrix(dim(n), dim(n));
  RealVector rhs(dim(n));
  RealVector solution(dim(n));

  // Year equations: the stations of the year in station order.
  for (int y = network_start; y <= network_end; ++y) {
    const int k = y - network_start + 1;
    float count = 0.0f;
    float sum = 0.0f;
    for (int i : fitted) {
      if (y < homog_start(i) || y > homog_end(i)) continue;
      const int u = segment_of(i, y);
      HOMOG_CHECK(u > 0);
      matrix(k, year_effects + u) = 1.0f;
      sum += table(i, y, element);
      count += 1.0f;
    }
    matrix(k, k) = count;
    rhs(k) = sum;
  }

  // Segment equations: the segment's years in time order.
  for (int u = 1; u <= segment_count; ++u) {
    const AnnualSegment& seg = fit.segments[u - 1];
    const int row = year_effects + u;
    float sum = 0.0f;
    for (int y = seg.first_year; y <= seg.last_year; ++y) {
      matrix(row, y - network_start + 1) = 1.0f;
      sum += table(seg.station, y, element);
    }
    matrix(row, row) = static_cast<float>(seg.last_year - seg.first_year + 1);
    rhs(row) = sum;
  }

  linsys(solution, matrix, rhs, n);

  // Levels relative to each station's last segment.
  for (int first = 0; first < segment_count;) {
    int last = first;
    while (last + 1 < segment_count && fit.segments[last + 1].station == fit.segments[first].station) ++last;
    const float reference = solution(year_effects + last + 1);
    for (int u = first; u <= last; ++u) fit.segments[u].level = solution(year_effects + u + 1) - reference;
    first = last + 1;
  }
  return fit;
}

// Only a homogenised period of at least 30 years that starts after the
// applicable period is extended, with a first-year correction of at least 0.1
// in size and a 30-year mean of the same sign (zero counting as positive): the
// smaller of the two in size.
bool annual_extension(const RealTable& correction, int station, int period_start, int homog_start, int homog_end,
                      float& v) {
  if (!(homog_end - homog_start > 28) || homog_start == period_start) return false;
  const float c1 = correction(station, homog_start);
  if (std::fabs(c1) < 0.1f) return false;
  float sum = 0.0f;
  for (int y = homog_start; y <= homog_start + 29; ++y) sum += correction(station, y);
  const float mean = sum / 30.0f;
  if ((mean >= 0.0f) != (c1 >= 0.0f)) return false;
  const float sign = mean >= 0.0f ? 1.0f : -1.0f;
  v = sign * std::min(std::fabs(c1), std::fabs(mean));
  return true;
}

}  // namespace homog
