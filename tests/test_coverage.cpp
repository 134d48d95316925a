// The network's well-covered stretch, clipped station periods and the
// filtering of annual break lists near the clipped ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "run.h"
#include "annual_lists.h"
#include "support.h"

namespace homog {
namespace {

// A network given by each station's covered years and annual breaks.
struct CoverageNet {
  int stations;
  int years;
  IntVector covered_start, covered_end, homog_start, homog_end;
  test::AnnualLists lists;
  int network_start = -7, network_end = -7, middle_gap_flag = -7;

  CoverageNet(int station_count, int year_count)
      : stations(station_count), years(year_count), lists(station_count) {
    covered_start.reset(dim(stations));
    covered_end.reset(dim(stations));
    homog_start.reset(dim(stations));
    homog_end.reset(dim(stations));
    // Without reference sections, as the pre-homogenisation leaves a station.
    for (int s = 1; s <= stations; ++s) covered_start(s) = years;
  }
  // Station s covers first..last with the given breaks, as the pre-detection
  // leaves it; each break's sizes and section are made from its year.
  void cover(int s, int first, int last, const std::vector<int>& breaks = {}) {
    covered_start(s) = first;
    covered_end(s) = last;
    std::vector<test::AnnualBreak> list;
    for (int b : breaks) list.push_back({b, static_cast<float>(b) + 0.5f, b % 7 + 1, static_cast<float>(b) + 0.25f});
    lists.set(s, first, last, list);
  }
  int run(bool with_size_2 = true, bool bounds_from_coverage = false) {
    return test::run_until_end([&] {
      ieaiez(stations, years, lists.count, lists.year, lists.size_1, with_size_2 ? &lists.size_2 : nullptr,
             lists.section, covered_start, covered_end, homog_start, homog_end, network_start, network_end,
             middle_gap_flag, 9, bounds_from_coverage);
    });
  }
  std::vector<int> list(int s) const { return lists.list(s); }
  int count(int s) const { return lists.count(s); }
};

using Coverage = std::vector<std::pair<int, int>>;  // per station: first, last

Coverage repeat(int n, int first, int last) { return Coverage(n, {first, last}); }
Coverage operator+(Coverage a, const Coverage& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Years 1..30 with 3 covering stations (one of them ending in year 38), years
// 31..80 with at least 6.
const Coverage kStaggered = repeat(2, 1, 80) + repeat(1, 1, 38) + repeat(4, 31, 80);

struct PeriodCase {
  const char* name;
  int years;
  Coverage coverage;
  bool ends_run;
  int network_start, network_end, middle_gap_flag;
};

const std::string kNoCoherence =
    "\n"
    "  There is no enough spatial-temporal coherence,\n"
    "  therefore homogenisation has not been done.\n";

TEST(Coverage, NetworkPeriod) {
  const PeriodCase cases[] = {
      {"all stations cover the span", 50, repeat(5, 1, 50), false, 1, 50, 0},
      {"three stations in the early years", 80, kStaggered, false, 31, 80, 0},
      {"older stretch of ten well-covered years", 80, kStaggered + repeat(2, 3, 12), false, 31, 80, 1},
      {"older stretch reaching the first year", 80, repeat(4, 1, 20) + repeat(2, 1, 80) + repeat(3, 30, 75), false,
       30, 75, 1},
      {"older stretch of exactly ten years reaching the first year", 80,
       repeat(4, 1, 10) + repeat(2, 1, 80) + repeat(3, 30, 75), false, 30, 75, 1},
      // Five stations start in the first year: the whole span, although years
      // 13..30 have three stations only.
      {"both ends well covered", 80, kStaggered + repeat(2, 1, 12), false, 1, 80, 0},
      {"older stretch of nine years", 80, kStaggered + repeat(2, 3, 11), false, 31, 80, 0},
      {"only the early years well covered", 80, repeat(4, 1, 40) + repeat(2, 1, 80), false, 1, 40, 0},
      {"recent stretch of exactly ten years", 60, repeat(3, 1, 60) + repeat(1, 51, 60), false, 51, 60, 0},
      {"recent stretch of nine years", 60, repeat(3, 1, 60) + repeat(1, 52, 60), true, 0, 0, 0},
      {"never four stations", 50, repeat(3, 1, 50), true, 0, 0, 0},
      {"span of nine years", 40, repeat(5, 1, 9), true, 0, 0, 0},
      {"span of ten years", 40, repeat(5, 1, 10), false, 1, 10, 0},
      // Both ends well covered but years 26..35 without any station: the
      // period does not run across them.
      {"middle years without a station", 60, repeat(4, 1, 25) + repeat(4, 36, 60), false, 36, 60, 1},
      // Years 26..35 with two stations: the whole span, as for any network
      // whose ends are well covered.
      {"middle years with two stations", 60, repeat(4, 1, 25) + repeat(4, 36, 60) + repeat(2, 24, 37), false, 1,
       60, 0},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    CoverageNet net(static_cast<int>(c.coverage.size()) + 1, c.years);
    for (int s = 1; s <= static_cast<int>(c.coverage.size()); ++s) net.cover(s, c.coverage[s - 1].first,
                                                                              c.coverage[s - 1].second);
    const int status = net.run();
    if (c.ends_run) {
      EXPECT_EQ(status, kStatusFailed);
      EXPECT_EQ(test::read_file(std::string(kControlMessageFile)), kNoCoherence);
      continue;
    }
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(test::file_exists(std::string(kControlMessageFile)));
    EXPECT_EQ(net.network_start, c.network_start);
    EXPECT_EQ(net.network_end, c.network_end);
    EXPECT_EQ(net.middle_gap_flag, c.middle_gap_flag);
    // The last station has no coverage: it takes no part and stays excluded.
    EXPECT_EQ(net.homog_start(net.stations), c.years);
    EXPECT_EQ(net.homog_end(net.stations), 0);
    EXPECT_EQ(net.count(net.stations), -1);
  }
}

TEST(Coverage, MessageIsAppended) {
  test::ScratchDir dir;
  test::write_file(std::string(kControlMessageFile), " earlier run\n");
  CoverageNet net(3, 50);
  for (int s = 1; s <= 3; ++s) net.cover(s, 1, 50);
  EXPECT_EQ(net.run(), kStatusFailed);
  EXPECT_EQ(test::read_file(std::string(kControlMessageFile)), " earlier run\n" + kNoCoherence);
  EXPECT_FALSE(test::file_exists(std::string(kErrorMessageFile)));
}

TEST(Coverage, ClippingAndFilteredLists) {
  CoverageNet net(7, 80);
  net.cover(1, 1, 80, {20, 32, 33, 50, 77, 78});  // clipped to 31..80
  net.cover(2, 1, 38, {10, 35});                  // clipped to 31..38: excluded
  net.cover(3, 1, 40);                            // clipped to 31..40, ten years
  net.cover(4, 31, 80, {32, 78});                 // not clipped: list untouched
  for (int s = 5; s <= 7; ++s) net.cover(s, 31, 80);
  ASSERT_EQ(net.run(), -1);
  ASSERT_EQ(net.network_start, 31);
  ASSERT_EQ(net.network_end, 80);

  EXPECT_EQ(net.homog_start(1), 31);
  EXPECT_EQ(net.homog_end(1), 80);
  // 33 = 31 + 2 and 77 = 80 - 3 stay; 20, 32 and 78 go.
  EXPECT_EQ(net.list(1), (std::vector<int>{30, 33, 50, 77, 80}));
  const int kept[] = {33, 50, 77};
  for (int e = 1; e <= 3; ++e) {
    EXPECT_EQ(net.lists.size_1(1, e), static_cast<float>(kept[e - 1]) + 0.5f);
    EXPECT_EQ(net.lists.size_2(1, e), static_cast<float>(kept[e - 1]) + 0.25f);
    EXPECT_EQ(net.lists.section(1, e), kept[e - 1] % 7 + 1);
  }

  EXPECT_EQ(net.homog_start(2), 80);
  EXPECT_EQ(net.homog_end(2), 0);
  EXPECT_EQ(net.count(2), -1);

  EXPECT_EQ(net.homog_start(3), 31);
  EXPECT_EQ(net.homog_end(3), 40);
  EXPECT_EQ(net.list(3), (std::vector<int>{30, 40}));

  EXPECT_EQ(net.homog_start(4), 31);
  EXPECT_EQ(net.homog_end(4), 80);
  EXPECT_EQ(net.list(4), (std::vector<int>{30, 32, 78, 80}));
}

// The form of a filtered list whose end entries stay at the coverage, with one
// size table.
TEST(Coverage, BoundsFromCoverage) {
  for (bool from_coverage : {false, true}) {
    SCOPED_TRACE(from_coverage);
    CoverageNet net(5, 60);
    net.cover(1, 5, 60, {6, 11, 12, 30, 57, 58});
    for (int s = 2; s <= 5; ++s) net.cover(s, 10, 60);
    for (int e = 1; e <= 6; ++e) net.lists.size_2(1, e) = -1.0f;
    ASSERT_EQ(net.run(/*with_size_2=*/false, from_coverage), -1);
    EXPECT_EQ(net.network_start, 10);
    EXPECT_EQ(net.homog_start(1), 10);
    const int first = from_coverage ? 4 : 9;
    EXPECT_EQ(net.list(1), (std::vector<int>{first, 12, 30, 57, 60}));
    EXPECT_EQ(net.lists.size_1(1, 2), 30.5f);
    EXPECT_EQ(net.lists.section(1, 3), 57 % 7 + 1);
    EXPECT_EQ(net.lists.size_2(1, 1), -1.0f);
  }
}

}  // namespace
}  // namespace homog
