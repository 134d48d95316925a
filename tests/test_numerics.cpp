/*
 * Checks the numerical building blocks against values worked out by hand: mean and deviation,
 * Pearson correlation, the two sorts, the break significance value, and the two network
 * correlations built on a correlation rule. The network tests fill a Network, let a case change
 * it, run tkulbm or spatr and read the result tables. Where the number of pairs matters,
 * recording_rule takes the place of korrel and writes to the one global recorder, which has to be
 * reset before each run. Network tables, station numbers and sort orders count from 1, the plain
 * vectors from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core.h"

namespace homog {
namespace {

// ------------------------------------------------------- means and deviations

TEST(Deviation, MeanSampleAndPopulationDeviation) {
  struct Case {
    std::vector<float> values;
    float mean, sample_sd, population_sd;
  };
  // For 1, 2, 3, 4 the squared deviations add up to 5: sqrt(5/3) = 1.29099 for the sample,
  // sqrt(5/4) = 1.11803 for the population. For the ten equal values the floor still gets the
  // sample factor: 0.001 x sqrt(10/9) = 0.00105409.
  const Case cases[] = {
      {{2.5f}, 2.5f, 0.0f, 0.001f},  // one value: 0 from atlszor, the floor from atlszor1
      {std::vector<float>(10, 1.0f), 1.0f, 0.0010540926f, 0.001f},  // variance floor 1e-6
      {{1, 2, 3, 4}, 2.5f, 1.2909944f, 1.1180340f},
      // 32-bit sums in input order: 1e8 + 1 is 1e8, so the mean is 0, not 1/3.
      {{1e8f, 1.0f, -1e8f}, 0.0f, 1e8f, 81649658.0f},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.values.size());
    // Neither start value is an expected result, so a function that leaves an output unset fails
    // the comparison.
    float mean = -1.0f, sd = -1.0f;
    atlszor(c.values.data(), n, mean, sd);
    // The mean is compared exactly because the order and width of the summation are part of what
    // is tested; the deviations may differ by a few units in the last place.
    EXPECT_EQ(mean, c.mean) << n;
    EXPECT_FLOAT_EQ(sd, c.sample_sd) << n;
    atlszor1(c.values.data(), n, mean, sd);
    EXPECT_EQ(mean, c.mean) << n;
    EXPECT_FLOAT_EQ(sd, c.population_sd) << n;
  }
}

TEST(Correlation, PearsonOfRelatedSeries) {
  std::mt19937 rng(3);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> x(200), y(200), minus_x(200), products(200);
  for (int i = 0; i < 200; ++i) {
    x[i] = 10.0f + noise(rng);
    minus_x[i] = -x[i];
    // Noise of half the size gives an expected r of 1 / sqrt(1 + 0.25) = 0.894, hence the limits
    // 0.8 and 0.95 below.
    y[i] = x[i] + 0.5f * noise(rng);
  }
  float r;
  korrel(x.data(), x.data(), products.data(), 200, r);
  EXPECT_NEAR(r, 1.0f, 1e-3f);
  korrel(x.data(), minus_x.data(), products.data(), 200, r);
  EXPECT_NEAR(r, -1.0f, 1e-3f);
  korrel(x.data(), y.data(), products.data(), 200, r);
  EXPECT_GT(r, 0.8f);
  EXPECT_LT(r, 0.95f);
  // The third argument receives the product of each pair; every call overwrites it, so this reads
  // the products of the last call.
  EXPECT_EQ(products[7], x[7] * y[7]);
}

// The variance of a constant 25.3 comes out as rounding noise, and so does the
// covariance; divided by the floored deviation of 0.001 it would give a value
// far from 0 (and for some series far outside [-1, 1]).
TEST(Correlation, ConstantSeriesCorrelatesWithZero) {
  std::vector<float> constant(120, 25.3f), varying(120), products(120);
  for (int i = 0; i < 120; ++i) varying[i] = 10.0f + std::sin(0.3f * i) * 4.0f;
  // Set to 1 before each call so that the expected 0 has to be written by korrel. Both argument
  // orders are tried, since either series may be the constant one.
  float r = 1.0f;
  korrel(constant.data(), varying.data(), products.data(), 120, r);
  EXPECT_EQ(r, 0.0f);
  r = 1.0f;
  korrel(varying.data(), constant.data(), products.data(), 120, r);
  EXPECT_EQ(r, 0.0f);
  // The products are filled in even when the correlation comes out as 0.
  EXPECT_EQ(products[5], varying[5] * 25.3f);
}

// ---------------------------------------------------------------------- sorts

TEST(Sorts, DescendingRealsKeepTheLowerPositionFirstOnTies) {
  struct Case {
    std::vector<float> values, sorted;
    std::vector<int> order;
  };
  // The order holds positions in the input counted from 1: in the first case the equal 0.7 at
  // positions 2 and 3 stay in that order, and 0.5 from position 1 comes last.
  const Case cases[] = {
      {{0.5f, 0.7f, 0.7f}, {0.7f, 0.7f, 0.5f}, {2, 3, 1}},
      {{-0.3f, 0.2f, -0.3f, 0.0f}, {0.2f, 0.0f, -0.3f, -0.3f}, {2, 4, 1, 3}},
  };
  for (const Case& c : cases) {
    // The sort works on a copy because it destroys its input.
    std::vector<float> values = c.values;
    const int n = static_cast<int>(values.size());
    std::vector<float> sorted(n);
    std::vector<int> order(n);
    rendez(values.data(), sorted.data(), order.data(), n);
    EXPECT_EQ(sorted, c.sorted);
    EXPECT_EQ(order, c.order);
    // Every input entry ends as -2e9, so a caller that needs the values afterwards must keep its
    // own copy.
    EXPECT_EQ(values, std::vector<float>(n, -2e9f));
  }
}

TEST(Sorts, AscendingIntegersKeepTheLowerPositionFirstOnTies) {
  struct Case {
    std::vector<int> values, sorted, order;
  };
  const Case cases[] = {
      {{12, 5, 12}, {5, 12, 12}, {2, 1, 3}},
      {{2400, -3, 0, 7}, {-3, 0, 7, 2400}, {2, 3, 4, 1}},
  };
  for (const Case& c : cases) {
    std::vector<int> values = c.values;
    const int n = static_cast<int>(values.size());
    std::vector<int> sorted(n), order(n);
    rendin(values.data(), sorted.data(), order.data(), n);
    EXPECT_EQ(sorted, c.sorted);
    EXPECT_EQ(order, c.order);
    // The ascending sort uses up its input too, with 2000000000 as the mark left behind.
    EXPECT_EQ(values, std::vector<int>(n, 2000000000));
  }
}

// ---------------------------------------------------- break significance value

// table(i) = i shows which entry was taken.
RealVector index_table() {
  RealVector table(dim(200));
  for (int i = 1; i <= 200; ++i) table(i) = static_cast<float>(i);
  return table;
}

// The index is N = before + after, rounded, less 2: 20 gives 18, 2.4 gives 0 and 2.5 gives 1. With
// equal sides the expected value is table(index) x sqrt(N - 2) / 2 x |shift| / sd, so the last
// case is 198 x 7.0356 x 0.25 = 348.26.
TEST(Significance, IndexAndNoiseLimits) {
  const RealVector table = index_table();
  struct Case {
    float before, after, shift, sd, expected;
  };
  const Case cases[] = {
      {10, 10, 1.0f, 1.0f, 38.183766f},            // table(18) x 2.1213
      {10, 10, -1.0f, 1.0f, 38.183766f},           // the shift's magnitude
      {1.2f, 1.2f, 1.0f, 1.0f, 0.0f},              // N = 2.4: index 0
      {1.25f, 1.25f, 1.0f, 1.0f, 0.35355339f},     // N = 2.5: table(1)
      {10, 10, 1.0f, 0.000009f, 0.0f},             // noise below 1e-5
      {10, 10, 1.0f, 0.00001f, 3818376.6f},        // noise at 1e-5
      {100, 100, 0.5f, 2.0f, 348.26337f},          // N = 200: table(198)
  };
  // The tolerance is relative, so where 0 is expected the result has to be exactly 0.
  for (const Case& c : cases)
    EXPECT_NEAR(tproba(c.before, c.after, c.shift, c.sd, table), c.expected, 1e-5f * c.expected)
        << c.before << " " << c.after << " " << c.sd;
}

TEST(SignificanceDeathTest, IndexBeyondTheTableIsAnInternalError) {
  const RealVector table = index_table();
  // 150 + 60 = 210 leads to index 208, past the 200 entries of the table. The call has to end the
  // process with this message instead of reading beyond the end.
  EXPECT_DEATH(tproba(150, 60, 1.0f, 1.0f, table), "internal check failed");
}

// --------------------------------------------------------- network correlations

struct Network {
  int stations, years;
  // The month dimension has 14 entries, but the constructor assigns only months 1 to 12.
  StationYearTable series;
  MonthFlags flags;
  IntVector start, end;
  RealTable weights, difference_corr;
  IntTable neighbour_index;
  RealTable neighbour_corr;

  // The starting point of each case is a complete network: every flag 1, every station over all
  // years, independent noise. The fixed seed makes two networks of the same size equal.
  Network(int station_count, int year_count)
      : stations(station_count),
        years(year_count),
        series(dim(station_count), dim(year_count), dim(14)),
        flags(dim(station_count), dim(year_count), dim(12)),
        start(dim(station_count)),
        end(dim(station_count)),
        weights(dim(station_count), dim(station_count)),
        difference_corr(dim(station_count), dim(station_count)),
        neighbour_index(dim(station_count), dim(station_count)),
        neighbour_corr(dim(station_count), dim(station_count)) {
    flags.fill(1);
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int s = 1; s <= station_count; ++s) {
      start(s) = 1;
      end(s) = year_count;
      for (int y = 1; y <= year_count; ++y)
        for (int m = 1; m <= 12; ++m) series(s, y, m) = noise(rng);
    }
  }
  void tkulbm(CorrelationRule rule = korrel) {
    // The qualified name is needed: inside the struct a plain tkulbm would find this member and
    // not the function under test.
    homog::tkulbm(stations, flags, start, end, series, weights, difference_corr, rule);
  }
  void spatr(CorrelationRule rule = korrel, MonthSelection selection = MonthSelection::by_flag) {
    homog::spatr(stations, start, end, series, flags, neighbour_index, neighbour_corr, rule, selection);
  }
};

// A correlation rule that records the number of pairs of every call and
// returns a fixed value, or x(1) - y(1).
struct Recorder {
  std::vector<int> counts;
  float result = 0.5f;
  bool first_difference = false;
};
// Global because recording_rule is a plain function with no state of its own. Without a reset the
// counts of an earlier run would stay in the list.
Recorder recorder;
void recording_rule(const float* x, const float* y, float*, int n, float& r) {
  recorder.counts.push_back(n);
  r = recorder.first_difference ? x[0] - y[0] : recorder.result;
}

TEST(DifferenceCorrelation, PairsOfDifferences) {
  struct Case {
    const char* what;
    std::function<void(Network&)> change;
    int pairs;  // 0: fewer than 50, not correlated
  };
  // Ten years are 120 months and so 119 month-to-month differences. Starting a year later leaves
  // 108 months and 107 differences. A missing month inside the period costs two differences, a
  // missing last month only one.
  const Case cases[] = {
      {"all months", [](Network&) {}, 119},
      {"January of the first common year is not taken", [](Network& n) { n.start(2) = 2; }, 107},
      {"a missing month and the month after it drop", [](Network& n) { n.flags(1, 2, 6) = 4; }, 117},
      {"flag 3 counts", [](Network& n) { n.flags(2, 3, 3) = 3; }, 119},
      {"missing December of the last year", [](Network& n) { n.flags(1, 10, 12) = 9; }, 118},
      {"exactly 50",
       [](Network& n) {
         // Five common years give 59 differences; the missing last December takes one and the four
         // missing Junes two each: 59 - 1 - 8 = 50, the smallest number that is correlated.
         n.end(2) = 5;
         n.flags(2, 5, 12) = 9;
         for (int y = 1; y <= 4; ++y) n.flags(1, y, 6) = 8;
       },
       50},
      {"49",
       [](Network& n) {
         n.end(2) = 5;
         n.flags(2, 5, 12) = 9;
         // With November missing as well the difference from October goes too, which leaves 49.
         n.flags(2, 5, 11) = 9;
         for (int y = 1; y <= 4; ++y) n.flags(1, y, 6) = 8;
       },
       0},
  };
  for (const Case& c : cases) {
    Network net(2, 10);
    c.change(net);
    recorder = Recorder{};
    net.tkulbm(recording_rule);
    if (c.pairs > 0) {
      // A single recorded call shows that tkulbm evaluates the pair once, skips the diagonal and
      // uses the result for both (1, 2) and (2, 1). The weight is the square of the correlation,
      // 0.5 x 0.5 = 0.25.
      EXPECT_EQ(recorder.counts, std::vector<int>{c.pairs}) << c.what;
      EXPECT_EQ(net.difference_corr(1, 2), 0.5f) << c.what;
      EXPECT_EQ(net.weights(1, 2), 0.25f) << c.what;
    } else {
      // With too few pairs the rule is not called at all; 9.999 marks the pair as not correlated
      // and its weight is 0.
      EXPECT_TRUE(recorder.counts.empty()) << c.what;
      EXPECT_EQ(net.difference_corr(1, 2), 9.999f) << c.what;
      EXPECT_EQ(net.weights(1, 2), 0.0f) << c.what;
    }
    EXPECT_EQ(net.difference_corr(2, 1), net.difference_corr(1, 2)) << c.what;
    EXPECT_EQ(net.weights(2, 1), net.weights(1, 2)) << c.what;
  }
}

TEST(DifferenceCorrelation, CorrelationFloor) {
  struct Case {
    float r, weight, corr;
  };
  // Below 0.4, negative values included, both correlation and weight become 0; 0.4 itself is kept.
  for (const Case& c : {Case{0.39f, 0.0f, 0.0f}, Case{0.4f, 0.4f * 0.4f, 0.4f}, Case{-0.7f, 0.0f, 0.0f},
                        Case{0.9f, 0.9f * 0.9f, 0.9f}}) {
    Network net(3, 10);
    recorder = Recorder{};
    recorder.result = c.r;
    net.tkulbm(recording_rule);
    for (int i = 1; i <= 3; ++i) {
      // A station has no weight for itself, and its diagonal carries the same 9.999 as a pair that
      // was not correlated.
      EXPECT_EQ(net.weights(i, i), 0.0f);
      EXPECT_EQ(net.difference_corr(i, i), 9.999f);
      for (int j = 1; j <= 3; ++j) {
        if (i == j) continue;
        EXPECT_EQ(net.weights(i, j), c.weight) << c.r;
        EXPECT_EQ(net.difference_corr(i, j), c.corr) << c.r;
      }
    }
  }
}

// Station 2 follows station 1 with an offset, station 3 never changes, station
// 4 has no period.
TEST(DifferenceCorrelation, StationsOfANetwork) {
  Network net(4, 20);
  for (int y = 1; y <= 20; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // A constant offset cancels in the month-to-month differences, so stations 1 and 2 should
      // correlate with 1.
      net.series(2, y, m) = net.series(1, y, m) + 5.0f;
      net.series(3, y, m) = 12.5f;
    }
  }
  // A start after the end leaves no common year with any other station.
  net.start(4) = 20;
  net.end(4) = 0;
  net.tkulbm();
  EXPECT_NEAR(net.difference_corr(1, 2), 1.0f, 1e-4f);
  // Squaring about doubles a small error in r, hence twice the tolerance of the correlation.
  EXPECT_NEAR(net.weights(1, 2), 1.0f, 2e-4f);
  // No change at all: r = 0 after the floor, not the mark of too few pairs.
  EXPECT_EQ(net.difference_corr(1, 3), 0.0f);
  EXPECT_EQ(net.weights(1, 3), 0.0f);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(net.difference_corr(s, 4), 9.999f);
    EXPECT_EQ(net.weights(4, s), 0.0f);
  }
}

// Station 2 follows station 1, station 3 mirrors it, station 4 has no period.
TEST(NeighbourRanking, OrderOfTheNetwork) {
  Network net(4, 20);
  std::mt19937 rng(4);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  for (int y = 1; y <= 20; ++y) {
    for (int m = 1; m <= 12; ++m) {
      net.series(2, y, m) = net.series(1, y, m) + noise(rng);
      net.series(3, y, m) = -net.series(1, y, m) + noise(rng);
    }
  }
  net.start(4) = 20;
  net.end(4) = 0;
  net.spatr();
  EXPECT_EQ(net.neighbour_index(1, 1), 1);
  EXPECT_NEAR(net.neighbour_corr(1, 1), 1.0f, 1e-4f);
  // The negatively correlated station comes after the one without a period.
  const int expected_1[4] = {1, 2, 4, 3};
  // Without a period all four correlations of station 4 are 0, and ties keep the station order.
  const int expected_4[4] = {1, 2, 3, 4};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(net.neighbour_index(1, k), expected_1[k - 1]) << k;
    EXPECT_EQ(net.neighbour_index(4, k), expected_4[k - 1]) << k;
    EXPECT_EQ(net.neighbour_corr(4, k), 0.0f) << k;
  }
  // The second index of neighbour_corr is the rank, not the station: rank 3 holds the 0 of station
  // 4, rank 4 the negative value of station 3. Unlike tkulbm, spatr keeps negative correlations.
  EXPECT_EQ(net.neighbour_corr(1, 3), 0.0f);
  EXPECT_LT(net.neighbour_corr(1, 4), -0.9f);
}

TEST(NeighbourRanking, MonthSelection) {
  struct Case {
    const char* what;
    MonthSelection selection;
    std::function<void(Network&)> change;
    int pairs;  // 0: fewer than 50, not correlated
  };
  // spatr pairs the monthly values themselves, so ten full years give 120 pairs and the common
  // years 3 to 7 give 60.
  const Case cases[] = {
      {"flag 6 counts", MonthSelection::by_flag, [](Network& n) { n.flags(2, 3, 4) = 6; }, 120},
      {"flag 7 does not", MonthSelection::by_flag, [](Network& n) { n.flags(2, 3, 4) = 7; }, 119},
      {"common years only", MonthSelection::by_flag, [](Network& n) { n.start(1) = 3, n.end(2) = 7; }, 60},
      {"exactly 50", MonthSelection::by_flag,
       [](Network& n) {
         n.end(2) = 5;
         // Five common years are 60 months; ten missing ones leave exactly 50, and eleven in the
         // next case leave 49.
         for (int m = 1; m <= 10; ++m) n.flags(1, 1, m) = 9;
       },
       50},
      {"49", MonthSelection::by_flag,
       [](Network& n) {
         n.end(2) = 5;
         for (int m = 1; m <= 11; ++m) n.flags(1, 1, m) = 9;
       },
       0},
      {"-99.0 counts by value, flags do not matter", MonthSelection::by_value,
       [](Network& n) {
         n.series(1, 3, 4) = -99.0f;
         n.flags.fill(9);
       },
       120},
      {"-99.1 is missing by value", MonthSelection::by_value, [](Network& n) { n.series(2, 3, 4) = -99.1f; }, 119},
  };
  for (const Case& c : cases) {
    Network net(2, 10);
    c.change(net);
    recorder = Recorder{};
    net.spatr(recording_rule, c.selection);
    // The calls are (1,1), (1,2), (2,1), (2,2); the pair of interest is (1,2).
    if (c.pairs > 0) {
      // Stops the test if calls are missing, because the next lines index into the list.
      ASSERT_EQ(recorder.counts.size(), 4u) << c.what;
      EXPECT_EQ(recorder.counts[1], c.pairs) << c.what;
      EXPECT_EQ(recorder.counts[2], c.pairs) << c.what;
    } else {
      // Each station still has enough months of its own, so both diagonal pairs reach the rule.
      EXPECT_EQ(recorder.counts.size(), 2u) << c.what;  // only the diagonal
      EXPECT_EQ(net.neighbour_corr(1, 2), 0.0f) << c.what;
    }
  }
}

// corr(i, j) is computed with the values of i first; it is not copied from
// corr(j, i).
TEST(NeighbourRanking, EveryOrderedPairIsCorrelated) {
  Network net(2, 10);
  net.series(1, 1, 1) = 3.0f;
  net.series(2, 1, 1) = 1.0f;
  recorder = Recorder{};
  recorder.first_difference = true;
  net.spatr(recording_rule);
  // The rule gives 3 - 1 = 2 for (1, 2) and 1 - 3 = -2 for (2, 1), with 0 on the diagonal. Station
  // 2 therefore ranks first in both rows; a value copied from (1, 2) would put station 1 first in
  // row 2.
  const int expected_index[2][2] = {{2, 1}, {2, 1}};
  const float expected_corr[2][2] = {{2.0f, 0.0f}, {0.0f, -2.0f}};
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(net.neighbour_index(i, k), expected_index[i - 1][k - 1]) << i << " " << k;
      EXPECT_EQ(net.neighbour_corr(i, k), expected_corr[i - 1][k - 1]) << i << " " << k;
    }
  }
}

}  // namespace
}  // namespace homog
