// Outlier filtering and the short-term inhomogeneity search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core.h"
#include "noise.h"
#include "reference_outlpl.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using test::Noise;

// A network of relative series: every station has its period over all years
// and the sections it is given.
struct Network {
  int stations, years;
  IntVector quality, period_start, period_end;
  ReferenceSections sections;
  SectionSeries relative;
  MonthFlags flags;
  ShortBreakList shorts;

  Network(int station_count, int year_count, int initial_flag = 1)
      : stations(station_count),
        years(year_count),
        quality(dim(station_count)),
        period_start(dim(station_count)),
        period_end(dim(station_count)),
        sections(station_count),
        relative(station_count, year_count, kElements),
        flags(dim(station_count), dim(year_count), dim(12)),
        shorts(station_count) {
    flags.fill(initial_flag);
    for (int s = 1; s <= station_count; ++s) {
      quality(s) = 10;
      period_start(s) = 1;
      period_end(s) = year_count;
    }
  }

  // Appends a section of station s over years first..last filled with noise.
  int add_section(int s, int first, int last, float sd, unsigned seed) {
    const int g = ++sections.section_count(s);
    sections.section_first(s, g) = first;
    sections.section_last(s, g) = last;
    relative.reserve(s, g);
    Noise noise(seed);
    for (int y = first; y <= last; ++y)
      for (int m = 1; m <= 12; ++m) relative(s, g, y, m) = noise(sd);
    return g;
  }
  float& value(int s, int g, int month_index) {
    return relative(s, g, (month_index - 1) / 12 + 1, (month_index - 1) % 12 + 1);
  }
  int& flag(int s, int month_index) { return flags(s, (month_index - 1) / 12 + 1, (month_index - 1) % 12 + 1); }
  // Adds `shift` to months first..last of section g.
  void shift(int s, int g, int first, int last, float amount) {
    for (int l = first; l <= last; ++l) value(s, g, l) += amount;
  }

  void filter(int mode) { outlif(stations, years, quality, sections, relative, flags, mode); }
  // By default the system's search; `search` may name the plain one.
  using Search = decltype(&outlpl);
  void search(const SeasonalTables* seasonal, int outlier_filtering, const Tuning& tuning = Tuning(),
              Search search = &outlpl) {
    search(stations, years, quality, period_start, period_end, sections, relative, flags, shorts, seasonal, tuning,
           outlier_filtering);
  }

  // Months of station s whose flag is `flag`.
  std::vector<int> months_flagged(int s, int flag_value) {
    std::vector<int> out;
    for (int l = 1; l <= 12 * years; ++l)
      if (flag(s, l) == flag_value) out.push_back(l);
    return out;
  }
  std::vector<int> short_positions(int s) {
    std::vector<int> out;
    for (int i = 1; i <= shorts.short_break_count(s); ++i) out.push_back(shorts.short_break_position(s, i));
    return out;
  }
};

std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int l = first; l <= last; ++l) out.push_back(l);
  return out;
}

const SeasonalTables& tables() {
  static const SeasonalTables t = build_seasonal_tables();
  return t;
}

struct Refined {
  int count = 0;
  int positions[3] = {0, 0, 0};
  bool operator==(const Refined& o) const {
    return count == o.count && positions[0] == o.positions[0] && positions[1] == o.positions[1] &&
           (count == 1 || positions[2] == o.positions[2]);
  }
};

Refined refine(const std::vector<float>& v, int ih_first, int ih_last, int month_offset, const RealVector* profile,
               int width) {
  Refined r;
  optsgi(v.data(), static_cast<int>(v.size()), ih_first, ih_last, month_offset, profile, r.count, r.positions, 10,
         width);
  return r;
}

// The edge search over the full cost table, as a reader of the algorithm
// would write it.
Refined reference_refine(const std::vector<float>& v, int ih_first, int ih_last, int month_offset,
                         const RealVector* profile, int w) {
  const int n = static_cast<int>(v.size());
  RealTable cost(dim(n), dim(n));
  if (profile)
    hawksz(v.data(), n, 1, cost, month_offset, *profile, 10);
  else
    hawkd(v.data(), n, 1, cost);
  std::vector<float> two(n + 1, 1e7f);
  std::vector<int> first_edge(n + 1, -1);
  for (int q = 2; q <= n; ++q) {
    if (q < ih_last || !(q < ih_last + w || q == n)) continue;
    float best = 1e7f;
    for (int p = 1; p <= q - 1; ++p) {
      const bool before = ih_first - w <= p && p < ih_first;
      const bool after = q == n && ih_last <= p && p < ih_last + w;
      if (!before && !after) continue;
      const float f = cost(1, p) + cost(p + 1, q);
      if (best > f) {
        best = f;
        first_edge[q] = p;
      }
    }
    two[q] = best;
  }
  Refined r;
  r.count = 1;
  r.positions[0] = first_edge[n];
  r.positions[1] = n;
  if (ih_first == 1 || ih_last == n) return r;
  float best = 1e7f;
  int chosen = -1;
  for (int p = ih_last; p <= std::min(ih_last + w - 1, n - 3); ++p) {
    const float f = two[p] + cost(p + 1, n);
    if (best > f) {
      best = f;
      chosen = p;
    }
  }
  r.count = 2;
  r.positions[0] = first_edge[chosen];
  r.positions[1] = chosen;
  r.positions[2] = n;
  return r;
}

TEST(Optsgi, PlainEdgesOfAStretch) {
  // 1.0 at positions 30..41 of 80 zeros: the plain costs vanish exactly at
  // the stretch's ends.
  std::vector<float> v(80, 0.0f);
  for (int p = 30; p <= 41; ++p) v[p - 1] = 1.0f;
  const Refined r = refine(v, 32, 39, 0, nullptr, 14);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.positions[0], 29);
  EXPECT_EQ(r.positions[1], 41);
  EXPECT_EQ(r.positions[2], 80);
  // A stretch at the window's start or end has one edge.
  const Refined start = refine(v, 1, 39, 0, nullptr, 14);
  EXPECT_EQ(start.count, 1);
  EXPECT_EQ(start.positions[0], 41);
  const Refined end = refine(v, 32, 80, 0, nullptr, 14);
  EXPECT_EQ(end.count, 1);
  EXPECT_EQ(end.positions[0], 29);
  // A stretch over the whole window has no edge to search: the window's start.
  const Refined whole = refine(v, 1, 80, 0, nullptr, 14);
  EXPECT_EQ(whole.count, 1);
  EXPECT_EQ(whole.positions[0], 0);
  EXPECT_EQ(whole.positions[1], 80);
}

TEST(Optsgi, SameEdgesAsTheFullCostTable) {
  Noise noise(123);
  const RealVector& profile = tables().seasonal_profile;
  for (int trial = 0; trial < 40; ++trial) {
    const bool seasonal = trial % 2 == 0;
    const int n = seasonal ? 40 + trial : 60 + 3 * trial;
    std::vector<float> v(n);
    for (float& x : v) x = noise(1.0f);
    const int first = 5 + trial % 20, last = std::min(n - 4, first + 3 + trial % 17);
    for (int p = first; p <= last; ++p) v[p - 1] += 2.0f;
    const int month_offset = trial % 12;
    const int ih_first = trial % 7 == 0 ? 1 : first + trial % 3;
    const int ih_last = trial % 5 == 0 && ih_first > 1 ? n : std::max(ih_first, last - trial % 4);
    const RealVector* p = seasonal ? &profile : nullptr;
    const int width = seasonal ? 12 : 14;
    EXPECT_TRUE(refine(v, ih_first, ih_last, month_offset, p, width) ==
                reference_refine(v, ih_first, ih_last, month_offset, p, width))
        << "trial " << trial;
  }
}

TEST(Outlif, QualityDecidesWhichStationsAreExamined) {
  const int qualities[] = {0, 1, 5, 9, -4, 10, 4};
  Network net(7, 20);
  for (int s = 1; s <= 7; ++s) {
    net.quality(s) = qualities[s - 1];
    net.add_section(s, 1, 20, 0.3f, 100 + s);
    net.value(s, 1, 100) = 3.0f;
  }
  net.filter(2);
  for (int s = 1; s <= 7; ++s) {
    const bool examined = qualities[s - 1] == -4 || (qualities[s - 1] % 2 == 0 && qualities[s - 1] != 0);
    if (examined) {
      EXPECT_EQ(net.months_flagged(s, 8), std::vector<int>{100}) << s;
      EXPECT_EQ(net.months_flagged(s, 2).size(), 239u) << s;
    } else {
      EXPECT_EQ(net.months_flagged(s, 1).size(), 240u) << s;
    }
  }
}

TEST(Outlif, OnlyCoveredMonthsWithFlagsUpTo8Change) {
  Network net(1, 20);
  net.add_section(1, 3, 18, 0.3f, 7);
  const int codes[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int i = 0; i < 10; ++i) net.flag(1, 61 + i) = codes[i];
  net.value(1, 1, 68) = 5.0f;  // extreme, but flagged 9 (missing)
  net.value(1, 1, 120) = 5.0f;
  net.filter(2);
  for (int l = 1; l <= 240; ++l) {
    int expected = 1;
    if (l > 24 && l <= 216) expected = 2;  // years 3..18
    if (l >= 61 && l <= 70) expected = codes[l - 61] <= 8 ? 2 : codes[l - 61];
    if (l == 120) expected = 8;
    EXPECT_EQ(net.flag(1, l), expected) << l;
  }
}

TEST(Outlif, PairsOfSameSignAreTestedAgainstTheirNeighbourhood) {
  // In a noisy stretch (months 100..130, alternating +-1) a pair of outliers
  // of the same sign within 9 months does not stand out from its neighbourhood;
  // farther apart, or of opposite signs, they are not tested again.
  const struct {
    int first, second;
    float second_value;
    int expected;
  } cases[] = {{110, 119, 2.5f, 2}, {110, 120, 2.5f, 8}, {110, 113, -2.5f, 8}};
  for (const auto& c : cases) {
    Network net(1, 20);
    net.add_section(1, 1, 20, 0.3f, 11);
    for (int l = 100; l <= 130; ++l) net.value(1, 1, l) = l % 2 ? 1.0f : -1.0f;
    net.value(1, 1, c.first) = 2.5f;
    net.value(1, 1, c.second) = c.second_value;
    net.filter(2);
    EXPECT_EQ(net.flag(1, c.first), c.expected) << c.second;
    EXPECT_EQ(net.flag(1, c.second), c.expected) << c.second;
    EXPECT_EQ(net.months_flagged(1, 8).size(), c.expected == 8 ? 2u : 0u) << c.second;
  }
}

TEST(Outlif, ModeDecidesTheCentreOfThe4SdTest) {
  // A series around 0.8: in mode 1 a month at 1.4 is more than 4 sd from 0,
  // in mode 2 a month at -0.7 is more than 4 sd from the mean.
  for (int mode : {1, 2}) {
    Network net(1, 20);
    net.add_section(1, 1, 20, 0.01f, 5);
    for (int l = 1; l <= 240; ++l) net.value(1, 1, l) += 0.8f + (l % 2 ? 0.3f : -0.3f);
    net.value(1, 1, 50) = 1.4f;
    net.value(1, 1, 150) = -0.7f;
    net.filter(mode);
    EXPECT_EQ(net.months_flagged(1, 8), std::vector<int>{mode == 1 ? 50 : 150}) << mode;
  }
}

TEST(Outlif, ReTestInTheFirstSectionWhereTheYearIsInterior) {
  // Section 1 covers years 1..10 and holds pairs of outliers in years 7 and
  // 10; section 2 covers years 5..20 and is quiet there. Year 10, the last
  // year of section 1, is re-tested again in section 2; year 7, interior to
  // section 1, is not.
  Network net(1, 20);
  net.add_section(1, 1, 10, 0.2f, 21);
  net.add_section(1, 5, 20, 0.2f, 22);
  for (int l : {74, 77, 110, 113}) net.value(1, 1, l) = 4.0f;
  net.filter(2);
  EXPECT_EQ(net.months_flagged(1, 8), (std::vector<int>{74, 77}));
}

TEST(Outlif, BothThresholdsAreStrict) {
  // Exact values. Station 1, years 1..2: mean 0, sd 1, and month 5 at 4 lies
  // exactly 4 sd from the centre, so it is no outlier. Station 2: outliers at
  // months 100 (7) and 105 (8); the window of month 100 (months 91..109) has
  // mean 0 and sd 2, so 7 lies exactly 3.5 sd from its mean and stays 8.
  Network net(2, 20);
  net.add_section(1, 1, 2, 0.0f, 1);
  net.value(1, 1, 5) = 4.0f;
  for (int l = 10; l <= 15; ++l) net.value(1, 1, l) = -1.0f;
  net.value(1, 1, 16) = net.value(1, 1, 17) = 1.0f;
  net.add_section(2, 1, 20, 0.0f, 1);
  for (int l = 91; l <= 98; ++l) net.value(2, 1, l) = -1.0f;
  net.value(2, 1, 100) = 7.0f;
  net.value(2, 1, 105) = 8.0f;
  for (int mode : {1, 2}) {
    net.flags.fill(1);
    net.filter(mode);
    EXPECT_EQ(net.months_flagged(1, 2), range(1, 24)) << mode;
    EXPECT_EQ(net.months_flagged(2, 8), (std::vector<int>{100, 105})) << mode;
  }
}

TEST(Outlpl, SingleMonthSpike) {
  for (int filtering : {0, 1}) {
    for (int initial : {2, 8}) {
      Network net(1, 30, initial);
      net.add_section(1, 1, 30, 1.0f, 31);
      net.value(1, 1, 200) += 8.0f;
      net.search(&tables(), filtering);
      EXPECT_EQ(net.shorts.short_break_count(1), 0);
      const int expected = filtering == 1 && initial < 7 ? 7 : initial;
      EXPECT_EQ(net.flag(1, 200), expected);
      EXPECT_EQ(net.months_flagged(1, initial).size(), expected == initial ? 360u : 359u);
    }
  }
}

TEST(Outlpl, StretchWithBothEdges) {
  for (const SeasonalTables* seasonal : {&tables(), static_cast<const SeasonalTables*>(nullptr)}) {
    Network net(1, 30, 2);
    net.add_section(1, 1, 30, 0.5f, 41);
    net.shift(1, 1, 181, 192, 1.5f);
    net.search(seasonal, 1);
    EXPECT_EQ(net.months_flagged(1, 6), range(181, 192));
    ASSERT_EQ(net.short_positions(1), (std::vector<int>{180, 192}));
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(net.shorts.short_break_section(1, i), 1);
      EXPECT_GT(net.shorts.short_break_size(1, i), 1.0f);
    }
  }
}

TEST(Outlpl, StretchesAtThePeriodEndsHaveOneEdge) {
  Network net(1, 30, 2);
  net.add_section(1, 1, 30, 0.5f, 51);
  net.shift(1, 1, 1, 10, 2.0f);
  net.shift(1, 1, 351, 360, -2.0f);
  net.search(&tables(), 1);
  std::vector<int> expected = range(1, 10);
  for (int l = 351; l <= 360; ++l) expected.push_back(l);
  EXPECT_EQ(net.months_flagged(1, 6), expected);
  EXPECT_EQ(net.short_positions(1), (std::vector<int>{350, 10}));
}

TEST(Outlpl, TheRefinedLengthDecidesTheFlags) {
  const struct {
    int length;
    float shift;
    int flag;
    int edges;
  } cases[] = {{4, 2.5f, 7, 0}, {5, 2.5f, 6, 2}, {24, 1.5f, 6, 2}, {30, 1.5f, 2, 0}};
  for (const auto& c : cases) {
    Network net(1, 30, 2);
    net.add_section(1, 1, 30, 0.5f, 61);
    net.shift(1, 1, 125, 124 + c.length, c.shift);  // from May of year 11
    net.search(&tables(), 1);
    const std::vector<int> stretch = range(125, 124 + c.length);
    EXPECT_EQ(net.months_flagged(1, c.flag).size(), c.flag == 2 ? 360u : stretch.size()) << c.length;
    if (c.flag != 2) {
      EXPECT_EQ(net.months_flagged(1, c.flag), stretch) << c.length;
    }
    EXPECT_EQ(net.shorts.short_break_count(1), c.edges) << c.length;
  }
}

TEST(Outlpl, ShortRunsAreFlaggedOnlyWithOutlierFiltering) {
  Network net(1, 30, 2);
  net.add_section(1, 1, 30, 0.5f, 61);
  net.shift(1, 1, 125, 128, 2.5f);
  net.flag(1, 126) = 6;
  net.flag(1, 127) = 9;
  net.search(&tables(), 0);
  EXPECT_EQ(net.months_flagged(1, 2).size(), 358u);
  net.search(&tables(), 1);
  EXPECT_EQ(net.months_flagged(1, 7), (std::vector<int>{125, 126, 128}));
  EXPECT_EQ(net.flag(1, 127), 9);
}

TEST(Outlpl, EqualWeightsGoFirstToTheEarlierSectionThenTheEarlierMonth) {
  // Two sections hold the same 20 years of values with a 12-month stretch in
  // their fifth year. Section 1 covers years 21..40, section 2 years 1..20:
  // the windows of year 25 (section 1) and year 5 (section 2) weigh exactly
  // the same, and the one of the earlier section is taken first.
  Network net(1, 40, 2);
  net.add_section(1, 21, 40, 0.5f, 131);
  net.add_section(1, 1, 20, 0.5f, 131);
  net.shift(1, 1, 289, 300, 1.5f);
  net.shift(1, 2, 49, 60, 1.5f);
  net.search(&tables(), 1);
  EXPECT_EQ(net.short_positions(1), (std::vector<int>{288, 300, 48, 60}));

  // Within one section the earlier month is taken first: the same 10 years
  // twice, with the stretch in the fourth year of each.
  Network twice(1, 20, 2);
  twice.add_section(1, 1, 20, 0.5f, 0);
  Noise noise(132);
  for (int l = 1; l <= 120; ++l) twice.value(1, 1, l) = twice.value(1, 1, l + 120) = noise(0.5f);
  twice.shift(1, 1, 37, 48, 2.0f);
  twice.shift(1, 1, 157, 168, 2.0f);
  twice.search(&tables(), 1);
  EXPECT_EQ(twice.short_positions(1), (std::vector<int>{36, 48, 156, 168}));
}

TEST(Outlpl, SkippedStationsGetAnEmptyList) {
  Network net(2, 30, 2);
  for (int s = 1; s <= 2; ++s) {
    net.add_section(s, 1, 30, 0.5f, 71);
    net.shift(s, 1, 181, 192, 1.5f);
    net.shorts.short_break_count(s) = 3;
  }
  net.quality(1) = 0;
  net.quality(2) = 9;
  net.search(&tables(), 1);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(net.shorts.short_break_count(s), 0);
    EXPECT_EQ(net.months_flagged(s, 2).size(), 360u);
  }
}

TEST(Outlpl, SummerStretchHasAShorterEffectiveLength) {
  // Three months May to July weigh as two with the seasonal tables (factor
  // 2^0.75), as three without (3^0.75); the stretch stands between the two.
  Network net(1, 30, 2);
  net.add_section(1, 1, 30, 0.1f, 81);
  for (int l = 173; l <= 175; ++l) net.value(1, 1, l) = 0.42f;
  net.search(&tables(), 1);
  EXPECT_EQ(net.months_flagged(1, 2).size(), 360u);
  net.search(nullptr, 1);
  EXPECT_EQ(net.months_flagged(1, 7), range(173, 175));
}

TEST(Outlpl, AStepThatStaysUpIsNoStretch) {
  // A rise in two steps that stays up: 0.9 from January of year 5, 0.5 more a
  // year later. The first step's twelve months lie between the levels before
  // and after them, a step and not a peak, and fail the sign test although
  // they weigh enough against both sides. Section 1 (years 1 and 2) leaves the
  // first two years of section 2 unsearched, so the low years 3 and 4 before
  // the rise are no stretch of their own. The plain search reads it alike.
  for (Network::Search search : {&outlpl, &test::reference_outlpl}) {
    Network net(1, 200, 2);
    net.add_section(1, 1, 2, 0.05f, 40);
    net.add_section(1, 3, 200, 0.05f, 41);
    net.shift(1, 2, 49, 2400, 0.9f);
    net.shift(1, 2, 61, 2400, 0.5f);
    net.search(&tables(), 1, Tuning(), search);
    EXPECT_EQ(net.shorts.short_break_count(1), 0);
    EXPECT_EQ(net.months_flagged(1, 2).size(), 2400u);
  }
}

// Builds station 3 of three with `count` 5-month stretches inside its period
// and, when asked, a weaker one at the period's start; the other stations
// are skipped. A lower threshold lets so many stretches stand out.
int crowded_station(int count, bool start_stretch) {
  Network net(3, 200, 2);
  net.quality(1) = 0;
  net.quality(2) = 0;
  net.add_section(3, 1, 200, 0.2f, 91);
  for (int i = 0; i < count; ++i) net.shift(3, 1, 30 + 25 * i, 34 + 25 * i, 2.5f);
  if (start_stretch) net.shift(3, 1, 1, 5, 2.0f);
  Tuning tuning;
  tuning.short_ih_threshold = 6.0f;
  const int status = test::run_until_end([&] { net.search(&tables(), 1, tuning); });
  if (status == -1) return net.shorts.short_break_count(3);
  return -status;
}

TEST(Outlpl, TooManyShortTermInhomogeneities) {
  test::ScratchDir dir;
  // 90 stretches fill the 180 entries exactly.
  EXPECT_EQ(crowded_station(90, false), 180);
  EXPECT_FALSE(test::file_exists("Error message.txt"));
  // A 91st start edge would leave no room for its end edge.
  EXPECT_EQ(crowded_station(91, false), -1);
  EXPECT_EQ(test::read_file("Error message.txt"), "  Too many short-term IHs (?) in series:  3\n");
  std::remove("Error message.txt");
  // An end edge without a start edge needs a 181st entry.
  EXPECT_EQ(crowded_station(90, true), -1);
  EXPECT_EQ(test::read_file("Error message.txt"), "  Too many short-term IHs (?) in series:  3\n");
}

TEST(Outlpl, SectionWithoutSpreadIsNotSearched) {
  // Section 1 has no spread; it is not searched, but its first year still
  // counts as the earliest, so the first two years of section 2 (years 5 and
  // 6) are not searched either: the spike in year 5 stays, the one in year 15
  // is found.
  Network net(1, 30, 2);
  net.add_section(1, 1, 30, 0.0f, 1);
  for (int l = 1; l <= 360; ++l) net.value(1, 1, l) = l % 2 ? 10.0f : 10.000001f;
  net.add_section(1, 5, 30, 1.0f, 101);
  net.value(1, 2, 50) += 8.0f;
  net.value(1, 2, 170) += 8.0f;
  net.search(&tables(), 1);
  EXPECT_EQ(net.months_flagged(1, 7), std::vector<int>{170});
  EXPECT_EQ(net.shorts.short_break_count(1), 0);
}

TEST(Outlpl, StretchNearTheLastMonthOfTheRun) {
  // The station ends in the run's last year. The last 30 months of a 41-month
  // stretch at its end are found and refined back to the stretch's start; the
  // length caps are then lowered up to the last month and no further. The
  // stretch is too long to be flagged; a dip earlier on is.
  Network net(1, 60, 2);
  net.add_section(1, 1, 60, 0.5f, 111);
  net.shift(1, 1, 680, 720, 2.5f);
  net.shift(1, 1, 100, 105, -4.0f);
  net.search(&tables(), 1);
  EXPECT_EQ(net.months_flagged(1, 6), range(100, 105));
  EXPECT_EQ(net.short_positions(1), (std::vector<int>{99, 105}));
}

}  // namespace
}  // namespace homog
