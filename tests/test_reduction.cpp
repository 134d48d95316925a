// Annual break reduction: least significant breaks per station, then years in
// which too many active stations break.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "annual_lists.h"
#include "core.h"

namespace homog {
namespace {

using Break = test::AnnualBreak;

// Annual lists of a network with a flat significance table (every value 1),
// so that a break's value is sqrt(a b (N - 2) / N) |size| / sqrt(N) / noise.
struct AnnualNet {
  int stations;
  IntVector homog_start, homog_end;
  test::AnnualLists lists;
  RealTable noise;
  IntVector reduced_count;
  IntTable reduced_year;
  RealVector table{dim(200)};

  explicit AnnualNet(int station_count) : stations(station_count), lists(station_count) {
    homog_start.reset(dim(stations));
    homog_end.reset(dim(stations));
    noise.reset(dim(stations), dim(kMaxSections));
    noise.fill(1.0f);
    reduced_count.reset(dim(stations));
    reduced_year.reset(dim(stations), dim(0, kAnnualBreakSlots));
    reduced_year.fill(77);
    table.fill(1.0f);
    // Not homogenised unless given a period.
    for (int s = 1; s <= stations; ++s) homog_start(s) = 200;
  }
  void station(int s, int first, int last, const std::vector<Break>& breaks = {}) {
    homog_start(s) = first;
    homog_end(s) = last;
    lists.set(s, first, last, breaks);
  }
  void run(float threshold, int network_start, int network_end) {
    noreduy(stations, homog_start, homog_end, network_start, network_end, lists.count, lists.year, lists.size_1,
            lists.section, noise, reduced_count, reduced_year, threshold, table);
  }
  std::vector<int> reduced(int s) const { return test::AnnualLists::slots(reduced_year, reduced_count(s), s); }
};

// Phase 1 alone (no year of the network period lies inside it), threshold 1.65
// unless stated, one station with the period 1..30.
TEST(AnnualReduction, LeastSignificantBreaks) {
  struct Case {
    const char* name;
    std::vector<Break> breaks;
    float threshold;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"no breaks", {}, 1.65f, {0, 30}},
      // Values 2.12 and 2.12.
      {"all values above the threshold", {{10, 1.0f}, {20, 1.0f}}, 1.65f, {0, 10, 20, 30}},
      // Values 1.06 and 1.59: the first goes; the second, now between
      // segments of 20 and 10 years, is worth 1.87 and stays.
      {"values recomputed after a removal", {{10, 0.5f}, {20, 0.75f}}, 1.65f, {0, 20, 30}},
      {"both below the threshold", {{10, 0.5f}, {20, 0.6f}}, 1.65f, {0, 30}},
      // Section 2 has no noise: value 0, removed first whatever its size.
      {"section without noise", {{10, 1.0f}, {20, 100.0f, 2}}, 1.65f, {0, 10, 30}},
      // Equal values 1.06: the earlier goes, the later is then worth 1.25.
      {"equal values", {{10, 0.5f}, {20, 0.5f}}, 1.1f, {0, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnualNet net(2);
    net.station(1, 1, 30, c.breaks);
    net.noise(1, 2) = 0.000009f;
    net.run(c.threshold, 1, 1);
    EXPECT_EQ(net.reduced(1), c.expected);
    EXPECT_EQ(net.reduced_count(2), -1);
    EXPECT_EQ(net.reduced_year(2, 0), 77);  // a station that is not homogenised
  }
}

// Phase 2: stations 1..n active over 1..40, some breaking in year 20 (prev 0,
// next 40: weight trunc(20 * 20 / 40) x size = 10 x size). Phase 1 keeps all.
TEST(AnnualReduction, SharedYears) {
  struct Case {
    const char* name;
    int active;
    std::vector<float> sizes;  // stations 1.. break in year 20 with these sizes
    std::vector<int> kept;     // stations whose break stays
  };
  const Case cases[] = {
      {"one active station", 1, {1.0f}, {}},
      {"two of two", 2, {1.0f, 2.0f}, {}},
      {"two of three", 3, {2.0f, 1.0f}, {1}},
      {"two of four", 4, {1.0f, 2.0f}, {2}},
      {"one of four", 4, {1.0f}, {1}},
      {"three of five", 5, {3.0f, 1.0f, 2.0f}, {1, 3}},
      {"equal weights", 4, {2.0f, 2.0f}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnualNet net(c.active + 1);
    for (int s = 1; s <= c.active; ++s) {
      std::vector<Break> breaks;
      if (s <= static_cast<int>(c.sizes.size())) breaks.push_back({20, c.sizes[s - 1]});
      net.station(s, 1, 40, breaks);
    }
    net.run(-1.0f, 1, 40);
    std::vector<int> kept;
    for (int s = 1; s <= c.active; ++s) {
      if (net.reduced_count(s) == 1) {
        EXPECT_EQ(net.reduced(s), (std::vector<int>{0, 20, 40}));
        kept.push_back(s);
      } else {
        EXPECT_EQ(net.reduced(s), (std::vector<int>{0, 40}));
      }
    }
    EXPECT_EQ(kept, c.kept);
  }
}

// The weight takes the integer part of (g - prev)(next - g) / (next - prev):
// 143 / 24 -> 5 (x 1.0) against 121 / 22 -> 5 (x 1.05); unrounded the
// second would be the smaller.
TEST(AnnualReduction, WeightIsTruncated) {
  AnnualNet net(3);
  net.station(1, 8, 31, {{20, 1.0f}});
  net.station(2, 10, 31, {{20, 1.05f}});
  net.station(3, 1, 40);
  net.run(-1.0f, 1, 40);
  EXPECT_EQ(net.reduced(1), (std::vector<int>{7, 31}));
  EXPECT_EQ(net.reduced(2), (std::vector<int>{9, 20, 31}));
}

// Which years and which stations take part: the network period's ends are
// not examined, and a station counts as active only strictly inside its period.
TEST(AnnualReduction, ExaminedYearsAndActiveStations) {
  {
    // One active station: every break in an examined year goes.
    AnnualNet net(1);
    net.station(1, 1, 40, {{10, 1.0f}, {13, 1.0f}, {27, 1.0f}, {30, 1.0f}});
    net.run(-1.0f, 10, 30);
    EXPECT_EQ(net.reduced(1), (std::vector<int>{0, 10, 30, 40}));
  }
  {
    // In year 20 station 1 (period starting in 20) and station 4 (ending in
    // 20) are not active: two active stations, so station 2's break goes.
    // With four active it would stay.
    AnnualNet net(4);
    net.station(1, 20, 40, {{20, 1.0f}});
    net.station(2, 1, 40, {{20, 1.0f}});
    net.station(3, 1, 40);
    net.station(4, 1, 20);
    net.run(-1.0f, 1, 40);
    EXPECT_EQ(net.reduced(1), (std::vector<int>{19, 20, 40}));
    EXPECT_EQ(net.reduced(2), (std::vector<int>{0, 40}));
  }
}

// A value equal to the threshold still goes.
TEST(AnnualReduction, ThresholdIsInclusive) {
  AnnualNet net(1);
  const float value = tproba(15.0f, 15.0f, 1.0f, 1.0f, net.table);
  net.station(1, 1, 30, {{15, 1.0f}});
  net.run(value, 1, 1);
  EXPECT_EQ(net.reduced(1), (std::vector<int>{0, 30}));
  net.run(std::nextafter(value, 0.0f), 1, 1);
  EXPECT_EQ(net.reduced(1), (std::vector<int>{0, 15, 30}));
}

template <class T, int R>
bool same(const Array<T, R>& a, const Array<T, R>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Both phases remove breaks, and the second call (the other column) starts
// from the same pre-detected lists.
TEST(AnnualReduction, InputListsUnchanged) {
  AnnualNet net(3);
  net.station(1, 1, 40, {{8, 0.1f}, {20, 3.0f}, {30, 2.0f}});
  net.station(2, 1, 40, {{20, 1.0f}, {30, 3.0f}});
  net.station(3, 1, 40);
  const IntVector count = net.lists.count.clone();
  const IntTable years = net.lists.year.clone();
  const RealTable sizes = net.lists.size_1.clone();
  const IntTable sections = net.lists.section.clone();

  net.run(1.65f, 1, 40);
  // Phase 1 removes station 1's break 8 (value 0.21). Year 20, two of three
  // active stations: weights 6 x 3.0 and 6 x 1.0, station 2's goes; year 30:
  // 5 x 2.0 against 7 x 3.0, station 1's goes.
  EXPECT_EQ(net.reduced(1), (std::vector<int>{0, 20, 40}));
  EXPECT_EQ(net.reduced(2), (std::vector<int>{0, 30, 40}));
  EXPECT_TRUE(same(net.lists.count, count));
  EXPECT_TRUE(same(net.lists.year, years));
  EXPECT_TRUE(same(net.lists.size_1, sizes));
  EXPECT_TRUE(same(net.lists.section, sections));

  net.run(-1.0f, 1, 1);
  EXPECT_EQ(net.reduced(1), (std::vector<int>{0, 8, 20, 30, 40}));
  EXPECT_EQ(net.reduced(2), (std::vector<int>{0, 20, 30, 40}));
}

}  // namespace
}  // namespace homog
