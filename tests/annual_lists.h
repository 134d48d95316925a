// Annual pre-detection lists of a test network: slot 0 the year before the
// first year, slots 1..n the breaks, slot n + 1 the last year.
#pragma once

#include <vector>

#include "network.h"

namespace homog::test {

struct AnnualBreak {
  int year;
  float size_1 = 1.0f;
  int section = 1;
  float size_2 = 0.0f;
};

struct AnnualLists {
  IntVector count;
  IntTable year;
  RealTable size_1, size_2;
  IntTable section;

  explicit AnnualLists(int station_count) {
    count.reset(dim(station_count));
    year.reset(dim(station_count), dim(0, kAnnualBreakSlots));
    size_1.reset(dim(station_count), dim(kAnnualBreakSlots));
    size_2.reset(dim(station_count), dim(kAnnualBreakSlots));
    section.reset(dim(station_count), dim(kAnnualBreakSlots));
    for (int s = 1; s <= station_count; ++s) count(s) = -1;
  }
  void set(int s, int first, int last, const std::vector<AnnualBreak>& breaks) {
    count(s) = static_cast<int>(breaks.size());
    year(s, 0) = first - 1;
    for (int e = 1; e <= count(s); ++e) {
      year(s, e) = breaks[e - 1].year;
      size_1(s, e) = breaks[e - 1].size_1;
      size_2(s, e) = breaks[e - 1].size_2;
      section(s, e) = breaks[e - 1].section;
    }
    year(s, count(s) + 1) = last;
  }
  // Slots 0..count + 1 of station s.
  std::vector<int> list(int s) const { return slots(year, count(s), s); }
  static std::vector<int> slots(const IntTable& table, int n, int s) {
    std::vector<int> out;
    for (int e = 0; e <= n + 1; ++e) out.push_back(table(s, e));
    return out;
  }
};

}  // namespace homog::test
