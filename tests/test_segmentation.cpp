// Segment costs, the penalised criteria and the optimal segmentations.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "core.h"
#include "noise.h"
#include "segmentation.h"
#include "support.h"

namespace homog {
namespace {

using test::Noise;

// Each call builds its own generator from the seed, so two series drawn with different seeds, such
// as x and y in one test, do not depend on the order in which they are drawn.
std::vector<float> noisy(int n, float sd, unsigned seed) {
  Noise noise(seed);
  std::vector<float> v(n);
  for (float& x : v) x = noise(sd);
  return v;
}

// Adds `shift` to positions first..last (1-based).
void add_step(std::vector<float>& v, int first, int last, float shift) {
  for (int t = first; t <= last; ++t) v[t - 1] += shift;
}

// The cost of a segment as a reader of the algorithm would write it.
float reference_cost(const std::vector<float>& x, int a, int b) {
  // Sums in float and from a to b, the mean first and the squares in a second pass. The cost test
  // compares with exact equality, so a double accumulator or another order of additions could
  // differ in the last bits and fail it. Needs a <= b.
  float sum = 0.0f;
  for (int t = a; t <= b; ++t) sum += x[t - 1];
  const float mean = sum / static_cast<float>(b - a + 1);
  float cost = 0.0f;
  for (int t = a; t <= b; ++t) cost += (x[t - 1] - mean) * (x[t - 1] - mean);
  return cost;
}

TEST(Hawkd, EveryCostIsTheInOrderSumOfSquares) {
  for (int n : {1, 5, 37, 200}) {
    const std::vector<float> x = noisy(n, 3.0f, 7u + n);
    for (int min_length : {1, 3}) {
      RealTable cost(dim(n), dim(n));
      hawkd(x.data(), n, min_length, cost);
      for (int b = 1; b <= n; ++b) {
        for (int a = 1; a <= b; ++a) {
          // Segments shorter than min_length are expected to read 0, not their true cost: with
          // min_length 3, segment 4..5 gives 0 and 4..6 the real sum.
          const float expected = b - a + 1 >= min_length ? reference_cost(x, a, b) : 0.0f;
          ASSERT_EQ(cost(a, b), expected) << "n " << n << " m " << min_length << " segment " << a << ".." << b;
        }
      }
    }
  }
}

TEST(Criterion, TwoSegmentValue) {
  // Segment means 1/3 and 10/3 about 11/6: B = 13.5, W = B + 4/3.
  const float x[6] = {0, 0, 1, 3, 3, 4};
  // Boundaries carry a leading 0 and a closing n, so k segments need k + 1 entries; segment i
  // covers b[i-1] + 1 to b[i], here 1..3 and 4..6.
  const int b[3] = {0, 3, 6};
  // The factor 0.4 is 2 * c * (k - 1) / (n - 1) = 2 * 1 * 1 / 5. The second logarithm is that of
  // the unexplained share, (4/3) / 14.83 or about 0.09, which brings the total to about -1.69.
  const float expected = std::log(6.0f) * 0.4f + std::log(1.0f - 13.5f / (13.5f + 4.0f / 3.0f));
  EXPECT_NEAR(msrgp(x, 6, 2, 1.0f, b), expected, 1e-5);
  // Two identical series double B and W and leave the criterion.
  EXPECT_NEAR(msrgp1(x, x, 6, 2, 1.0f, b), expected, 1e-5);
  // The penalty grows with k - 1 and c and shrinks with n - 1.
  EXPECT_NEAR(segmentation_penalty(10, 3, 1.4f), std::log(10.0f) * (2.0f * 1.4f * 2.0f / 9.0f), 1e-6);
}

TEST(Criterion, ConstantWindowGivesThePenaltyAlone) {
  const std::vector<float> x(12, 2.5f);
  const int b[3] = {0, 6, 12};
  // With no variation B and W are both 0 and their ratio is undefined; the logarithm of the fit
  // must then contribute nothing.
  EXPECT_FLOAT_EQ(msrgp(x.data(), 12, 2, 1.0f, b), segmentation_penalty(12, 2, 1.0f));
  EXPECT_FLOAT_EQ(msrgp1(x.data(), x.data(), 12, 2, 1.0f, b), segmentation_penalty(12, 2, 1.0f));
}

TEST(Criterion, UnivariateExactFitIsCapped) {
  const float x[6] = {0, 0, 0, 1, 1, 1};
  const int b[3] = {0, 3, 6};
  const float value = msrgp(x, 6, 2, 1.0f, b);
  EXPECT_TRUE(std::isfinite(value));
  // B equals W here, so an uncapped logarithm would be minus infinity. Floats just below 1 are
  // about 6e-8 apart, some 6 % of 1e-6, so the tolerance has to be this wide.
  EXPECT_NEAR(value, segmentation_penalty(6, 2, 1.0f) + std::log(1e-6f), 0.05);
}

TEST(Criterion, BivariateExactFitStopsWithBAndWOnTheConsole) {
  test::ScratchDir dir;
  const float x[6] = {0, 0, 0, 1, 1, 1};
  const float y[6] = {0, 0, 0, 0, 0, 0};
  const int b[3] = {0, 3, 6};
  std::ostringstream captured;
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  const int status = test::run_until_end([&] { msrgp1(x, y, 6, 2, 1.0f, b); });
  // The old buffer goes back before the checks run and before `captured` is destroyed; otherwise
  // std::cout would keep a dangling pointer.
  std::cout.rdbuf(saved);
  EXPECT_EQ(status, 1);
  // The six x values lie 0.5 from their mean, so B = W = 6 * 0.25 = 1.5, and the all-zero y adds
  // nothing to either.
  EXPECT_EQ(captured.str(), " 1.5 1.5\n");
  EXPECT_FALSE(test::file_exists("Error message.txt"));
}

// Only the first `count` entries are results. `end` holds the 1-based last position before a
// break, and shift_y stays empty for a univariate run.
struct Breaks {
  int count = 0;
  std::vector<int> end;
  std::vector<float> shift_x, shift_y;
};

Breaks bivariate(const std::vector<float>& x, const std::vector<float>& y, float penalty = 1.0f) {
  const int n = static_cast<int>(x.size());
  Breaks r;
  // Segments are at least three values long, so n values hold at most n / 3 of them and n / 3 + 1
  // slots cover every break. The fill of -1 cannot be mistaken for a position.
  r.end.assign(n / 3 + 1, -1);
  r.shift_x.assign(n / 3 + 1, 0.0f);
  r.shift_y.assign(n / 3 + 1, 0.0f);
  mestdup(x.data(), y.data(), n, r.count, r.end.data(), r.shift_x.data(), r.shift_y.data(), penalty);
  return r;
}

Breaks univariate(const std::vector<float>& x, float penalty) {
  const int n = static_cast<int>(x.size());
  Breaks r;
  r.end.assign(n / 3 + 1, -1);
  r.shift_x.assign(n / 3 + 1, 0.0f);
  optsgmu(x.data(), n, r.count, r.end.data(), r.shift_x.data(), penalty);
  return r;
}

// Turns a 1-based inclusive range into pointer and length: 16..30 becomes data + 15 and 15 values.
float mean_of(const std::vector<float>& v, int first, int last) {
  return segment_mean(v.data() + first - 1, last - first + 1);
}

TEST(Mestdup, ShortWindows) {
  // Five values are never divided, however large the step.
  std::vector<float> x = noisy(5, 0.1f, 1);
  add_step(x, 3, 5, 10.0f);
  EXPECT_EQ(bivariate(x, noisy(5, 0.1f, 2)).count, 0);
  // Six values can take one break, which can only lie at 3.
  x = noisy(6, 0.1f, 3);
  add_step(x, 4, 6, 5.0f);
  const Breaks r = bivariate(x, noisy(6, 0.1f, 4));
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.end[0], 3);
}

TEST(Mestdup, NoisyStepsAreFoundWithTheirShifts) {
  // A step in the first series, then one in the second series alone.
  for (bool step_in_x : {true, false}) {
    std::vector<float> x = noisy(30, 0.3f, 11), y = noisy(30, 0.3f, 12);
    add_step(step_in_x ? x : y, 16, 30, 1.5f);
    const Breaks r = bivariate(x, y);
    ASSERT_EQ(r.count, 1) << step_in_x;
    EXPECT_EQ(r.end[0], 15);
    // A shift is the later mean minus the earlier one, compared exactly, so the routine must round
    // just as segment_mean does.
    EXPECT_EQ(r.shift_x[0], mean_of(x, 16, 30) - mean_of(x, 1, 15));
    // A break is common to both series: the one without a step still reports its small noise
    // difference, not 0.
    EXPECT_EQ(r.shift_y[0], mean_of(y, 16, 30) - mean_of(y, 1, 15));
  }
  // Two steps of opposite sign in both series.
  std::vector<float> x = noisy(60, 0.3f, 13), y = noisy(60, 0.3f, 14);
  add_step(x, 21, 40, 1.5f);
  add_step(y, 41, 60, -1.5f);
  const Breaks r = bivariate(x, y);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.end[0], 20);
  EXPECT_EQ(r.end[1], 40);
  EXPECT_EQ(r.shift_x[1], mean_of(x, 41, 60) - mean_of(x, 21, 40));
  EXPECT_EQ(r.shift_y[0], mean_of(y, 21, 40) - mean_of(y, 1, 20));
}

TEST(Mestdup, EqualCostsKeepTheEarliestBoundary) {
  // 0 0 0 v 1 1 1: the boundary after 3 and after 4 cost the same at v = 0.5.
  const struct {
    // A break after 3 costs 0.75 (1 - v)^2 and one after 4 costs 0.75 v^2. At 0.4 that is 0.27
    // against 0.12, so 4 wins; at 0.5 both are 0.1875 and the tie goes to 3.
    float v;
    int expected_end;
  } cases[] = {{0.4f, 4}, {0.5f, 3}, {0.6f, 3}};
  for (const auto& c : cases) {
    const std::vector<float> x = {0, 0, 0, c.v, 1, 1, 1};
    const std::vector<float> y(7, 0.0f);
    const Breaks r = bivariate(x, y);
    ASSERT_EQ(r.count, 1) << c.v;
    EXPECT_EQ(r.end[0], c.expected_end) << c.v;
  }
}

TEST(Mestdup, ConstantWindowHasNoBreak) {
  const std::vector<float> x(30, 2.5f), y(30, -1.0f);
  EXPECT_EQ(bivariate(x, y).count, 0);
}

TEST(Optsgmu, StepAfterTheTenthYear) {
  std::vector<float> x = noisy(30, 0.1f, 21);
  add_step(x, 11, 30, 0.8f);
  const Breaks r = univariate(x, 1.4f);
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.end[0], 10);
  EXPECT_EQ(r.shift_x[0], mean_of(x, 11, 30) - mean_of(x, 1, 10));
  // Squaring drops the sign, and the tolerance admits shifts from about 0.70 to 0.89 in size.
  EXPECT_NEAR(r.shift_x[0] * r.shift_x[0], 0.64f, 0.15f);
}

TEST(Optsgmu, ExactFitIsCappedNotStopped) {
  const std::vector<float> x = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  Breaks r;
  // The helper returns -1 when the call comes back normally, against the stop status 1 in the
  // bivariate case.
  EXPECT_EQ(test::run_until_end([&] { r = univariate(x, 1.0f); }), -1);
  ASSERT_EQ(r.count, 1);
  // Finer splits fit exactly as well, so only the penalty rules them out: one more segment adds
  // log(12) * 2 / 11, about 0.45.
  EXPECT_EQ(r.end[0], 6);
}

// Unlike Breaks, `positions` also holds the window's last position after the breaks. Three slots
// therefore serve windows with at most two breaks.
struct Edges {
  int count = -1;
  int positions[3] = {-1, -1, -1};
};

Edges window_segmentation(const std::vector<float>& v, const RealVector* profile, int month_offset = 0,
                          float penalty = 1.8f) {
  Edges e;
  optsgs(v.data(), static_cast<int>(v.size()), profile, month_offset, e.count, e.positions, 10, penalty);
  return e;
}

TEST(Optsgs, StepsAndStretchesOfAWindow) {
  const SeasonalTables tables = build_seasonal_tables();
  // The cast gives both list elements one type; a bare nullptr would keep the loop's list type
  // from being deduced. A null profile selects the plain costs.
  for (const RealVector* profile : {&tables.seasonal_profile, static_cast<const RealVector*>(nullptr)}) {
    std::vector<float> v = noisy(60, 0.3f, 31);
    add_step(v, 26, 60, 2.0f);
    Edges e = window_segmentation(v, profile);
    ASSERT_EQ(e.count, 1);
    EXPECT_EQ(e.positions[0], 25);
    EXPECT_EQ(e.positions[1], 60);

    v = noisy(60, 0.3f, 32);
    add_step(v, 21, 24, 3.0f);
    e = window_segmentation(v, profile);
    ASSERT_EQ(e.count, 2);
    EXPECT_EQ(e.positions[0], 20);
    EXPECT_EQ(e.positions[1], 24);
    EXPECT_EQ(e.positions[2], 60);

    e = window_segmentation(noisy(5, 1.0f, 33), profile);
    EXPECT_EQ(e.count, 0);
    // Even an undivided window gets its closing edge, here in the first slot.
    EXPECT_EQ(e.positions[0], 5);
  }
}

TEST(Optsgs, SeasonalCostsAbsorbTheSeasonalCycle) {
  // A seasonal swing without a level step, April to September high, October
  // to March low: the plain costs cut it into three segments, the seasonal
  // fit explains it.
  const SeasonalTables tables = build_seasonal_tables();
  std::vector<float> v = noisy(18, 0.1f, 41);
  const int month_offset = 3;  // the window starts in April
  for (int p = 1; p <= 18; ++p) {
    // Position 1 maps to month 4 and position 10 wraps to month 1. The same offset must go to the
    // segmentation, or the profile would be fitted out of phase.
    const int month = (p + month_offset - 1) % 12 + 1;
    v[p - 1] += 2.0f * tables.seasonal_profile(month);
  }
  EXPECT_EQ(window_segmentation(v, &tables.seasonal_profile, month_offset).count, 0);
  const Edges plain = window_segmentation(v, nullptr);
  ASSERT_EQ(plain.count, 2);
  // Positions 1..6 are April to September, 7..12 October to March and 13..18 the high half again,
  // hence edges at 6 and 12.
  EXPECT_EQ(plain.positions[0], 6);
  EXPECT_EQ(plain.positions[1], 12);
}

TEST(Optsgs, PlainCostsTakeLongWindows) {
  std::vector<float> v = noisy(200, 0.2f, 51);
  add_step(v, 121, 200, 1.5f);
  const Edges e = window_segmentation(v, nullptr, 0, 2.0f);
  ASSERT_EQ(e.count, 1);
  EXPECT_EQ(e.positions[0], 120);
  EXPECT_EQ(e.positions[1], 200);
}

}  // namespace
}  // namespace homog
