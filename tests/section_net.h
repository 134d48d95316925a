// Reference sections and relative series of a test network, and a recording
// segmentation that shows which windows a detection examines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "network.h"

namespace homog::test {

struct SectionNet {
  int stations;
  int years;
  ReferenceSections sections;
  SectionSeries relative_series;

  SectionNet(int station_count, int year_count, int element_count = kElements)
      : stations(station_count),
        years(year_count),
        sections(station_count),
        relative_series(station_count, year_count, element_count) {}

  // Adds the next section of station s; returns its index.
  int add_section(int s, int first, int last, float weight = 2.0f) {
    const int g = ++sections.section_count(s);
    sections.section_first(s, g) = first;
    sections.section_last(s, g) = last;
    sections.section_weight(s, g) = weight;
    relative_series.reserve(s, g);
    return g;
  }
  // Element e of section g of station s over the section's years: value(y).
  void set(int s, int g, int e, const std::function<float(int)>& value) {
    for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y)
      relative_series(s, g, y, e) = value(y);
  }
  // Months 1..12 of section g over its years: value(month index).
  void set_months(int s, int g, const std::function<float(int)>& value) {
    for (int y = sections.section_first(s, g); y <= sections.section_last(s, g); ++y)
      for (int m = 1; m <= 12; ++m) relative_series(s, g, y, m) = value((y - 1) * 12 + m);
  }
};

// A univariate segmentation for window tests: the window's values must be
// their year indices. It logs each window (first and last year) and returns
// as breaks the planned years that lie at least 3 years inside it (segments
// of 3 years or more), with the shift year / 10.
struct RecordedWindow {
  int lo, hi;
  bool operator==(const RecordedWindow&) const = default;
};
inline void PrintTo(const RecordedWindow& w, std::ostream* os) { *os << w.lo << ".." << w.hi; }
struct WindowRecorder {
  std::vector<int> planned;
  std::vector<RecordedWindow> windows;
};
inline WindowRecorder*& window_recorder() {
  static WindowRecorder* recorder = nullptr;
  return recorder;
}
inline void recording_segmentation(const float* values, int n, int& break_count, int* break_end, float* shift,
                                   float /*penalty*/) {
  WindowRecorder& r = *window_recorder();
  const int lo = static_cast<int>(values[0]);
  const int hi = lo + n - 1;
  r.windows.push_back({lo, hi});
  break_count = 0;
  for (int year : r.planned) {
    if (year < lo + 2 || year > hi - 3) continue;
    break_end[break_count] = year - lo + 1;
    shift[break_count] = static_cast<float>(year) / 10.0f;
    ++break_count;
  }
}

// Checks an annual list that the recording segmentation made: slots 0..n+1,
// the section of each break and its size (year / 10)^2.
inline void expect_recorded_list(const IntTable& list, const RealTable& size, const IntTable& section, int s, int n,
                                 const std::vector<int>& expected_list, const std::vector<int>& expected_sections) {
  ASSERT_EQ(n, static_cast<int>(expected_list.size()) - 2);
  std::vector<int> slots, sections;
  for (int e = 0; e <= n + 1; ++e) slots.push_back(list(s, e));
  EXPECT_EQ(slots, expected_list);
  for (int e = 1; e <= n; ++e) {
    sections.push_back(section(s, e));
    const float shift = static_cast<float>(list(s, e)) / 10.0f;
    EXPECT_EQ(size(s, e), shift * shift) << "slot " << e;
  }
  EXPECT_EQ(sections, expected_sections);
}

}  // namespace homog::test
