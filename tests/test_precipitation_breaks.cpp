// Precipitation breaks: the detection driver, the season split, the flat break
// list and the two season operations that delete from it (the network
// reduction and the removal of rejected breaks), with their limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core.h"
#include "dailyprec.h"
#include "noise.h"
#include "run.h"
#include "section_net.h"
#include "support.h"

namespace homog {
namespace {

int month_index(int y, int m) { return (y - 1) * 12 + m; }

// The snowy season November to March: season 2.
Seasons snowy_winter() { return derive_seasons(11, 3); }

// The flat id list of a season, entries 1..flat_total.
std::vector<int> ids_of(const FlatBreakIds& ids) {
  std::vector<int> out;
  for (int k = 1; k <= ids.flat_total; ++k) out.push_back(ids.flat_id(k));
  return out;
}

// ------------------------------------------------------------ season split

TEST(SeasonSplit, EachEntryFollowsTheLastMonthOfItsSeason) {
  const Seasons winter = snowy_winter();
  struct Case {
    const char* name;
    int p, list_1, list_2;
  };
  const Case cases[] = {
      {"end of June: list 1 keeps it, list 2 gets March", month_index(20, 6), month_index(20, 6),
       month_index(20, 3)},
      {"end of January: list 2 keeps it, list 1 gets October", month_index(20, 1), month_index(19, 10),
       month_index(20, 1)},
      {"end of October: the last month of season 1", month_index(20, 10), month_index(20, 10),
       month_index(20, 3)},
      {"end of April: season 2 ended in March", month_index(20, 4), month_index(20, 4), month_index(20, 3)},
      {"closing December: list 1 gets October", month_index(40, 12), month_index(40, 10), month_index(40, 12)},
      {"start entry 0 stays 0 in both", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntVector count(dim(2));
    count(1) = 0;  // the case is slot 0 of station 1
    count(2) = -1;
    IntTable month_list(dim(2), dim(0, kBreakSlots)), list_1(dim(2), dim(0, kBreakSlots)),
        list_2(dim(2), dim(0, kBreakSlots));
    month_list(1, 0) = c.p;
    month_list(1, 1) = month_index(40, 12);
    month_list(2, 0) = 5;
    list_1.fill(-7);
    list_2.fill(-7);
    separp(2, count, month_list, list_1, list_2, winter.season_of_month);
    EXPECT_EQ(list_1(1, 0), c.list_1);
    EXPECT_EQ(list_2(1, 0), c.list_2);
    EXPECT_EQ(list_1(1, 2), -7);  // nothing beyond the closing slot
    EXPECT_EQ(list_1(2, 0), -7);  // a station that is not homogenised is left alone
    EXPECT_EQ(list_2(2, 0), -7);
  }
}

// A snowy season over the summer months wraps the other way: season 1 is the
// rest of the year.
TEST(SeasonSplit, SeasonOneAroundTheTurnOfTheYear) {
  const Seasons summer = derive_seasons(5, 9);  // May..September is season 2
  IntVector count(dim(1));
  count(1) = 1;
  IntTable month_list(dim(1), dim(0, kBreakSlots)), list_1(dim(1), dim(0, kBreakSlots)),
      list_2(dim(1), dim(0, kBreakSlots));
  month_list(1, 0) = month_index(9, 12);
  month_list(1, 1) = month_index(15, 2);
  month_list(1, 2) = month_index(30, 12);
  separp(1, count, month_list, list_1, list_2, summer.season_of_month);
  EXPECT_EQ(list_1(1, 0), month_index(9, 12));
  EXPECT_EQ(list_2(1, 0), month_index(9, 9));
  EXPECT_EQ(list_1(1, 1), month_index(15, 2));
  EXPECT_EQ(list_2(1, 1), month_index(14, 9));  // back over January into the year before
  EXPECT_EQ(list_2(1, 2), month_index(30, 9));
}

// ----------------------------------------------------------- flat list

// Month lists of `counts` breaks per station (-1 not homogenised), at months
// 10, 20, .. of a 200-year period.
struct MonthLists {
  IntVector count;
  IntTable list;
  explicit MonthLists(const std::vector<int>& counts)
      : count(dim(static_cast<int>(counts.size()))), list(dim(static_cast<int>(counts.size())), dim(0, kBreakSlots)) {
    for (int s = 1; s <= count.extent(0); ++s) {
      const int n = count(s) = counts[s - 1];
      if (n < 0) continue;
      list(s, 0) = 0;
      for (int j = 1; j <= n; ++j) list(s, j) = 10 * j + s % 3;
      list(s, n + 1) = 2400;
    }
  }
};

TEST(FlatBreakList, OneSeasonCopiesTheMonthListAndListsNothing) {
  const MonthLists lists({2, -1, 0});
  const Seasons one = derive_seasons(13, 14);
  WorkingBreaks season_1(3), season_2(3);
  season_1.break_position.fill(-7);
  season_2.break_position.fill(-7);
  FlatBreakList flat;
  flat.flat_break_total = 99;
  list_season_breaks(3, lists.count, lists.list, one, season_1, season_2, flat);
  EXPECT_EQ(flat.flat_break_total, 0);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(season_1.break_position(1, i), lists.list(1, i)) << i;
  EXPECT_EQ(season_1.break_position(1, 4), -7);
  EXPECT_EQ(season_1.break_position(2, 0), -7);
  EXPECT_EQ(season_1.break_position(3, 0), 0);
  EXPECT_EQ(season_1.break_position(3, 1), 2400);
  EXPECT_EQ(season_2.break_position(1, 1), -7);
}

TEST(FlatBreakList, TwoSeasonsListEveryBreakOnceInStationAndSlotOrder) {
  const MonthLists lists({2, -1, 0, 3});
  WorkingBreaks season_1(4), season_2(4);
  FlatBreakList flat;
  list_season_breaks(4, lists.count, lists.list, snowy_winter(), season_1, season_2, flat);
  ASSERT_EQ(flat.flat_break_total, 5);
  const int stations[] = {1, 1, 4, 4, 4};
  const int slots[] = {1, 2, 1, 2, 3};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(flat.flat_break_station(k), stations[k - 1]) << k;
    EXPECT_EQ(flat.flat_break_position(k), lists.list(stations[k - 1], slots[k - 1])) << k;
    EXPECT_EQ(flat.season_1.flat_id(k), k);
    EXPECT_EQ(flat.season_2.flat_id(k), k);
  }
  // The season lists are the split of the month lists.
  IntTable list_1(dim(4), dim(0, kBreakSlots)), list_2(dim(4), dim(0, kBreakSlots));
  separp(4, lists.count, lists.list, list_1, list_2, snowy_winter().season_of_month);
  for (int s : {1, 3, 4})
    for (int i = 0; i <= lists.count(s) + 1; ++i) {
      EXPECT_EQ(season_1.break_position(s, i), list_1(s, i));
      EXPECT_EQ(season_2.break_position(s, i), list_2(s, i));
    }
}

// 4000 flat entries fill the list; a 4001st stops the run before it is
// written.
TEST(FlatBreakList, CapacityOf4000Breaks) {
  for (const int last_count : {40, 41}) {
    SCOPED_TRACE(last_count);
    test::ScratchDir dir;
    std::vector<int> counts(kMaxStations, 40);
    counts.back() = last_count;
    const MonthLists lists(counts);
    WorkingBreaks season_1(kMaxStations), season_2(kMaxStations);
    FlatBreakList flat;
    const int status = test::run_until_end([&] {
      list_season_breaks(kMaxStations, lists.count, lists.list, snowy_winter(), season_1, season_2, flat);
    });
    EXPECT_EQ(flat.flat_break_total, 4000);
    EXPECT_EQ(flat.flat_break_station(4000), kMaxStations);
    EXPECT_EQ(flat.flat_break_position(4000), lists.list(kMaxStations, 40));
    if (last_count == 40) {
      EXPECT_EQ(status, -1);
      continue;
    }
    EXPECT_EQ(status, kStatusFailed);
    EXPECT_EQ(test::read_file(std::string(kErrorMessageFile)), "  The total number of breaks is too high (?)\n");
  }
}

// ------------------------------------------------------------- detection

// Monthly relative values of station s over one section of years 1..40: a
// step after month index `after` in the months of `season` (0: every month),
// noise; element 13 the sum of the season-1 months, 14 that of season 2.
void fill_station(test::SectionNet& net, int s, int after, int season, float step, unsigned seed,
                  const Seasons& seasons) {
  test::Noise noise(seed);
  const int g = net.add_section(s, 1, 40);
  net.set_months(s, g, [&](int p) {
    const int m = (p - 1) % 12 + 1;
    const bool stepped = after != 0 && p > after && (season == 0 || seasons.season_of_month(m) == season);
    return (stepped ? step : 0.0f) + noise(0.1f);
  });
  for (int y = 1; y <= 40; ++y) {
    float sums[3] = {0.0f, 0.0f, 0.0f};
    for (int m = 1; m <= 12; ++m) sums[seasons.season_of_month(m)] += net.relative_series(s, g, y, m);
    net.relative_series(s, g, y, 13) = sums[1];
    net.relative_series(s, g, y, 14) = sums[2];
  }
}

struct DetectionNet {
  test::SectionNet net{4, 40};
  IntVector homog_start{dim(4)}, homog_end{dim(4)};
  // Station 1 steps in season 1 only, station 2 in season 2 only, station 3
  // has no step, station 4 is not homogenised.
  DetectionNet() {
    const Seasons winter = snowy_winter();
    fill_station(net, 1, month_index(20, 7), 1, 1.0f, 11, winter);
    fill_station(net, 2, month_index(25, 12), 2, 1.0f, 12, winter);
    fill_station(net, 3, 0, 0, 0.0f, 13, winter);
    fill_station(net, 4, month_index(20, 7), 0, 1.0f, 14, winter);
    for (int s = 1; s <= 3; ++s) homog_start(s) = 1, homog_end(s) = 40;
    homog_start(4) = 40, homog_end(4) = 0;
  }
};

// One season: the one-series detection of the temperature programs, to the bit.
TEST(PrecipitationDetection, OneSeasonIsTheOneSeriesDetection) {
  const Seasons one = derive_seasons(13, 14);
  DetectionNet d;
  IntVector count(dim(4)), expected_count(dim(4));
  WorkingBreaks season_1(4), season_2(4), expected(4);
  RealTable size(dim(4), dim(kBreakSlots));
  IntTable section(dim(4), dim(kBreakSlots));
  FlatBreakList flat;
  homogfop(4, count, d.homog_start, d.homog_end, season_1, season_2, flat, d.net.sections, d.net.relative_series,
           size, section, one, 24, 9, 0.0f, 1.4f);
  homogfu(4, expected_count, d.homog_start, d.homog_end, expected.break_position, d.net.sections,
          d.net.relative_series, expected.break_size, expected.break_section, 24, 9, 1.4f);
  EXPECT_EQ(flat.flat_break_total, 0);
  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(count(2), 0);  // the snowy-season sums are not read
  EXPECT_EQ(count(4), -1);
  for (int s = 1; s <= 4; ++s) {
    ASSERT_EQ(count(s), expected_count(s)) << s;
    if (count(s) < 0) continue;
    EXPECT_EQ(season_1.break_position(s, 0), 0);
    EXPECT_EQ(season_1.break_position(s, count(s) + 1), 480);
    for (int j = 1; j <= count(s); ++j) {
      EXPECT_EQ(season_1.break_position(s, j), expected.break_position(s, j));
      EXPECT_EQ(size(s, j), expected.break_size(s, j));
      EXPECT_EQ(section(s, j), expected.break_section(s, j));
    }
  }
}

// Two seasons: both seasonal sums, the second scaled by contrast_scale, so a
// step in the snowy season alone is found too; each break is entered in both
// season lists and once in the flat list.
TEST(PrecipitationDetection, TwoSeasonsDetectOnBothSeasonalSums) {
  const Seasons winter = snowy_winter();
  const float contrast_scale = 7.0f / 5.0f;
  DetectionNet d;
  IntVector count(dim(4));
  WorkingBreaks season_1(4), season_2(4);
  RealTable size(dim(4), dim(kBreakSlots));
  IntTable section(dim(4), dim(kBreakSlots));
  FlatBreakList flat;
  homogfop(4, count, d.homog_start, d.homog_end, season_1, season_2, flat, d.net.sections, d.net.relative_series,
           size, section, winter, 24, 9, contrast_scale, 1.0f);

  IntTable annual(dim(4), dim(0, kAnnualBreakSlots));
  IntVector expected_count(dim(4));
  RealTable expected_size(dim(4), dim(kBreakSlots));
  IntTable expected_section(dim(4), dim(kBreakSlots));
  for (int s = 1; s <= 3; ++s)
    maindet(s, d.homog_start, d.homog_end, expected_count(s), annual, d.net.sections, d.net.relative_series,
            expected_size, expected_section, 9, contrast_scale, 1.0f);
  expected_count(4) = -1;
  IntTable months(dim(4), dim(0, kBreakSlots));
  hopontu(4, expected_count, annual, months, d.net.sections, d.net.relative_series, 24);

  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(count(2), 1);
  EXPECT_EQ(count(3), 0);
  EXPECT_EQ(count(4), -1);
  int k = 0;
  for (int s = 1; s <= 4; ++s) {
    ASSERT_EQ(count(s), expected_count(s)) << s;
    for (int j = 1; j <= count(s); ++j) {
      EXPECT_EQ(size(s, j), expected_size(s, j));
      EXPECT_EQ(section(s, j), expected_section(s, j));
      ++k;
      EXPECT_EQ(flat.flat_break_station(k), s);
      EXPECT_EQ(flat.flat_break_position(k), months(s, j));
    }
  }
  EXPECT_EQ(flat.flat_break_total, k);
  // Station 1's break after July of year 20 stays in list 1 and becomes the
  // end of March in list 2; the closing entries are October and December.
  EXPECT_NEAR(flat.flat_break_position(1), month_index(20, 7), 3);
  const int p = flat.flat_break_position(1);
  EXPECT_EQ(season_1.break_position(1, 1), p);
  EXPECT_EQ(season_2.break_position(1, 1), month_index((p - 1) / 12 + 1, 3));
  EXPECT_EQ(season_1.break_position(1, 2), month_index(40, 10));
  EXPECT_EQ(season_2.break_position(1, 2), month_index(40, 12));
  EXPECT_EQ(season_1.break_position(3, 0), 0);
  EXPECT_EQ(season_2.break_position(3, 0), 0);
}

// ------------------------------------------------ reduction and removal

// The season lists of a test network: every station homogenised over years
// 1..60 unless stated; break j of a station carries the number of its flat
// entry as its section, so the survivors can be traced.
struct SeasonNet {
  int stations;
  IntVector homog_start, homog_end, count;
  IntTable position;  // the season list as the split leaves it
  RealTable size;
  IntTable section;
  FlatBreakList flat;
  WorkingBreaks season;

  explicit SeasonNet(int station_count)
      : stations(station_count),
        homog_start(dim(station_count)),
        homog_end(dim(station_count)),
        count(dim(station_count)),
        position(dim(station_count), dim(0, kBreakSlots)),
        size(dim(station_count), dim(kBreakSlots)),
        section(dim(station_count), dim(kBreakSlots)),
        season(station_count) {
    for (int s = 1; s <= stations; ++s) station(s, 1, 60, {});
  }
  // Breaks as (position, size); the flat entries are numbered in order.
  void station(int s, int first, int last, const std::vector<std::pair<int, float>>& breaks) {
    homog_start(s) = first;
    homog_end(s) = last;
    count(s) = static_cast<int>(breaks.size());
    position(s, 0) = first * 12 - 12;
    for (int j = 1; j <= count(s); ++j) {
      position(s, j) = breaks[j - 1].first;
      size(s, j) = breaks[j - 1].second;
    }
    position(s, count(s) + 1) = last * 12;
  }
  void excluded(int s) {
    homog_start(s) = 200;
    homog_end(s) = 0;
    count(s) = -1;
  }
  // Numbers the flat entries in station and slot order and fills the season
  // list's positions, as the detection leaves them with two seasons.
  void list() {
    flat.flat_break_total = 0;
    for (int s = 1; s <= stations; ++s) {
      for (int j = 1; j <= count(s); ++j) {
        const int k = ++flat.flat_break_total;
        flat.season_1.flat_id(k) = flat.season_2.flat_id(k) = k;
        section(s, j) = k;
      }
      for (int i = 0; i <= count(s) + 1 && count(s) >= 0; ++i) season.break_position(s, i) = position(s, i);
    }
  }
  int reduce(int network_start, int network_end, FlatBreakIds& ids) {
    return test::run_until_end([&] {
      noredup(stations, homog_start, homog_end, network_start, network_end, count, season, size, section,
              flat.flat_break_total, ids, 2);
    });
  }
  // The flat entries of the season's breaks, station and slot order.
  std::vector<int> survivors() const {
    std::vector<int> out;
    for (int s = 1; s <= stations; ++s)
      for (int j = 1; j <= season.break_count(s); ++j) out.push_back(season.break_section(s, j));
    return out;
  }
};

// Station 1 breaks at flat entries 1, 2, 3, station 2 at 4 and 5; station 3
// has none. Near month 300 both stations break: the weaker break (entry 2)
// goes; a month later entries 3 and 4 are near and entry 4 goes.
SeasonNet example_135() {
  SeasonNet net(3);
  net.station(1, 1, 60, {{100, 1.0f}, {300, 0.1f}, {303, 5.0f}});
  net.station(2, 1, 60, {{302, 1.0f}, {500, 1.0f}});
  net.list();
  return net;
}

TEST(SeasonReduction, RemovalsDeleteTheirFlatEntries) {
  SeasonNet net = example_135();
  ASSERT_EQ(net.reduce(1, 60, net.flat.season_1), -1);
  EXPECT_EQ(ids_of(net.flat.season_1), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(net.survivors(), (std::vector<int>{1, 3, 5}));
  // The detection's sizes are left as they were, for the other season.
  EXPECT_EQ(net.size(1, 2), 0.1f);
  EXPECT_EQ(net.size(2, 1), 1.0f);
  EXPECT_EQ(net.count(1), 3);
  EXPECT_EQ(net.season.break_size(1, 2), 5.0f);  // the season's copy moved down
  // Slot 0 of a period that starts in year 1 becomes year 0, December.
  EXPECT_EQ(net.season.break_year(1, 0), 0);
  EXPECT_EQ(net.season.break_month(1, 0), 12);
  EXPECT_EQ(net.season.break_year(1, 3), 60);
  EXPECT_EQ(net.season.break_month(1, 3), 12);
}

TEST(SeasonReduction, TheSecondSeasonSeesTheDetectedSizes) {
  SeasonNet net = example_135();
  ASSERT_EQ(net.reduce(1, 60, net.flat.season_1), -1);
  const std::vector<int> first = net.survivors();
  net.list();  // the second season's list, here at the same months
  ASSERT_EQ(net.reduce(1, 60, net.flat.season_2), -1);
  EXPECT_EQ(net.survivors(), first);
  EXPECT_EQ(ids_of(net.flat.season_2), first);
}

// A station that is not active at the month still counts in the position of
// a later station's entry.
TEST(SeasonReduction, InactiveStationsCountInThePosition) {
  SeasonNet net(4);
  net.station(1, 1, 20, {{50, 1.0f}, {100, 1.0f}});
  net.station(2, 1, 60, {{400, 0.5f}});
  net.station(3, 1, 60, {{401, 1.0f}});
  net.list();
  ASSERT_EQ(net.reduce(1, 60, net.flat.season_1), -1);
  EXPECT_EQ(ids_of(net.flat.season_1), (std::vector<int>{1, 2, 4}));
}

// With one season the flat list is empty: the total falls below 0 and no id
// entry moves.
TEST(SeasonReduction, OneSeasonTotalGoesBelowZero) {
  SeasonNet net = example_135();
  net.flat.flat_break_total = 0;
  for (int k = 1; k <= 6; ++k) net.flat.season_1.flat_id(k) = 10 * k;
  ASSERT_EQ(net.reduce(1, 60, net.flat.season_1), -1);
  EXPECT_EQ(net.flat.season_1.flat_total, -2);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(net.flat.season_1.flat_id(k), 10 * k);
}

// Entries are the breaks plus one closing entry per station; the start entries
// do not count. 3999 pass, the 4000th stops the run.
TEST(SeasonReduction, ListEntryLimit) {
  for (const int entries : {3999, 4000}) {
    SCOPED_TRACE(entries);
    test::ScratchDir dir;
    SeasonNet net(kMaxStations);
    int left = entries;
    for (int s = 1; s <= kMaxStations; ++s) {
      const int n = std::min(left, 40) - 1;
      std::vector<std::pair<int, float>> breaks;
      for (int j = 1; j <= n; ++j) breaks.push_back({10 * j, 1.0f});
      net.station(s, 1, 200, breaks);
      left -= n + 1;
    }
    ASSERT_EQ(left, 0);
    net.list();
    const int status = net.reduce(1, 1, net.flat.season_1);  // no month is scanned
    if (entries == 3999) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(net.season.break_year(kMaxStations, net.count(kMaxStations) + 1), 200);
      continue;
    }
    EXPECT_EQ(status, kStatusFailed);
    EXPECT_EQ(test::read_file(std::string(kErrorMessageFile)), "  The total number of breaks is too high (?)\n");
  }
}

// The removal of rejected breaks on the same example: keep flags 1 0 1 and
// 0 1 remove entries 2 and 4.
TEST(SeasonRemoval, RemovalsDeleteTheirFlatEntries) {
  SeasonNet net = example_135();
  ASSERT_EQ(net.reduce(1, 1, net.flat.season_1), -1);  // converts the lists, removes nothing
  IntTable keep(dim(3), dim(kBreakSlots));
  RealTable score(dim(3), dim(kBreakSlots));
  const int flags_1[] = {1, 0, 1, 1}, flags_2[] = {0, 1, 1};
  for (int j = 1; j <= 4; ++j) keep(1, j) = flags_1[j - 1];
  for (int j = 1; j <= 3; ++j) keep(2, j) = flags_2[j - 1];
  keep(3, 1) = 1;
  kiveszp(3, net.season, net.flat.season_1, keep, score);
  EXPECT_EQ(ids_of(net.flat.season_1), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(net.survivors(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(net.season.break_count(1), 2);
  EXPECT_EQ(net.season.break_count(2), 1);
}

// The invariant the merge of the two seasons relies on: after any sequence of
// reductions and removals, entry k of a season's id list is the flat entry of
// the k-th break of the season's lists. Random networks with clusters of
// breaks at common months (so that the reduction removes), both seasons, a
// few rounds of random rejections.
TEST(SeasonReduction, IdListsFollowTheSeasonListsThroughAnyRemovals) {
  int reduced = 0, removed = 0;
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto uniform = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    const int stations = uniform(3, 25);
    std::vector<int> common(uniform(1, 6));
    for (int& c : common) c = uniform(30, 1150);
    SeasonNet net(stations);
    std::vector<std::vector<int>> positions(stations + 1);
    for (int s = 1; s <= stations; ++s) {
      if (uniform(0, 9) == 0) {
        net.excluded(s);
        continue;
      }
      const int first = uniform(1, 30), last = uniform(first + 40, 100);
      std::vector<int> p;
      for (int b = uniform(0, 8); b > 0; --b) {
        const int at = uniform(0, 2) == 0 ? uniform(first * 12 + 3, last * 12 - 3)
                                          : common[uniform(0, static_cast<int>(common.size()) - 1)] +
                                                uniform(-2, 2);
        if (at > first * 12 - 12 && at < last * 12) p.push_back(at);
      }
      std::sort(p.begin(), p.end());
      p.erase(std::unique(p.begin(), p.end()), p.end());
      std::vector<std::pair<int, float>> breaks;
      for (int at : p) breaks.push_back({at, 0.1f + static_cast<float>(uniform(0, 100)) / 10.0f});
      net.station(s, first, last, breaks);
    }
    net.list();
    const int detected = net.flat.flat_break_total;

    for (FlatBreakIds* ids : {&net.flat.season_1, &net.flat.season_2}) {
      // The second season's breaks sit a month earlier now and then.
      for (int s = 1; s <= stations; ++s)
        for (int i = 0; i <= net.count(s) + 1 && net.count(s) >= 0; ++i)
          net.season.break_position(s, i) =
              net.position(s, i) - (ids == &net.flat.season_2 && i >= 1 && i <= net.count(s) ? uniform(0, 1) : 0);
      ASSERT_EQ(net.reduce(1, 100, *ids), -1);
      ASSERT_EQ(ids_of(*ids), net.survivors());
      reduced += detected - ids->flat_total;
      for (int round = 0; round < 4; ++round) {
        IntTable keep(dim(stations), dim(kBreakSlots));
        RealTable score(dim(stations), dim(kBreakSlots));
        for (int s = 1; s <= stations; ++s) {
          const int n = net.season.break_count(s);
          for (int j = 1; j <= n; ++j) {
            keep(s, j) = uniform(0, 2) == 0 ? 0 : 1;
            score(s, j) = static_cast<float>(uniform(0, 4));
          }
          if (n >= 0) keep(s, n + 1) = 1;
        }
        const std::size_t before = net.survivors().size();
        kiveszp(stations, net.season, *ids, keep, score);
        ASSERT_EQ(ids_of(*ids), net.survivors());
        removed += static_cast<int>(before - net.survivors().size());
      }
    }
  }
  EXPECT_GT(reduced, 0);
  EXPECT_GT(removed, 0);
}

}  // namespace
}  // namespace homog
