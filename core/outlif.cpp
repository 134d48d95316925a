// Outlier filtering: outlif(station_count, year_count, station_quality,
// sections, relative_series, month_flags, outlier_mode) gives every examined
// month of a station's relative series flag 2, or flag 8 when it lies more than
// 4 section deviations from the centre (0 in mode 1, the section mean
// otherwise); outliers with an outlier of the same sign within 9 months are
// tested again against 3.5 deviations of their own neighbourhood.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core.h"
#include "outlier_stage.h"

namespace homog {

namespace {

// Marks of outlier months: 0 none, +-8 an outlier (sign of the value), +-7 an
// outlier with a partner of the same sign within 9 months.
constexpr int kOutlier = 8;
constexpr int kPaired = 7;
constexpr int kPairDistance = 9;

}  // namespace

void outlif(int station_count, int year_count, const IntVector& station_quality, const ReferenceSections& sections,
            const SectionSeries& relative_series, MonthFlags& month_flags, int outlier_mode) {
  const int months = 12 * year_count;
  std::vector<int> year_visit(year_count + 1);
  std::vector<int> mark(months + 1);
  std::vector<float> window(months + 1);  // window[l]: the current section's value of month l

  for (int s = 1; s <= station_count; ++s) {
    if (!examined_station(station_quality(s))) continue;
    const int section_count = sections.section_count(s);

    // Pass 1: the 4 sd test, each year in the first section that covers it.
    std::fill(year_visit.begin(), year_visit.end(), 0);
    std::fill(mark.begin(), mark.end(), 0);
    for (int g = 1; g <= section_count; ++g) {
      const int a = sections.section_first(s, g), b = sections.section_last(s, g);
      float s1 = 0.0f, s2 = 0.0f;
      for (int y = a; y <= b; ++y) {
        for (int m = 1; m <= 12; ++m) {
          const float x = relative_series(s, g, y, m);
          s1 += x;
          s2 += x * x;
        }
      }
      const float n = static_cast<float>(12 * (b - a + 1));
      const float mean = s1 / n;
      const float sd = std::sqrt(s2 / n - mean * mean);  // population deviation, no floor
      const float limit = 4.0f * sd;
      const float centre = outlier_mode == kOutliersFromZero ? 0.0f : mean;
      for (int y = a; y <= b; ++y) {
        if (year_visit[y] == 1) continue;
        year_visit[y] = 1;
        for (int m = 1; m <= 12; ++m) {
          int& flag = month_flags(s, y, m);
          if (flag > kFlagOutlier) continue;
          flag = kFlagAccepted;
          const float x = relative_series(s, g, y, m);
          if (std::fabs(x - centre) > limit) {
            flag = kFlagOutlier;
            mark[(y - 1) * 12 + m] = x < 0.0f ? -kOutlier : kOutlier;
          }
        }
      }
    }

    // Pairing: a mark and a same-sign mark within 9 months both become +-7.
    for (int l = 1; l <= months; ++l) {
      if (mark[l] == 0) continue;
      for (int d = std::max(1, l - kPairDistance); d <= std::min(months, l + kPairDistance); ++d) {
        if (d == l) continue;
        const int diff = mark[d] - mark[l];
        if (diff >= -1 && diff <= 1) {
          mark[l] = mark[d] < 0 ? -kPaired : kPaired;
          mark[d] = mark[l];
        }
      }
    }

    // Pass 2: paired outliers against 3.5 deviations of their +-9 months (the
    // partners included), measured from the window mean. A year is re-tested in
    // the first section that covers it and again in the first later section in
    // which it is an interior year.
    std::fill(year_visit.begin(), year_visit.end(), 0);
    for (int g = 1; g <= section_count; ++g) {
      const int a = sections.section_first(s, g), b = sections.section_last(s, g);
      const int lo = (a - 1) * 12 + 1, hi = b * 12;
      for (int y = a; y <= b; ++y)
        for (int m = 1; m <= 12; ++m) window[(y - 1) * 12 + m] = relative_series(s, g, y, m);
      for (int y = a; y <= b; ++y) {
        if (year_visit[y] == 2 || (year_visit[y] == 1 && (y == a || y == b))) continue;
        year_visit[y] = (a < y && y < b) ? 2 : 1;
        for (int m = 1; m <= 12; ++m) {
          const int l = (y - 1) * 12 + m;
          if (std::abs(mark[l]) != kPaired) continue;
          float sw = 0.0f, sw2 = 0.0f;
          int c = 0;
          for (int d = std::max(lo, l - kPairDistance); d <= std::min(hi, l + kPairDistance); ++d) {
            if (d == l) continue;
            sw += window[d];
            sw2 += window[d] * window[d];
            ++c;
          }
          const float count = static_cast<float>(c);
          const float mean = sw / count;
          const float sd = std::sqrt(sw2 / count - mean * mean);
          const float limit = 3.5f * sd;
          month_flags(s, y, m) = std::fabs(window[l] - mean) < limit ? kFlagAccepted : kFlagOutlier;
        }
      }
    }
  }
}

}  // namespace homog
