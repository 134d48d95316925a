// The annual window scan with sorted insertion, shared by predet and maindet.
#include "detection_windows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "parallel_rows.h"

namespace homog {

namespace {

// year_state of a window scan.
constexpr int kUnexamined = 0;
constexpr int kExamined = 1;
constexpr int kBreakYear = 2;

// Moves slots n + 1 down to p + 1 of the list (and slots up to n + 1 of the
// attributes) up by k places, the last first, and writes the k new breaks into
// slots p + 1..p + k.
void insert_breaks(const AnnualBreakRow& row, int n, int k, const int* years, const float* shift_1,
                   const float* shift_2, int g, bool univariate) {
  const int s = row.station;
  // The window lies between two consecutive entries of the list.
  int p = 0;
  while (p < n && row.list(s, p + 1) < years[0]) ++p;
  HOMOG_CHECK(row.list(s, p) < years[0] && years[0] < row.list(s, p + 1));
  for (int e = n + 1; e >= p + 1; --e) {
    row.list(s, e + k) = row.list(s, e);
    row.size_1(s, e + k) = row.size_1(s, e);
    if (row.size_2) (*row.size_2)(s, e + k) = (*row.size_2)(s, e);
    row.section(s, e + k) = row.section(s, e);
  }
  for (int i = 0; i < k; ++i) {
    const int e = p + 1 + i;
    row.list(s, e) = years[i];
    const float d1 = shift_1[i] * shift_1[i];
    if (univariate) {
      row.size_1(s, e) = d1;
    } else {
      const float d2 = shift_2[i] * shift_2[i];
      if (row.size_2) {
        row.size_1(s, e) = d1;
        (*row.size_2)(s, e) = d2;
      } else {
        row.size_1(s, e) = d1 + d2;
      }
    }
    row.section(s, e) = g;
  }
}

}  // namespace

int detect_annual_breaks(const ReferenceSections& sections, const SectionSeries& relative_series, int year_first,
                         int year_last, const float* section_penalty, int detection_window,
                         const AnnualColumns& columns, const AnnualBreakRow& row) {
  const int s = row.station;
  const int span = year_last - year_first + 1;
  if (span < 6) return 0;  // no section can hold a window
  // year_state(y) is state[y - year_first]; z1, z2 hold the section's columns
  // by year in the same way, so a window is a stretch of them.
  std::vector<int> state(span, kUnexamined);
  std::vector<float> z1(span), z2(columns.univariate ? 0 : span);
  const int most = span / 3 + 1;  // breaks of a window, and then some
  std::vector<int> positions(most), years(most);
  std::vector<float> shift_1(most), shift_2(most);
  auto year_state = [&](int y) -> int& { return state[y - year_first]; };

  int n = 0;
  for (int g = 1; g <= sections.section_count(s); ++g) {
    const int first = std::max(sections.section_first(s, g), year_first);
    const int last = std::min(sections.section_last(s, g), year_last);
    if (last - first < 5) continue;  // no year starts a window
    for (int y = first; y <= last; ++y) {
      z1[y - year_first] = relative_series(s, g, y, columns.column_1);
      if (!columns.univariate) z2[y - year_first] = relative_series(s, g, y, columns.column_2) / columns.contrast_scale;
    }
    const float c = section_penalty[g - 1];

    for (int o = first; o <= last - 5; ++o) {
      if (year_state(o) != kUnexamined) continue;
      int lo = first, hi = last;
      for (int j = o - 1; j >= first; --j) {
        if (year_state(j) == kUnexamined) continue;
        const int m = std::max(j - detection_window, first);
        lo = m;
        for (int t = j; t >= m; --t) {
          if (year_state(t) == kBreakYear) {
            lo = t + 1;
            break;
          }
        }
        break;
      }
      for (int j = o + 1; j <= last; ++j) {
        if (year_state(j) == kUnexamined) continue;
        const int m = std::min(j + detection_window, last);
        hi = m;
        for (int t = j; t <= m - 1; ++t) {
          if (year_state(t) == kBreakYear) {
            hi = t;
            break;
          }
        }
        break;
      }
      for (int y = lo; y <= hi; ++y)
        if (year_state(y) == kUnexamined) year_state(y) = kExamined;

      const int nw = hi - lo + 1;
      const float* x1 = &z1[lo - year_first];
      int k = 0;
      if (columns.univariate)
        columns.univariate(x1, nw, k, positions.data(), shift_1.data(), c);
      else
        mestdup(x1, &z2[lo - year_first], nw, k, positions.data(), shift_1.data(), shift_2.data(), c);
      if (k == 0) continue;

      for (int i = 0; i < k; ++i) years[i] = positions[i] + lo - 1;
      insert_breaks(row, n, k, years.data(), shift_1.data(), shift_2.data(), g, columns.univariate != nullptr);
      for (int i = 0; i < k; ++i) year_state(years[i]) = kBreakYear;
      n += k;
    }
  }
  return n;
}

void detect_every_station(int station_count, IntVector& detected_break_count, const IntVector& homog_start,
                          const IntVector& homog_end, IntTable& annual_list, const ReferenceSections& sections,
                          const SectionSeries& relative_series, RealTable& break_size, IntTable& break_section,
                          int detection_window, float penalty_factor, const AnnualColumns& columns) {
  // Each station writes only its own rows: the stations run on the solver's thread count.
  parallel_rows_with<int>(station_count, solver_thread_count(), [] { return 0; }, [&](int&, int s) {
    detected_break_count(s) = -1;
    if (homog_end(s) == 0) return;
    maindet(s, homog_start, homog_end, detected_break_count(s), annual_list, sections, relative_series, break_size,
            break_section, detection_window, columns.contrast_scale, penalty_factor, columns.column_1, columns.column_2,
            columns.univariate);
  });
}

float section_penalty(float weight, float penalty_ceiling, float penalty_drop, float penalty_exponent) {
  const float x = 10.0f * weight;
  const float ratio = std::log(x - 7.0f) / std::log(x);
  return penalty_ceiling - penalty_drop * std::pow(ratio, penalty_exponent);
}

}  // namespace homog
