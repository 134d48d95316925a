// The seasonal level fit and the segment costs of monthly windows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core.h"
#include "noise.h"
#include "segmentation.h"

namespace homog {
namespace {

using test::Noise;

// Checks the least-squares fit of a constant level plus an amplitude times the seasonal profile,
// and the segment costs built on it. One shared set of seasonal tables supplies the profile to the
// code under test and to a plain reference version of the search, so both work from identical
// numbers. The tests go from the whole fit, through a single narrowing pass of its level search,
// to the cost table, whose longer segments must equal the residual of a separate fit over the same
// values and calendar months.
const SeasonalTables& tables() {
  // Built on the first call and kept until the program ends, so the reference profile() hands out
  // stays valid.
  static const SeasonalTables t = build_seasonal_tables();
  return t;
}
const RealVector& profile() { return tables().seasonal_profile; }

// Calendar months of n consecutive values starting in first_month.
std::vector<int> months_from(int first_month, int n) {
  std::vector<int> months(n);
  // The shift to base 0 and back keeps months in 1..12: from December (12), i = 1 gives (11 + 1) %
  // 12 + 1 = 1, January.
  for (int i = 0; i < n; ++i) months[i] = (first_month - 1 + i) % 12 + 1;
  return months;
}

// The fit as a reader of the algorithm would write it: one trial at a time.
struct Fit {
  // The residual is a sum of squares, not a mean, and the level is a multiple of 1/20.
  float residual, level, amplitude;
};
Fit reference_fit(const std::vector<float>& z, const std::vector<int>& months) {
  const int n = static_cast<int>(z.size());
  float energy = 0.0f;
  // The denominator of the least-squares amplitude; it does not depend on the trial level, so one
  // sum serves all trials.
  for (int m = 0; m < n; ++m) energy += profile()(months[m]) * profile()(months[m]);
  // Trial levels are held as integers e = 20 * level, so the search covers -3.2 to 3.2 and ends at
  // a spacing of 0.05.
  int low = -64, high = 64, best_e = 0;
  float residual = 0.0f, amplitude = 0.0f;
  for (int power = 4; power >= 0; --power) {
    const int step = 1 << power;
    float best = 1e7f, second = 1e7f, best_a = 0.0f;
    int be = 0, se = 0;
    for (int e = low; e <= high; e += step) {
      const float f = static_cast<float>(e) / 20.0f;
      float num = 0.0f;
      for (int m = 0; m < n; ++m) num += profile()(months[m]) * (z[m] - f);
      // For a fixed level the best amplitude has a closed form, which leaves the level as the one
      // quantity to search.
      const float a = num / energy;
      float s = 0.0f;
      for (int m = 0; m < n; ++m) {
        const float r = profile()(months[m]) * a + f - z[m];
        s += r * r;
      }
      // Strict comparisons let the earlier, lower trial win a tie, and a NaN sum never enters. The
      // order matters where sums are equal, since it decides the next range.
      if (s < second) {
        if (s < best) {
          second = best;
          se = be;
          best = s;
          be = e;
          best_a = a;
        } else {
          second = s;
          se = e;
        }
      }
    }
    best_e = be;
    residual = best;
    amplitude = best_a;
    // The next pass, at half the step, runs between the two best trials. For a true e of 18 the
    // ranges go 16..32, 16..24, 16..20, and step 2 then hits 18.
    low = std::min(be, se);
    high = std::max(be, se);
  }
  return {residual, static_cast<float>(best_e) / 20.0f, amplitude};
}

Fit fit(const std::vector<float>& z, const std::vector<int>& months) {
  Fit f{};
  szezil(z.data(), months.data(), static_cast<int>(z.size()), profile(), f.residual, f.level, f.amplitude);
  return f;
}

TEST(Szezil, KnownLevelAndAmplitude) {
  const std::vector<int> months = months_from(1, 24);
  std::vector<float> z(24);
  for (int i = 0; i < 24; ++i) z[i] = 1.0f + 0.5f * profile()(months[i]);
  const Fit f = fit(z, months);
  // Level 1.0 is the grid point e = 20, so it can be compared exactly; the amplitude and residual
  // come from rounded sums and need a tolerance.
  EXPECT_EQ(f.level, 1.0f);
  EXPECT_NEAR(f.amplitude, 0.5f, 1e-5);
  EXPECT_NEAR(f.residual, 0.0f, 1e-9);
}

TEST(Szezil, LevelsOnAndBeyondTheGrid) {
  Noise noise(3);
  const std::vector<int> months = months_from(5, 30);
  // Levels 5 and -4 lie outside the grid and must stop at its ends, 64 / 20 = 3.2 and -3.2. The
  // noise of 0.01 is small against the spacing of 0.05.
  const struct {
    float level, amplitude, expected_level;
  } cases[] = {{-0.35f, 0.8f, -0.35f}, {2.0f, -1.0f, 2.0f}, {5.0f, 0.0f, 3.2f}, {-4.0f, 0.3f, -3.2f}};
  for (const auto& c : cases) {
    std::vector<float> z(30);
    for (int i = 0; i < 30; ++i) z[i] = c.level + c.amplitude * profile()(months[i]) + noise(0.01f);
    const Fit f = fit(z, months);
    EXPECT_FLOAT_EQ(f.level, c.expected_level) << c.level;
    // At a clipped level the amplitude may absorb part of the misfit, so it is checked just where
    // the true level is reachable.
    if (c.expected_level == c.level) {
      EXPECT_NEAR(f.amplitude, c.amplitude, 0.02) << c.level;
    }
  }
}

TEST(Szezil, SameSumsAsOneTrialAtATime) {
  Noise noise(5);
  for (int n : {1, 2, 7, 10, 23, 48, 110}) {
    for (int start : {1, 7, 12}) {
      const std::vector<int> months = months_from(start, n);
      std::vector<float> z(n);
      for (float& x : z) x = noise(1.5f) + 0.3f;
      const Fit f = fit(z, months);
      const Fit r = reference_fit(z, months);
      // Exact equality on purpose: szezil has to round like the reference, as a last-digit
      // difference can change which trials rank best.
      EXPECT_EQ(f.residual, r.residual) << n << " " << start;
      EXPECT_EQ(f.level, r.level) << n << " " << start;
      EXPECT_EQ(f.amplitude, r.amplitude) << n << " " << start;
    }
  }
}

TEST(Minker, OnePassNarrowsToTheTwoBestTrials) {
  const std::vector<int> months = months_from(1, 12);
  std::vector<float> z(12);
  for (int i = 0; i < 12; ++i) z[i] = 0.9f + 0.2f * profile()(months[i]);
  float energy = 0.0f;
  for (int m : months) energy += profile()(m) * profile()(m);
  // The starting 99 lies outside the trial range, so a pass that failed to set best_e would show.
  int new_low = 0, new_high = 0, best_e = 99;
  float residual = 0.0f, amplitude = 0.0f;
  // Trials 0, 16, 32: the level 0.9 (e = 18) lies nearest 16, then 32.
  minker(z.data(), months.data(), 12, profile(), energy, 4, 0, 32, new_low, new_high, residual, best_e, amplitude);
  EXPECT_EQ(best_e, 16);
  EXPECT_EQ(new_low, 16);
  EXPECT_EQ(new_high, 32);
  EXPECT_NEAR(amplitude, 0.2f, 1e-5);
  // A single trial is both ends of the next range.
  minker(z.data(), months.data(), 12, profile(), energy, 2, 20, 20, new_low, new_high, residual, best_e, amplitude);
  EXPECT_EQ(best_e, 20);
  EXPECT_EQ(new_low, 20);
  EXPECT_EQ(new_high, 20);
}

TEST(Minker, NoUsableTrialKeepsTheRangeAndTheLevel) {
  const std::vector<int> months = months_from(1, 12);
  std::vector<float> z(12, 0.5f);
  // One NaN spoils the sum of every trial, so none can beat the starting residual of 1e7.
  z[4] = std::numeric_limits<float>::quiet_NaN();
  int new_low = 0, new_high = 0, best_e = 7;
  float residual = 0.0f, amplitude = 5.0f;
  minker(z.data(), months.data(), 12, profile(), 1.0f, 4, -64, 64, new_low, new_high, residual, best_e, amplitude);
  EXPECT_EQ(new_low, -64);
  EXPECT_EQ(new_high, 64);
  // The level keeps the caller's 7, whereas the amplitude is reset from 5 to 0.
  EXPECT_EQ(best_e, 7);
  EXPECT_EQ(residual, 1e7f);
  EXPECT_EQ(amplitude, 0.0f);
  // The whole fit then reports the unset level 0 with the residual 1e7.
  float level = 1.0f;
  szezil(z.data(), months.data(), 12, profile(), residual, level, amplitude);
  EXPECT_EQ(level, 0.0f);
  EXPECT_EQ(residual, 1e7f);
}

TEST(Hawksz, ShortSegmentsPlainLongOnesFitted) {
  Noise noise(9);
  const int n = 40;
  std::vector<float> v(n);
  for (float& x : v) x = noise(1.0f);
  const int month_offset = 4;  // the window starts in May
  RealTable cost(dim(n), dim(n));
  hawksz(v.data(), n, 1, cost, month_offset, profile(), 10);
  for (int a : {1, 8, 30}) {
    // 9 months: plain sum of squares; 10 months: the seasonal fit.
    EXPECT_EQ(cost(a, a + 8), squared_deviation_sum(v.data() + a - 1, 9)) << a;
    const std::vector<float> segment(v.begin() + a - 1, v.begin() + a + 9);
    // The segment's first month follows from its window position: a = 8 with offset 4 gives (7 +
    // 4) % 12 + 1 = 12, December.
    EXPECT_EQ(cost(a, a + 9), fit(segment, months_from((a - 1 + month_offset) % 12 + 1, 10)).residual) << a;
  }
}

TEST(Hawksz, MonthsAreCountedFromTheWindowStart) {
  // With month_offset 2, window positions 1, 10, 11 and 12 are March,
  // December, January and February, whichever segment they lie in.
  Noise noise(10);
  const int n = 30;
  std::vector<float> v(n);
  for (float& x : v) x = noise(1.0f);
  RealTable cost(dim(n), dim(n));
  hawksz(v.data(), n, 3, cost, 2, profile(), 10);
  const struct {
    int first, last, first_month;
  } cases[] = {{1, 12, 3}, {10, 21, 12}, {11, 30, 1}, {12, 25, 2}};
  for (const auto& c : cases) {
    // Positions 10..21 become the half-open range 9..21 of the vector, 12 values.
    const std::vector<float> segment(v.begin() + c.first - 1, v.begin() + c.last);
    EXPECT_EQ(cost(c.first, c.last), fit(segment, months_from(c.first_month, c.last - c.first + 1)).residual)
        << c.first << ".." << c.last;
  }
}

}  // namespace
}  // namespace homog
