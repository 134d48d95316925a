// The network correlations against their plain versions: the pairs summed as
// they are gathered, the rows on several threads and the ranking by an
// ordinary sort give the values of the month-by-month gathering, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core.h"
#include "reference_correlations.h"

namespace homog {
namespace {

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A network with everything the selection of months meets: ragged periods
// (one empty, one of a single year, two that do not overlap), every flag,
// values of -0 and of large size, a constant station, one of -99.0 and less
// (the by-value selection), and with `nan` a NaN in a usable month.
struct RaggedNetwork {
  static constexpr int S = 37, Y = 30;
  IntVector start{dim(S)}, end{dim(S)};
  StationYearTable series{dim(S), dim(Y), dim(12)};
  MonthFlags flags{dim(S), dim(Y), dim(12)};

  explicit RaggedNetwork(std::uint32_t seed, bool nan = false) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_int_distribution<int> year(1, Y);
    // Mostly valid months, so that most pairs of differences reach 50.
    const int kFlags[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 6, 7, 9, 10};
    std::uniform_int_distribution<int> flag(0, 26);
    for (int s = 1; s <= S; ++s) {
      start(s) = std::min(year(rng), 8);
      end(s) = std::max(year(rng), 20);
      const float scale = s % 5 == 0 ? 1000.0f : 1.0f;
      for (int y = 1; y <= Y; ++y)
        for (int m = 1; m <= 12; ++m) {
          series(s, y, m) = 10.0f + scale * noise(rng) + 0.5f * series(1, y, m);
          flags(s, y, m) = kFlags[flag(rng)];
        }
    }
    start(2) = Y;  // no period
    end(2) = 0;
    start(3) = end(3) = 15;  // one year
    start(4) = 1, end(4) = 10;  // no overlap with station 5
    start(5) = 21, end(5) = Y;
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        series(6, y, m) = 12.5f;  // constant
        if (m % 3 == 0) series(7, y, m) = -0.0f;
        if (m == 4) series(8, y, m) = -99.0f - static_cast<float>(y % 2);
      }
    if (nan) {
      for (const int s : {9, 10})
        for (int m = 4; m <= 6; ++m) flags(s, 12, m) = 1;
      series(9, 12, 5) = std::numeric_limits<float>::quiet_NaN();
    }
  }
};

struct Matrices {
  IntTable index{dim(RaggedNetwork::S), dim(RaggedNetwork::S)};
  RealTable corr{dim(RaggedNetwork::S), dim(RaggedNetwork::S)};
  RealTable weights{dim(RaggedNetwork::S), dim(RaggedNetwork::S)};
  RealTable difference_corr{dim(RaggedNetwork::S), dim(RaggedNetwork::S)};
};

void expect_same(const Matrices& a, const Matrices& b, const std::string& what) {
  for (int i = 1; i <= RaggedNetwork::S; ++i)
    for (int k = 1; k <= RaggedNetwork::S; ++k) {
      ASSERT_EQ(a.index(i, k), b.index(i, k)) << what << " " << i << " " << k;
      ASSERT_TRUE(same_bits(a.corr(i, k), b.corr(i, k))) << what << " " << i << " " << k;
      ASSERT_TRUE(same_bits(a.weights(i, k), b.weights(i, k))) << what << " " << i << " " << k;
      ASSERT_TRUE(same_bits(a.difference_corr(i, k), b.difference_corr(i, k))) << what << " " << i << " " << k;
    }
}

class ThreadSetting {
 public:
  explicit ThreadSetting(int threads) { set_linsys_threads(threads); }
  ~ThreadSetting() { set_linsys_threads(0); }
};

TEST(NetworkCorrelations, MatchThePlainGatheringForEveryRuleFormAndThreadCount) {
  for (const bool nan : {false, true}) {
    for (const std::uint32_t seed : {1u, 2u}) {
      const RaggedNetwork net(seed, nan);
      for (const MonthSelection selection : {MonthSelection::by_flag, MonthSelection::by_value}) {
        Matrices plain;
        reference::spatr(RaggedNetwork::S, net.start, net.end, net.series, net.flags, plain.index, plain.corr, korrel,
                         selection);
        reference::tkulbm(RaggedNetwork::S, net.flags, net.start, net.end, net.series, plain.weights,
                          plain.difference_corr, korrel);
        for (const int threads : {1, 2, 3, 8}) {
          const ThreadSetting setting(threads);
          for (const bool moments : {true, false}) {
            const CorrelationRule rule = moments ? CorrelationRule(korrel_moments) : CorrelationRule(korrel);
            Matrices fast;
            spatr(RaggedNetwork::S, net.start, net.end, net.series, net.flags, fast.index, fast.corr, rule,
                  selection);
            tkulbm(RaggedNetwork::S, net.flags, net.start, net.end, net.series, fast.weights, fast.difference_corr,
                   rule);
            expect_same(fast, plain,
                        "seed " + std::to_string(seed) + (nan ? " with NaN" : "") + ", " + std::to_string(threads) +
                            " threads, " + (moments ? "moments" : "pairs") +
                            (selection == MonthSelection::by_value ? ", by value" : ""));
          }
        }
      }
    }
  }
}

// The network's oddities do enter the comparison: station 2 without a period
// ranks everything at 0 and has 9.999 everywhere; the stations without
// overlap get 9.999; the NaN reaches the correlations of its station (and so
// the ranking meets the entries it never takes).
TEST(NetworkCorrelations, OddStationsOfTheRaggedNetwork) {
  const RaggedNetwork net(1, true);
  Matrices m;
  spatr(RaggedNetwork::S, net.start, net.end, net.series, net.flags, m.index, m.corr);
  tkulbm(RaggedNetwork::S, net.flags, net.start, net.end, net.series, m.weights, m.difference_corr);
  for (int k = 1; k <= RaggedNetwork::S; ++k) {
    EXPECT_EQ(m.corr(2, k), 0.0f) << k;
    EXPECT_EQ(m.difference_corr(2, k), 9.999f) << k;
  }
  EXPECT_EQ(m.difference_corr(4, 5), 9.999f);
  int correlated = 0;
  for (int i = 10; i <= RaggedNetwork::S; ++i) correlated += m.difference_corr(1, i) < 9.0f;
  EXPECT_GT(correlated, 20);
  EXPECT_TRUE(std::isnan(m.difference_corr(9, 10)));
  int nan_ranked = 0;
  for (int k = 1; k <= RaggedNetwork::S; ++k) nan_ranked += m.corr(9, k) == -1e9f;
  EXPECT_GT(nan_ranked, 0);
}

TEST(Sorts, DescendingSortMatchesTheSelectionOnEveryInput) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 9);
  const float kOdd[] = {0.0f, -0.0f, 0.5f, -1e9f, -2e9f, -1.5e9f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.25f};
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + round % 60;
    const bool odd = round % 3 == 0;
    std::vector<float> values(n);
    for (float& v : values) v = odd && pick(rng) < 3 ? kOdd[pick(rng)] : static_cast<float>(pick(rng)) / 8.0f - 0.5f;
    std::vector<float> a = values, b = values, sorted_a(n), sorted_b(n);
    std::vector<int> order_a(n), order_b(n);
    rendez(a.data(), sorted_a.data(), order_a.data(), n);
    reference::rendez(b.data(), sorted_b.data(), order_b.data(), n);
    ASSERT_EQ(order_a, order_b) << round;
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(same_bits(sorted_a[i], sorted_b[i])) << round << " " << i;
      ASSERT_TRUE(same_bits(a[i], b[i])) << round << " " << i;  // the consumed input
    }
  }
}

}  // namespace
}  // namespace homog
