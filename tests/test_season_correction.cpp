// Season corrections of the precipitation programs: the monthly ANOVA of one
// season with its backward extension, the corrected amounts, and the ratio
// refilling after the season correction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dailyprec.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

int month_index(int y, int m) { return (y - 1) * 12 + m; }

// ------------------------------------------------------------ season ANOVA

struct Step {
  int after;     // the last month index before the shift
  float size;    // later minus earlier level
  int season;    // the season whose months shift; 0 every month
};

// Transformed values without noise: a common climate, a station offset and
// the planted steps. Snowy season November to March. The season lists come
// from the month lists by the season split.
struct SeasonAnovaNet {
  int S, Y;
  IntVector period_start, homog_start, homog_end;
  StationYearTable data;
  MonthFlags flags;
  Seasons seasons = derive_seasons(11, 3);
  WorkingBreaks season_1, season_2;
  std::vector<std::vector<int>> month_lists;

  SeasonAnovaNet(int stations, int years)
      : S(stations),
        Y(years),
        period_start(dim(stations)),
        homog_start(dim(stations)),
        homog_end(dim(stations)),
        data(dim(stations), dim(years), dim(12)),
        flags(dim(stations), dim(years), dim(12)),
        season_1(stations),
        season_2(stations),
        month_lists(stations + 1) {}

  void station(int s, int ps, int hs, int he, const std::vector<Step>& steps) {
    period_start(s) = ps;
    homog_start(s) = hs;
    homog_end(s) = he;
    month_lists[s] = {hs * 12 - 12};
    for (const Step& st : steps) month_lists[s].push_back(st.after);
    month_lists[s].push_back(he * 12);
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        float x = 3.0f + std::sin(0.7f * static_cast<float>(y) + 1.3f * static_cast<float>(m)) +
                  0.1f * static_cast<float>(s);
        for (const Step& st : steps)
          if (month_index(y, m) > st.after && (st.season == 0 || seasons.season_of_month(m) == st.season))
            x += st.size;
        data(s, y, m) = x;
        flags(s, y, m) = y >= ps ? kFlagValid : kFlagValidOutside;
      }
  }

  // The two season lists of every station, years and months.
  void split() {
    IntVector count(dim(S));
    IntTable months(dim(S), dim(0, kBreakSlots)), list_1(dim(S), dim(0, kBreakSlots)),
        list_2(dim(S), dim(0, kBreakSlots));
    for (int s = 1; s <= S; ++s) {
      count(s) = static_cast<int>(month_lists[s].size()) - 2;
      for (int i = 0; i <= count(s) + 1; ++i) months(s, i) = month_lists[s][i];
    }
    separp(S, count, months, list_1, list_2, seasons.season_of_month);
    for (int s = 1; s <= S; ++s) {
      season_1.break_count(s) = season_2.break_count(s) = count(s);
      for (int i = 0; i <= count(s) + 1; ++i) {
        set_slot(season_1, s, i, list_1(s, i));
        set_slot(season_2, s, i, list_2(s, i));
      }
    }
  }
  static void set_slot(WorkingBreaks& lists, int s, int i, int p) {
    lists.break_year(s, i) = (p + 11) / 12;
    lists.break_month(s, i) = p % 12 == 0 ? 12 : p % 12;
  }

  void run(int season, StationYearTable& correction, RealTable& jump) {
    anovap(S, Y, 1, Y, period_start, homog_start, homog_end, season == 1 ? season_1 : season_2, data,
           seasons.season_of_month, season, correction, jump, flags);
  }
};

bool snowy(int m) { return m >= 11 || m <= 3; }

// Each call writes only its season's months; season 1 (April to October)
// ends before December, so the network's last months have no season month,
// and the call runs.
TEST(SeasonAnova, EachSeasonWritesItsOwnMonthsAndJumps) {
  SeasonAnovaNet net(3, 30);
  net.station(1, 1, 1, 30, {{month_index(15, 6), 0.5f, 0}});
  net.station(2, 1, 1, 30, {{month_index(20, 2), 0.3f, 2}});  // snowy months only
  net.station(3, 1, 1, 30, {});
  net.split();
  StationYearTable correction(dim(3), dim(30), dim(12));
  RealTable jump(dim(3), dim(kBreakSlots));
  correction.fill(7.0f);

  net.run(1, correction, jump);
  EXPECT_NEAR(jump(1, 1), 0.5f, 1e-4f);
  EXPECT_NEAR(jump(2, 1), 0.0f, 1e-4f);
  for (int s = 1; s <= 3; ++s)
    for (int y = 1; y <= 30; ++y)
      for (int m = 1; m <= 12; ++m) {
        if (snowy(m)) {
          ASSERT_EQ(correction(s, y, m), 7.0f) << s << " " << y << " " << m;
          ASSERT_EQ(net.flags(s, y, m), kFlagValid);
        } else {
          ASSERT_EQ(net.flags(s, y, m), kFlagUsed);
        }
      }
  EXPECT_NEAR(correction(1, 10, 6), 0.5f, 1e-4f);
  EXPECT_EQ(correction(1, 20, 6), 0.0f);
  const StationYearTable after_season_1 = correction.clone();

  net.run(2, correction, jump);
  EXPECT_NEAR(jump(1, 1), 0.5f, 1e-4f);
  EXPECT_NEAR(jump(2, 1), 0.3f, 1e-4f);
  for (int s = 1; s <= 3; ++s)
    for (int y = 1; y <= 30; ++y)
      for (int m = 1; m <= 12; ++m) {
        if (!snowy(m)) {
          ASSERT_EQ(correction(s, y, m), after_season_1(s, y, m)) << s << " " << y << " " << m;
        }
        ASSERT_EQ(net.flags(s, y, m), kFlagUsed);
      }
  EXPECT_NEAR(correction(2, 10, 1), 0.3f, 1e-4f);
  EXPECT_EQ(correction(2, 25, 1), 0.0f);
  EXPECT_NEAR(correction(1, 15, 3), 0.5f, 1e-4f);  // list 2 places the break after March
  EXPECT_EQ(correction(1, 15, 11), 0.0f);
}

// Two marks a month apart at a month outside the season: the interval between
// them holds no season month, and the system has no solution.
TEST(SeasonAnova, AnIntervalWithoutSeasonMonthsStopsTheRun) {
  test::ScratchDir dir;
  SeasonAnovaNet net(3, 30);
  for (int s = 1; s <= 3; ++s) net.station(s, 1, 1, 30, {});
  net.split();
  for (int s : {1, 2}) {
    net.season_1.break_count(s) = 1;
    net.season_1.break_year(s, 2) = 30;
    net.season_1.break_month(s, 2) = 10;
  }
  net.season_1.break_year(1, 1) = 15, net.season_1.break_month(1, 1) = 1;
  net.season_1.break_year(2, 1) = 14, net.season_1.break_month(2, 1) = 12;
  StationYearTable correction(dim(3), dim(30), dim(12));
  RealTable jump(dim(3), dim(kBreakSlots));
  const int status = test::run_until_end([&] { net.run(1, correction, jump); });
  EXPECT_EQ(status, kStatusFailed);
  EXPECT_EQ(test::read_file(std::string(kErrorMessageFile)), "  Indefinite equation system\n");
}

// Station 1 is homogenised from year 11 and treatable from year 6; year 5 is
// walked. In year 5 December, November, September and August are missing.
TEST(SeasonAnova, BackwardExtensionAndWalkOnTheSeasonsMonths) {
  for (const float step : {0.8f, 0.05f}) {
    SCOPED_TRACE(step);
    SeasonAnovaNet net(3, 40);
    net.station(1, 6, 11, 40, {{month_index(25, 6), step, 0}});
    net.station(2, 1, 1, 40, {});
    net.station(3, 1, 1, 40, {});
    for (int m : {12, 11, 9, 8}) net.flags(1, 5, m) = kFlagMissing;
    net.split();
    StationYearTable correction(dim(3), dim(40), dim(12));
    RealTable jump(dim(3), dim(kBreakSlots));
    correction.fill(7.0f);
    net.run(1, correction, jump);

    // The extension starts from April, the first month of season 1.
    const float c1 = correction(1, 11, 4);
    EXPECT_NEAR(c1, step, 1e-4f);
    const auto season_month = [](int m) { return !snowy(m); };
    if (step < 0.1f) {
      // Nothing is extended and the year before the period is not walked.
      for (int y = 1; y <= 10; ++y)
        for (int m = 1; m <= 12; ++m) EXPECT_EQ(correction(1, y, m), season_month(m) ? 0.0f : 7.0f);
      for (int m = 1; m <= 12; ++m) EXPECT_NE(net.flags(1, 5, m), kFlagWalked) << m;
      continue;
    }
    // The 30-year mean of the season's months is of c1's sign and smaller.
    const float ext = correction(1, 6, 4);
    EXPECT_GT(ext, 0.0f);
    EXPECT_LT(ext, c1);
    for (int y = 6; y <= 10; ++y)
      for (int m = 1; m <= 12; ++m) {
        if (!season_month(m)) {
          EXPECT_EQ(correction(1, y, m), 7.0f) << y << " " << m;
          continue;
        }
        if (y <= 7) {
          EXPECT_EQ(correction(1, y, m), ext) << y << " " << m;
        }
      }
    const float r = 34.0f / 36.0f;  // October of homog_start - 1 is month 34 of the ramp
    EXPECT_EQ(correction(1, 10, 10), c1 * r + (1.0f - r) * ext);

    // The walk: December and November are missing (not season months, left),
    // October is walked, September is missing, and August, the fourth missing
    // month, keeps the correction; July and before are not reached.
    EXPECT_EQ(correction(1, 5, 12), 7.0f);
    EXPECT_EQ(correction(1, 5, 10), ext);
    EXPECT_EQ(net.flags(1, 5, 10), kFlagWalked);
    EXPECT_EQ(correction(1, 5, 9), ext);
    EXPECT_EQ(correction(1, 5, 8), ext);
    EXPECT_EQ(net.flags(1, 5, 8), kFlagMissing);
    EXPECT_EQ(correction(1, 5, 7), 0.0f);
    EXPECT_EQ(net.flags(1, 5, 7), kFlagValidOutside);
  }
}

// ------------------------------------------------------- corrected amounts

TEST(CorrectedPrecipitation, FactorsOnTheHomogenisedYears) {
  StationYearTable filled(dim(2), dim(10), dim(12)), corrected(dim(2), dim(10), dim(12)),
      correction(dim(2), dim(10), dim(12));
  filled.fill(20.0f);
  correction.fill(0.5f);
  corrected.fill(-1.0f);
  IntVector homog_end(dim(2));
  homog_end(1) = 8;
  homog_end(2) = 0;
  filled(1, 3, 1) = -99.9f;
  filled(1, 3, 2) = -99.8f;
  filled(1, 3, 4) = -999.9f;
  corrigp2(2, 10, homog_end, filled, corrected, correction);
  // The real power of 2.71828, which differs from e^0.5 in the last bits.
  const float f = std::pow(2.71828f, 0.5f);
  ASSERT_NE(f, std::exp(0.5f));
  struct Case {
    const char* name;
    int s, y, m;
    float expected;
  };
  const Case cases[] = {
      {"-99.9 is missing and kept", 1, 3, 1, -99.9f},
      {"-99.8 is scaled", 1, 3, 2, -99.8f * f},
      {"a value is scaled", 1, 3, 3, 20.0f * f},
      {"-999.9 is kept", 1, 3, 4, -999.9f},
      {"the last homogenised year is scaled", 1, 8, 12, 20.0f * f},
      {"a year after homog_end is copied", 1, 9, 1, 20.0f},
      {"a station that is not homogenised is copied", 2, 3, 1, 20.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(corrected(c.s, c.y, c.m), c.expected) << c.name;
}

// ---------------------------------------------------------------- refilling

// Three stations over 30 years, treatable throughout. Station 1 is 40 in
// every month; station 2 is 50 but twice that in June of year 15 (and 0 in
// July, so its level stays 50); station 3 is 60, 90 in June of year 15 and
// 30 in July. June of year 15 of station 1 is refilled.
struct RefillNet {
  int S = 3, Y = 30;
  IntVector period_start{dim(3)}, period_end{dim(3)};
  StationYearTable raw{dim(3), dim(30), dim(12)}, corrected{dim(3), dim(30), dim(12)};
  StationYearTable transformed{dim(3), dim(30), dim(12)}, seasonal{dim(3), dim(30), dim(2)},
      corrected_sums{dim(3), dim(30), dim(2)};
  MonthFlags flags{dim(3), dim(30), dim(12)};
  IntTable neighbour_index{dim(3), dim(3)};
  RealTable neighbour_corr{dim(3), dim(3)};
  RealTable correction_1{dim(3), dim(30)}, correction_2{dim(3), dim(30)};

  RefillNet() {
    for (int s = 1; s <= 3; ++s) {
      period_start(s) = 1;
      period_end(s) = 30;
    }
    const float level[] = {0.0f, 40.0f, 50.0f, 60.0f};
    for (int s = 1; s <= 3; ++s)
      for (int y = 1; y <= 30; ++y)
        for (int m = 1; m <= 12; ++m) {
          corrected(s, y, m) = level[s];
          flags(s, y, m) = kFlagUsed;
        }
    corrected(2, 15, 6) = 100.0f, corrected(2, 15, 7) = 0.0f;
    corrected(3, 15, 6) = 90.0f, corrected(3, 15, 7) = 30.0f;
    corrected(1, 15, 6) = -999.9f;
    flags(1, 15, 6) = kFlagMissing;
    raw = corrected.clone();
    for (StationYearTable* t : {&transformed, &seasonal, &corrected_sums}) t->fill(123.0f);
    rank(0.5f, 0.3f);
  }
  // Station 1's ranking: itself first, then stations 2 and 3.
  void rank(float r2, float r3) {
    neighbour_index(1, 1) = 1, neighbour_corr(1, 1) = 1.0f;
    neighbour_index(1, 2) = 2, neighbour_corr(1, 2) = r2;
    neighbour_index(1, 3) = 3, neighbour_corr(1, 3) = r3;
    for (int s : {2, 3})
      for (int k = 1; k <= 3; ++k) neighbour_index(s, k) = k, neighbour_corr(s, k) = 0.0f;
  }
  void run(const Seasons& seasons) {
    intpt2p(S, period_start, period_end, raw, corrected, transformed, seasonal, corrected_sums, flags,
            neighbour_index, neighbour_corr, seasons, correction_1, Y, correction_2);
  }
};

TEST(SeasonRefill, RatioEstimateFromTheNeighbours) {
  const float w9 = 0.9f * 0.9f;
  const float from_station_3 = 40.0f * ((w9 * 90.0f / 60.0f) / w9);
  struct Case {
    const char* name;
    float r2, r3;
    void (*setup)(RefillNet&);
    float expected;
  };
  const Case cases[] = {
      // level(0) x (0.25 x 2 / 0.64): 0.78 of the own level.
      {"one neighbour of r 0.5 at twice its level", 0.5f, 0.3f, [](RefillNet&) {}, 31.25f},
      {"no neighbour above 0.4: 0", 0.39f, 0.3f, [](RefillNet&) {}, 0.0f},
      {"a neighbour with too few values is dropped (weight 0)", 0.95f, 0.9f,
       [](RefillNet& n) {
         // 12 months of year 15 and 8 of year 16: fewer than 30 within 25 years.
         for (int y = 1; y <= 30; ++y)
           for (int m = 1; m <= 12; ++m)
             if (!(y == 15 || (y == 16 && m <= 8))) n.flags(2, y, m) = kFlagMissing;
       },
       from_station_3},
      {"a neighbour whose level is 0 adds nothing, to the sum or to W", 0.95f, 0.9f,
       [](RefillNet& n) {
         for (int y = 1; y <= 30; ++y)
           for (int m = 1; m <= 12; ++m) n.corrected(2, y, m) = 0.0f;
         n.corrected(2, 15, 6) = 5.0f;
         n.corrected(2, 15, 7) = -5.0f;
       },
       from_station_3},
  };
  const Seasons one = derive_seasons(13, 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefillNet net;
    net.rank(c.r2, c.r3);
    c.setup(net);
    net.correction_1(1, 15) = 0.3f;
    const MonthFlags flags_before = net.flags.clone();
    net.run(one);
    EXPECT_EQ(net.corrected(1, 15, 6), c.expected);
    EXPECT_EQ(net.raw(1, 15, 6), c.expected / std::pow(2.71828f, 0.3f));
    EXPECT_EQ(net.corrected(1, 15, 5), 40.0f);  // a valid month keeps its value
    for (int s = 1; s <= 3; ++s)
      for (int y = 1; y <= 30; ++y)
        for (int m = 1; m <= 12; ++m) ASSERT_EQ(net.flags(s, y, m), flags_before(s, y, m));
  }
}

// A refilled month goes back to the raw scale by the factor of its own
// season; with one season every month takes the season-1 factor.
TEST(SeasonRefill, TheMonthsOwnSeasonFactor) {
  for (const bool two_seasons : {true, false}) {
    SCOPED_TRACE(two_seasons);
    RefillNet net;
    net.corrected(2, 15, 1) = 100.0f, net.corrected(2, 15, 2) = 0.0f;
    net.corrected(1, 15, 1) = -999.9f;
    net.flags(1, 15, 1) = kFlagMissing;
    net.correction_1(1, 15) = 0.2f;
    net.correction_2(1, 15) = 0.5f;
    net.run(two_seasons ? derive_seasons(11, 3) : derive_seasons(13, 14));
    EXPECT_EQ(net.corrected(1, 15, 6), 31.25f);
    EXPECT_EQ(net.corrected(1, 15, 1), 31.25f);
    EXPECT_EQ(net.raw(1, 15, 6), 31.25f / std::pow(2.71828f, 0.2f));
    EXPECT_EQ(net.raw(1, 15, 1), 31.25f / std::pow(2.71828f, two_seasons ? 0.5f : 0.2f));
  }
}

// The transformed months of the raw table and the transformed seasonal sums of
// both tables, in the order of terms of the later corrections; nothing outside
// the period.
TEST(SeasonRefill, TransformedValuesAndSeasonalSums) {
  for (const bool two_seasons : {true, false}) {
    SCOPED_TRACE(two_seasons);
    const Seasons seasons = two_seasons ? derive_seasons(11, 3) : derive_seasons(13, 14);
    RefillNet net;
    net.period_end(3) = 20;
    net.raw(3, 15, 3) = 0.07f;  // where the two orders of terms round apart
    ASSERT_NE(precipitation_transform(0.07f, TransformOrder::nine_last),
              precipitation_transform(0.07f, TransformOrder::nine_first));
    net.correction_1(1, 15) = 0.3f;
    net.correction_2(1, 15) = 0.1f;
    net.run(seasons);
    const auto T = [](float x) { return precipitation_transform(x, TransformOrder::nine_last); };
    EXPECT_EQ(net.transformed(3, 15, 3), T(0.07f));
    for (int s = 1; s <= 3; ++s)
      for (int y = 1; y <= net.period_end(s); ++y) {
        float raw_sum[3] = {0.0f, 0.0f, 0.0f}, corrected_sum[3] = {0.0f, 0.0f, 0.0f};
        for (int m = 1; m <= 12; ++m) {
          ASSERT_EQ(net.transformed(s, y, m), T(net.raw(s, y, m))) << s << " " << y << " " << m;
          raw_sum[seasons.season_of_month(m)] += net.raw(s, y, m);
          corrected_sum[seasons.season_of_month(m)] += net.corrected(s, y, m);
        }
        for (int k = 1; k <= 2; ++k) {
          if (k > seasons.season_count) {
            ASSERT_EQ(net.seasonal(s, y, k), 123.0f);
            ASSERT_EQ(net.corrected_sums(s, y, k), 123.0f);
            continue;
          }
          ASSERT_EQ(net.seasonal(s, y, k), T(raw_sum[k])) << s << " " << y << " " << k;
          ASSERT_EQ(net.corrected_sums(s, y, k), T(corrected_sum[k])) << s << " " << y << " " << k;
        }
      }
    for (int y = 21; y <= 30; ++y) {
      EXPECT_EQ(net.transformed(3, y, 1), 123.0f);
      EXPECT_EQ(net.seasonal(3, y, 1), 123.0f);
    }
  }
}

}  // namespace
}  // namespace homog
