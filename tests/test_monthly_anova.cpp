// Monthly network ANOVA: level and seasonal-amplitude corrections, jumps, the
// break test and its modes, and the backward extension with its walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "anova_support.h"
#include "core.h"
#include "monthly_model.h"
#include "support.h"

namespace homog {
namespace {

using test::index_per_amplitude;
using test::Noise;

RealVector significance_table() {
  RealVector table(dim(200));
  std::istringstream in(test::example_attab());
  for (int i = 1; i <= 200; ++i) in >> table(i);
  return table;
}

struct MonthlyStep {
  int year, month;  // the last month before the shift
  float level;      // later minus earlier level
  float amplitude;  // later minus earlier amplitude (times the seasonal profile)
};

struct MonthlyPlan {
  int period_start, period_end, homog_start, homog_end;  // homog_end 0: not homogenised
  std::vector<MonthlyStep> steps;
};

int month_index(int y, int m) { return (y - 1) * 12 + m; }

// Monthly anomalies: a common climate, a station offset, the planted steps and
// noise. Each homogenised station has one reference section over its
// homogenised years whose relative series is its steps plus its noise.
struct MonthlyNetwork {
  int station_count, year_count, network_start = 1, network_end;
  IntVector period_start, period_end, homog_start, homog_end;
  WorkingBreaks breaks;
  StationYearTable input;
  MonthFlags flags;
  ReferenceSections sections;
  SectionSeries relative;
  Array<float, 3> truth;  // the series as if it had its last segment's level throughout
  Array<float, 3> planted_level, planted_amplitude;  // the corrections to the last segment
  SeasonalTables seasonal = build_seasonal_tables();
  RealVector table = significance_table();

  MonthlyNetwork(int years, const std::vector<MonthlyPlan>& specs, float noise_sd, std::uint32_t seed)
      : station_count(static_cast<int>(specs.size())), year_count(years), network_end(years) {
    const int n = station_count;
    period_start.reset(dim(n));
    period_end.reset(dim(n));
    homog_start.reset(dim(n));
    homog_end.reset(dim(n));
    breaks.reset(n);
    input.reset(dim(n), dim(years), dim(14));
    flags.reset(dim(n), dim(years), dim(12));
    sections.reset(n);
    relative.reset(n, years, 14);
    truth.reset(dim(n), dim(years), dim(12));
    planted_level.reset(dim(n), dim(years), dim(12));
    planted_amplitude.reset(dim(n), dim(years), dim(12));
    Noise noise(seed);
    Array<float, 2> climate(dim(years), dim(12));
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m) climate(y, m) = 0.7f * std::sin(0.5f * static_cast<float>(y + m)) + noise(0.6f);
    for (int s = 1; s <= n; ++s) {
      const MonthlyPlan& sp = specs[s - 1];
      period_start(s) = sp.period_start;
      period_end(s) = sp.period_end;
      homog_start(s) = sp.homog_end == 0 ? years : sp.homog_start;
      homog_end(s) = sp.homog_end;
      if (sp.homog_end == 0) {
        breaks.break_count(s) = -1;
      } else {
        const int count = static_cast<int>(sp.steps.size());
        breaks.break_count(s) = count;
        breaks.break_year(s, 0) = sp.homog_start - 1;
        breaks.break_month(s, 0) = 12;
        for (int b = 1; b <= count; ++b) {
          breaks.break_year(s, b) = sp.steps[b - 1].year;
          breaks.break_month(s, b) = sp.steps[b - 1].month;
          breaks.break_section(s, b) = 1;
        }
        breaks.break_year(s, count + 1) = sp.homog_end;
        breaks.break_month(s, count + 1) = 12;
        sections.section_count(s) = 1;
        sections.section_first(s, 1) = sp.homog_start;
        sections.section_last(s, 1) = sp.homog_end;
        relative.reserve(s, 1);
      }
      const float offset = 0.2f * static_cast<float>(s % 4);
      for (int y = 1; y <= years; ++y)
        for (int m = 1; m <= 12; ++m) {
          float level = 0.0f, amplitude = 0.0f, to_last_level = 0.0f, to_last_amplitude = 0.0f;
          for (const MonthlyStep& st : sp.steps) {
            const bool after = month_index(y, m) > month_index(st.year, st.month);
            (after ? level : to_last_level) += st.level;
            (after ? amplitude : to_last_amplitude) += st.amplitude;
          }
          const float p = seasonal.seasonal_profile(m);
          const float e = noise(noise_sd);
          const float x = climate(y, m) + offset + level + amplitude * p + e;
          input(s, y, m) = x;
          planted_level(s, y, m) = to_last_level;
          planted_amplitude(s, y, m) = to_last_amplitude;
          truth(s, y, m) = x + to_last_level + to_last_amplitude * p;
          flags(s, y, m) = y >= sp.period_start && y <= sp.period_end ? 1 : 10;
          if (sp.homog_end != 0 && y >= sp.homog_start && y <= sp.homog_end)
            relative(s, 1, y, m) = level + amplitude * p + e;
        }
    }
  }
};

// The outputs of one anova1 + anova2 pass.
struct Pass {
  StationYearTable level_corrected, homogenised;
  SectionSeries level_corrected_relative, homogenised_relative;
  Array<float, 3> level_correction, amplitude_correction;
  RealTable level_jump, amplitude_jump, break_sd, section_sd, break_score;
  IntTable break_keep;

  explicit Pass(const MonthlyNetwork& net) {
    const int n = net.station_count, years = net.year_count;
    level_corrected.reset(dim(n), dim(years), dim(14));
    homogenised.reset(dim(n), dim(years), dim(14));
    level_corrected_relative.reset(n, years, 14);
    homogenised_relative.reset(n, years, 14);
    level_correction.reset(dim(n), dim(years), dim(12));
    amplitude_correction.reset(dim(n), dim(years), dim(12));
    level_jump.reset(dim(n), dim(120));
    amplitude_jump.reset(dim(n), dim(120));
    break_sd.reset(dim(n), dim(120));
    section_sd.reset(dim(n), dim(80));
    break_score.reset(dim(n), dim(120));
    break_keep.reset(dim(n), dim(120));
  }

  void level(MonthlyNetwork& net, int mode) {
    anova1(net.station_count, net.year_count, net.network_start, net.network_end, net.period_start, net.period_end,
           net.homog_start, net.homog_end, net.breaks, net.input, level_corrected, net.sections, net.relative,
           level_corrected_relative, net.flags, level_correction, level_jump, break_sd, section_sd, mode);
  }
  void amplitude(MonthlyNetwork& net, int& mode) {
    anova2(net.station_count, net.year_count, net.network_start, net.network_end, net.period_start,
           net.homog_start, net.homog_end, net.breaks, level_corrected, homogenised, net.sections,
           level_corrected_relative, homogenised_relative, amplitude_correction, level_jump, amplitude_jump,
           break_keep, break_score, break_sd, mode, net.table, net.seasonal, 2.236068f);
  }
};

// The double-precision fit of the level model: the level correction of every
// month of the homogenised periods. Intervals are the runs of months between
// marked months (segment ends, December of homog_end and of the year before
// homog_start).
Array<float, 3> reference_level_correction(const MonthlyNetwork& net) {
  const int n = net.station_count, years = net.year_count;
  std::vector<char> marked(years * 12 + 13, 0);
  for (int s = 1; s <= n; ++s) {
    if (net.breaks.break_count(s) < 0) continue;
    for (int i = 1; i <= net.breaks.break_count(s) + 1; ++i)
      marked[month_index(net.breaks.break_year(s, i), net.breaks.break_month(s, i))] = 1;
    marked[month_index(net.homog_end(s), 12)] = 1;
    if (net.homog_start(s) > 1) marked[month_index(net.homog_start(s) - 1, 12)] = 1;
  }
  std::vector<int> interval(years * 12 + 1, 0);
  int k = 0;
  for (int p = 1; p <= years * 12; ++p) {
    if (p == 1 || marked[p - 1]) ++k;
    interval[p] = k - 1;
  }
  const int intervals = k;
  std::vector<int> first(n + 1, 0), last(n + 1, -1);
  int segments = 0;
  for (int s = 1; s <= n; ++s) {
    if (net.breaks.break_count(s) < 0) continue;
    first[s] = segments;
    segments += net.breaks.break_count(s) + 1;
    last[s] = segments - 1;
  }
  const auto segment_of = [&](int s, int p) {
    int g = first[s];
    for (int b = 1; b <= net.breaks.break_count(s); ++b)
      if (p > month_index(net.breaks.break_year(s, b), net.breaks.break_month(s, b))) g = first[s] + b;
    return g;
  };
  test::LeastSquares lsq(intervals + segments);
  for (int s = 1; s <= n; ++s) {
    if (net.breaks.break_count(s) < 0) continue;
    for (int y = net.homog_start(s); y <= net.homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m) {
        const int p = month_index(y, m);
        lsq.observe({interval[p], intervals + segment_of(s, p)}, net.input(s, y, m));
      }
  }
  const std::vector<double> x = lsq.solve(intervals + segments - 1);
  Array<float, 3> out(dim(n), dim(years), dim(12));
  for (int s = 1; s <= n; ++s) {
    if (net.breaks.break_count(s) < 0) continue;
    for (int y = net.homog_start(s); y <= net.homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m)
        out(s, y, m) =
            static_cast<float>(-(x[intervals + segment_of(s, month_index(y, m))] - x[intervals + last[s]]));
  }
  return out;
}

// Ten stations over 60 years, breaks at several months with level and
// amplitude steps of about 1, stations starting and ending at other years.
std::vector<MonthlyPlan> planted_specs() {
  std::vector<MonthlyPlan> specs;
  for (int s = 1; s <= 10; ++s) {
    const float sign = s % 2 ? 1.0f : -1.0f;
    MonthlyPlan sp{1, 60, 1, 60, {}};
    if (s == 3) sp = MonthlyPlan{1, 60, 8, 60, {}};
    if (s == 6) sp = MonthlyPlan{1, 60, 1, 52, {}};
    sp.steps.push_back({18 + 2 * s, 1 + (5 * s) % 12, 0.9f * sign, -1.0f * sign});
    if (s % 3 == 0) sp.steps.push_back({40, 6, -0.8f * sign, 0.0f});
    if (s % 4 == 0) sp.steps.push_back({47, 12, 0.0f, 1.0f});
    specs.push_back(sp);
  }
  return specs;
}

// Tolerance of a jump: five standard errors of the difference of two segment
// means of `months_before` and `months_after` months of noise `sd`.
float jump_tolerance(float sd, int months_before, int months_after) {
  return 5.0f * sd * std::sqrt(1.0f / static_cast<float>(months_before) + 1.0f / static_cast<float>(months_after));
}

TEST(MonthlyAnova, PlantedStepsAreRemovedAndTheJumpsHaveTheirSizes) {
  const float noise_sd = 0.3f;
  MonthlyNetwork net(60, planted_specs(), noise_sd, 7);
  Pass pass(net);
  pass.level(net, 2);
  int mode = 2;
  pass.amplitude(net, mode);
  EXPECT_EQ(mode, 2);

  const float factor = index_per_amplitude(net.seasonal);
  // The seasonality index is a window of 13 months: its noise is about 2.5
  // times that of the monthly values, and its step spreads over a year.
  const float index_sd = 2.5f * noise_sd;
  for (int s = 1; s <= net.station_count; ++s) {
    const int n = net.breaks.break_count(s);
    for (int b = 1; b <= n; ++b) {
      SCOPED_TRACE(testing::Message() << "station " << s << " break " << b);
      const int start = month_index(net.breaks.break_year(s, b - 1), net.breaks.break_month(s, b - 1));
      const int at = month_index(net.breaks.break_year(s, b), net.breaks.break_month(s, b));
      const int end = month_index(net.breaks.break_year(s, b + 1), net.breaks.break_month(s, b + 1));
      // The corrections to the last segment before and after the break.
      const int by = net.breaks.break_year(s, b), bm = net.breaks.break_month(s, b);
      const int ay = at / 12 + 1, am = at % 12 + 1;  // the month after the break
      const float planted_level = net.planted_level(s, by, bm) - net.planted_level(s, ay, am);
      const float planted_amplitude = net.planted_amplitude(s, by, bm) - net.planted_amplitude(s, ay, am);
      EXPECT_NEAR(pass.level_jump(s, b), planted_level, jump_tolerance(noise_sd, at - start, end - at));
      EXPECT_NEAR(pass.amplitude_jump(s, b), factor * planted_amplitude,
                  jump_tolerance(index_sd, at - start, end - at) + 0.05f);
      EXPECT_EQ(pass.break_keep(s, b), 1);
      EXPECT_EQ(pass.break_score(s, b), 0.0f);
    }
    EXPECT_EQ(pass.break_keep(s, n + 1), 1);
  }

  // The level model as a double-precision fit gives the same corrections.
  const Array<float, 3> reference = reference_level_correction(net);
  for (int s = 1; s <= net.station_count; ++s)
    for (int y = net.homog_start(s); y <= net.homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m)
        ASSERT_NEAR(pass.level_correction(s, y, m), reference(s, y, m), 1e-3) << s << " " << y << " " << m;

  // What is left of the steps in the homogenised series: per segment, its
  // mean level and its seasonal amplitude against the series at the level of
  // its last segment. The index takes `factor` of an amplitude step, so that
  // much less of it is removed.
  float profile_energy = 0.0f;
  for (int m = 1; m <= 12; ++m) profile_energy += net.seasonal.seasonal_profile(m) * net.seasonal.seasonal_profile(m);
  for (int s = 1; s <= net.station_count; ++s) {
    for (int b = 1; b <= net.breaks.break_count(s) + 1; ++b) {
      SCOPED_TRACE(testing::Message() << "station " << s << " segment " << b);
      const int start = month_index(net.breaks.break_year(s, b - 1), net.breaks.break_month(s, b - 1));
      const int end = month_index(net.breaks.break_year(s, b), net.breaks.break_month(s, b));
      const int last = net.breaks.break_count(s) + 1;
      const int months_last = month_index(net.breaks.break_year(s, last), 12) -
                              month_index(net.breaks.break_year(s, last - 1), net.breaks.break_month(s, last - 1));
      double level = 0.0, contrast = 0.0;
      for (int p = start + 1; p <= end; ++p) {
        const int y = (p - 1) / 12 + 1, m = (p - 1) % 12 + 1;
        const float r = net.truth(s, y, m) - pass.homogenised(s, y, m);
        level += r;
        contrast += r * net.seasonal.seasonal_profile(m);
      }
      level /= end - start;
      contrast /= (end - start) / 12.0 * profile_energy;  // least-squares amplitude on the profile
      const int ey = net.breaks.break_year(s, b), em = net.breaks.break_month(s, b);
      const float unremoved = (1.0f - factor) * net.planted_amplitude(s, ey, em);
      EXPECT_LT(std::fabs(level), jump_tolerance(noise_sd, end - start, months_last) + 0.03f);
      EXPECT_LT(std::fabs(contrast - unremoved), jump_tolerance(index_sd, end - start, months_last) + 0.05f);
    }
  }

  // The seasonal correction leaves every annual mean alone, also in the years
  // of an amplitude break, where the profile-shaped correction alone would not.
  float largest_shaped_mean = 0.0f;
  for (int s = 1; s <= net.station_count; ++s)
    for (int y = net.homog_start(s); y <= net.homog_end(s); ++y) {
      double change = 0.0, shaped = 0.0;
      for (int m = 1; m <= 12; ++m) {
        change += pass.homogenised(s, y, m) - pass.level_corrected(s, y, m);
        shaped += pass.amplitude_correction(s, y, m) * net.seasonal.seasonal_profile(m);
      }
      EXPECT_NEAR(change / 12.0, 0.0, 1e-5) << s << " " << y;
      largest_shaped_mean = std::max(largest_shaped_mean, static_cast<float>(std::fabs(shaped / 12.0)));
    }
  EXPECT_GT(largest_shaped_mean, 0.01f);

  // Months used by the model are flagged 3.
  for (int s = 1; s <= net.station_count; ++s)
    for (int y = 1; y <= net.year_count; ++y)
      for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(net.flags(s, y, m), y >= net.homog_start(s) && y <= net.homog_end(s) ? 3 : 1);

  // A second run gives the same bits.
  MonthlyNetwork again(60, planted_specs(), noise_sd, 7);
  Pass pass2(again);
  pass2.level(again, 2);
  int mode2 = 2;
  pass2.amplitude(again, mode2);
  EXPECT_EQ(std::memcmp(pass.homogenised.data(), pass2.homogenised.data(), pass.homogenised.size() * sizeof(float)),
            0);
  EXPECT_EQ(std::memcmp(pass.level_correction.data(), pass2.level_correction.data(),
                        pass.level_correction.size() * sizeof(float)),
            0);
}

// Station 2 has a large step, station 3 a tiny one.
std::vector<MonthlyPlan> test_specs(bool with_tiny) {
  std::vector<MonthlyPlan> specs;
  for (int s = 1; s <= 6; ++s) specs.push_back(MonthlyPlan{1, 50, 1, 50, {}});
  specs[1].steps = {{25, 7, 1.0f, 1.0f}};
  if (with_tiny) specs[2].steps = {{30, 3, 0.02f, 0.0f}};
  specs[4].steps = {{20, 12, -1.0f, 0.5f}};
  return specs;
}

TEST(MonthlyAnova, BreakTestRemovesTheTinyStepAndKeepsTheLargeOne) {
  MonthlyNetwork net(50, test_specs(true), 0.3f, 3);
  Pass pass(net);
  pass.level(net, 3);
  // The level-corrected relative series keep only the noise (and the
  // amplitude steps, which the level pass does not touch).
  for (int s : {1, 3, 4, 6}) EXPECT_NEAR(pass.section_sd(s, 1), 0.3f, 0.03f) << s;
  EXPECT_EQ(pass.break_sd(2, 1), pass.section_sd(2, 1));

  int mode = 3;
  pass.amplitude(net, mode);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(pass.break_keep(2, 1), 1);
  EXPECT_GT(pass.break_score(2, 1), 0.566f);
  EXPECT_EQ(pass.break_keep(3, 1), 0);
  EXPECT_LT(pass.break_score(3, 1), 0.566f);
  EXPECT_EQ(pass.break_keep(5, 1), 1);  // tested after the failure too
  EXPECT_GT(pass.break_score(5, 1), 0.566f);
  for (int s : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(pass.break_keep(s, net.breaks.break_count(s) + 1), 1);
  // No amplitude correction in a failed pass; the segments before the first
  // failure keep theirs, the later ones have none.
  for (int s = 1; s <= net.station_count; ++s)
    for (int y = 1; y <= net.year_count; ++y)
      for (int m = 1; m <= 12; ++m) ASSERT_EQ(pass.homogenised(s, y, m), pass.level_corrected(s, y, m));
  EXPECT_NE(pass.amplitude_correction(2, 1, 1), 0.0f);
  EXPECT_EQ(pass.amplitude_correction(5, 1, 1), 0.0f);

  // Without the tiny break the pass succeeds, stays in mode 3 and corrects.
  MonthlyNetwork clean(50, test_specs(false), 0.3f, 3);
  Pass ok(clean);
  ok.level(clean, 3);
  int mode_ok = 3;
  ok.amplitude(clean, mode_ok);
  EXPECT_EQ(mode_ok, 3);
  EXPECT_GT(ok.break_score(2, 1), 0.566f);
  EXPECT_NE(ok.homogenised(2, 1, 1), ok.level_corrected(2, 1, 1));
  EXPECT_NE(ok.amplitude_correction(5, 1, 1), 0.0f);
}

// Which outputs each mode writes: relative series, section noise, break noise.
TEST(MonthlyAnova, ModesDecideWhatTheLevelPassWrites) {
  struct ModeCase {
    int mode;
    bool relative_written, section_sd_recomputed, break_sd_gathered;
  };
  const ModeCase cases[] = {{2, true, false, false}, {3, true, true, true}, {4, false, false, true}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    MonthlyNetwork net(50, test_specs(true), 0.3f, 3);
    Pass pass(net);
    pass.section_sd.fill(-7.0f);
    pass.section_sd(2, 1) = 0.25f;
    pass.break_sd.fill(-8.0f);
    for (int s = 1; s <= net.station_count; ++s) {
      pass.level_corrected_relative.reserve(s, 1);
      for (int y = 1; y <= net.year_count; ++y)
        for (int m = 1; m <= 12; ++m) pass.level_corrected_relative(s, 1, y, m) = -9.0f;
    }
    pass.level(net, c.mode);

    const float expected_relative = pass.level_correction(2, 10, 4) + net.relative(2, 1, 10, 4);
    EXPECT_EQ(pass.level_corrected_relative(2, 1, 10, 4), c.relative_written ? expected_relative : -9.0f);
    if (c.section_sd_recomputed) {
      EXPECT_NEAR(pass.section_sd(3, 1), 0.3f, 0.03f);
    } else {
      EXPECT_EQ(pass.section_sd(2, 1), 0.25f);
      EXPECT_EQ(pass.section_sd(1, 1), -7.0f);
    }
    EXPECT_EQ(pass.break_sd(2, 1), c.break_sd_gathered ? pass.section_sd(2, 1) : -8.0f);
    EXPECT_EQ(pass.break_sd(2, 2), -8.0f);  // beyond the station's breaks
  }
}

// A series of the seasonal profile, its amplitude 1 up to year 5 and 2 from
// year 6, on an offset of 5: the index is `factor` times the amplitude (the
// offset weighs nothing, as the window takes every calendar month once), the
// first half of the first year copies its July, the second half of the last
// year its June.
TEST(SeasonalityIndex, WindowWeighsEveryCalendarMonthOnce) {
  const SeasonalTables t = build_seasonal_tables();
  const float factor = index_per_amplitude(t);
  StationYearTable series(dim(1), dim(12), dim(14));
  for (int y = 1; y <= 12; ++y)
    for (int m = 1; m <= 12; ++m) series(1, y, m) = 5.0f + (y <= 5 ? 1.0f : 2.0f) * t.seasonal_profile(m);
  Array<float, 3> index(dim(1), dim(12), dim(12));
  index.fill(-1.0f);
  seasonality_index(series, 1, 2, 11, t, index);
  for (int y = 1; y <= 12; ++y)
    for (int m = 1; m <= 12; ++m) {
      SCOPED_TRACE(testing::Message() << "year " << y << " month " << m);
      const int p = month_index(y, m);
      if (y < 2 || y > 11) {
        EXPECT_EQ(index(1, y, m), -1.0f);
      } else if (p <= month_index(5, 6)) {  // the window lies in years up to 5
        EXPECT_NEAR(index(1, y, m), factor, 2e-6f);
      } else if (p >= month_index(6, 7)) {
        EXPECT_NEAR(index(1, y, m), 2.0f * factor, 2e-6f);
      }
    }
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(index(1, 2, m), index(1, 2, 7));
  for (int m = 7; m <= 12; ++m) EXPECT_EQ(index(1, 11, m), index(1, 11, 6));
  // Across the change the window mixes the two amplitudes.
  EXPECT_GT(index(1, 5, 12), 1.2f * factor);
  EXPECT_LT(index(1, 5, 12), 1.8f * factor);
}

TEST(MonthlyAnova, LengthsAroundABreakCountMonthsAsFractionsOfAYear) {
  WorkingBreaks breaks(1);
  breaks.break_count(1) = 2;
  const int years[] = {0, 10, 22, 40};
  const int months[] = {12, 6, 12, 12};
  for (int i = 0; i <= 3; ++i) {
    breaks.break_year(1, i) = years[i];
    breaks.break_month(1, i) = months[i];
  }
  float before = 0, after = 0;
  break_segment_lengths(breaks, 1, 1, before, after);
  EXPECT_FLOAT_EQ(before, 9.5f);
  EXPECT_FLOAT_EQ(after, 12.5f);
  break_segment_lengths(breaks, 1, 2, before, after);
  EXPECT_FLOAT_EQ(before, 12.5f);
  EXPECT_FLOAT_EQ(after, 18.0f);
}

TEST(MonthlyModel, CompositionIntervalsChangeWhereTheActiveSegmentsMayChange) {
  struct IntervalCase {
    const char* name;
    int homog_start_2;
    int break_1_year, break_1_month;  // 0: no break
    int break_2_year, break_2_month;
    int intervals;
  };
  const IntervalCase cases[] = {
      {"one interval without breaks", 1, 0, 0, 0, 0, 1},
      {"a later start marks the December before it", 4, 0, 0, 0, 0, 2},
      {"a break ends an interval", 1, 5, 6, 0, 0, 2},
      {"a break in December of a start year counts once", 4, 3, 12, 0, 0, 2},
      {"the same break month in two stations counts once", 1, 5, 6, 5, 6, 2},
      {"two break months", 1, 5, 6, 7, 2, 3},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(c.name);
    IntVector homog_start(dim(3)), homog_end(dim(3));
    WorkingBreaks breaks(3);
    const int starts[] = {1, c.homog_start_2, 1};
    const int by[] = {c.break_1_year, c.break_2_year, 0};
    const int bm[] = {c.break_1_month, c.break_2_month, 0};
    for (int s = 1; s <= 3; ++s) {
      homog_start(s) = starts[s - 1];
      homog_end(s) = 10;
      const int n = by[s - 1] ? 1 : 0;
      breaks.break_count(s) = n;
      breaks.break_year(s, 0) = homog_start(s) - 1;
      breaks.break_month(s, 0) = 12;
      if (n) {
        breaks.break_year(s, 1) = by[s - 1];
        breaks.break_month(s, 1) = bm[s - 1];
      }
      breaks.break_year(s, n + 1) = 10;
      breaks.break_month(s, n + 1) = 12;
    }
    MonthlyModel model(3, 10, 1, 10, homog_start, homog_end, breaks, MarkPolicy::temperature);
    EXPECT_EQ(model.interval_count(), c.intervals);
  }
}

// One station's level correction and its backward extension: the station is
// homogenised from year 20 and its applicable period starts in `period_start`.
struct ExtensionFixture {
  static constexpr int kYears = 80;
  IntVector period_start{dim(1)}, period_end{dim(1)}, homog_start{dim(1)}, homog_end{dim(1)};
  WorkingBreaks breaks{1};
  StationYearTable input{dim(1), dim(kYears), dim(14)}, corrected{dim(1), dim(kYears), dim(14)};
  MonthFlags flags{dim(1), dim(kYears), dim(12)};
  Array<float, 3> correction{dim(1), dim(kYears), dim(12)};

  ExtensionFixture(int start, int end, int hs, int he) {
    period_start(1) = start;
    period_end(1) = end;
    homog_start(1) = hs;
    homog_end(1) = he;
    breaks.break_count(1) = 0;
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m) {
        input(1, y, m) = static_cast<float>(y) + 0.01f * static_cast<float>(m);
        corrected(1, y, m) = input(1, y, m);
        flags(1, y, m) = 1;
      }
  }
  // c1 in January of homog_start, `rest` in the other homogenised months.
  void set_correction(float c1, float rest) {
    for (int y = homog_start(1); y <= homog_end(1); ++y)
      for (int m = 1; m <= 12; ++m) correction(1, y, m) = rest;
    correction(1, homog_start(1), 1) = c1;
  }
  void run() {
    correct_level_series(1, period_start, period_end, homog_start, homog_end, breaks, input, corrected, flags,
                         correction);
  }
  float ramp(int y, int m, float c1, float ext) const {
    const float r = static_cast<float>(12 * (y - (homog_start(1) - 4) - 1) + m) / 36.0f;
    return c1 * r + (1.0f - r) * ext;
  }
};

TEST(MonthlyExtension, ExtensionValueAndRamp) {
  struct Case {
    const char* name;
    int homog_end;
    float c1, rest;
    double ext;  // the value of the years before the ramp
    bool extended;
  };
  const Case cases[] = {
      {"c1 exactly 0.1", 79, 0.1f, 0.1f, 0.1, true},
      {"c1 below 0.1", 79, 0.0999f, 0.5f, 0.0, false},
      {"30-year mean below c1", 79, 0.6f, 0.3f, (0.6 + 359 * 0.3) / 360, true},
      {"29 homogenised years", 48, 0.5f, 0.5f, 0.0, true},
      {"30 homogenised years", 49, 0.5f, 0.5f, 0.5, true},
      {"30-year mean of the opposite sign", 79, 0.5f, -0.2f, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtensionFixture f(10, 79, 20, c.homog_end);
    f.set_correction(c.c1, c.rest);
    f.run();
    const float ext = static_cast<float>(c.ext);
    for (int y = 1; y <= 19; ++y)
      for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(testing::Message() << "year " << y << " month " << m);
        float expected = 0.0f;
        if (c.extended && y >= 9) expected = y <= 16 ? ext : f.ramp(y, m, c.c1, ext);  // year 9: the walk
        EXPECT_NEAR(f.correction(1, y, m), expected, 1e-6f);
        EXPECT_EQ(f.corrected(1, y, m), f.input(1, y, m) + f.correction(1, y, m));
        EXPECT_EQ(f.flags(1, y, m), y == 9 ? 11 : 1);  // walked with or without extension
      }
    EXPECT_EQ(f.corrected(1, 20, 1), f.input(1, 20, 1) + c.c1);
  }
  // The ramp runs from ext three years before homog_start up to c1 in December.
  ExtensionFixture f(10, 79, 20, 48);
  f.set_correction(0.72f, 0.72f);
  f.run();
  EXPECT_FLOAT_EQ(f.correction(1, 17, 1), 0.72f / 36.0f);
  EXPECT_FLOAT_EQ(f.correction(1, 18, 6), 0.36f);
  EXPECT_FLOAT_EQ(f.correction(1, 19, 12), 0.72f);
  EXPECT_EQ(f.correction(1, 16, 12), 0.0f);
}

TEST(MonthlyExtension, WalkOfTheYearBeforeThePeriod) {
  struct Case {
    const char* name;
    float c1;
    std::vector<int> missing;  // months of flag 9 in the walk year
    int stop;                  // the month that ends the walk (0: none)
  };
  const Case cases[] = {
      {"December to September missing", 0.4f, {12, 11, 10, 9}, 9},
      {"missing months apart", 0.4f, {12, 10, 9, 7, 3}, 7},
      {"three missing months", 0.4f, {12, 5, 1}, 0},
      {"no extension, flag walk only", 0.05f, {12, 11, 10, 9}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtensionFixture f(20, 79, 20, 79);  // the period starts with the homogenised years
    f.set_correction(c.c1, c.c1);
    for (int m : c.missing) f.flags(1, 19, m) = 9;
    f.run();
    const bool extended = c.c1 >= 0.1f;
    for (int m = 12; m >= 1; --m) {
      SCOPED_TRACE(testing::Message() << "month " << m);
      const bool missing = std::find(c.missing.begin(), c.missing.end(), m) != c.missing.end();
      const bool reached = m >= c.stop;
      const bool walked = reached && m != c.stop;
      EXPECT_EQ(f.flags(1, 19, m), walked && !missing ? 11 : (missing ? 9 : 1));
      const float correction = extended && walked ? c.c1 : 0.0f;
      EXPECT_EQ(f.correction(1, 19, m), correction);
      EXPECT_EQ(f.corrected(1, 19, m), f.input(1, 19, m) + (missing ? 0.0f : correction));
    }
  }
  // A station without an applicable period is not walked.
  ExtensionFixture none(80, 0, 80, 0);
  none.breaks.break_count(1) = -1;
  none.run();
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(none.flags(1, 79, m), 1);
    EXPECT_EQ(none.correction(1, 79, m), 0.0f);
  }
}

// The walks of both corrections in a whole pass: station 1's period starts in
// year 6, its homogenised years in 11, and year 5 has missing months; station
// 7 is not homogenised but walked; station 8 has no applicable period.
TEST(MonthlyAnova, BackwardExtensionOfLevelAndAmplitude) {
  std::vector<MonthlyPlan> specs;
  for (int s = 1; s <= 6; ++s) specs.push_back(MonthlyPlan{1, 60, 1, 60, {{15 + 5 * s, 6, 0.3f, -0.2f}}});
  specs[0] = MonthlyPlan{6, 60, 11, 60, {{45, 6, 1.0f, 1.5f}}};
  specs.push_back(MonthlyPlan{3, 60, 0, 0, {}});
  specs.push_back(MonthlyPlan{60, 0, 0, 0, {}});
  MonthlyNetwork net(60, specs, 0.2f, 13);
  for (int m : {12, 10, 9, 8}) {
    net.flags(1, 5, m) = 9;
    net.input(1, 5, m) = -999.9f;
  }
  Pass pass(net);
  pass.level(net, 2);
  int mode = 2;
  pass.amplitude(net, mode);

  // Level: c1 about +1 (the later segment is 1 higher) and the 30-year mean
  // the same, so the years from period_start take about c1.
  const float c1 = pass.level_correction(1, 11, 1);
  ASSERT_NEAR(c1, 1.0f, 0.1f);
  const float c = pass.level_correction(1, 6, 1);
  EXPECT_NEAR(c, c1, 1e-5f);
  EXPECT_NEAR(pass.level_correction(1, 10, 12), c1, 1e-5f);
  EXPECT_EQ(pass.level_corrected(1, 6, 1), net.input(1, 6, 1) + c);
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(testing::Message() << "month " << m);
    const bool missing = m == 12 || m == 10 || m == 9 || m == 8;
    EXPECT_EQ(pass.level_correction(1, 5, m), m >= 9 ? c : 0.0f);
    EXPECT_EQ(net.flags(1, 5, m), m == 11 ? 11 : (missing ? 9 : 10));
    EXPECT_EQ(net.flags(7, 2, m), 11);
    EXPECT_EQ(net.flags(8, 59, m), 10);
  }
  EXPECT_EQ(pass.level_corrected(1, 5, 11), net.input(1, 5, 11) + c);

  // Amplitude: the same walk over the level-corrected values, missing below
  // -99, the fourth missing month (August) reset to 0.
  const float a1 = pass.amplitude_correction(1, 11, 1);
  ASSERT_NEAR(a1, 1.5f * index_per_amplitude(net.seasonal), 0.2f);
  const float a = pass.amplitude_correction(1, 6, 1);
  EXPECT_NEAR(a, a1, 1e-5f);
  const RealVector& p = net.seasonal.seasonal_profile;
  EXPECT_EQ(pass.homogenised(1, 6, 3), pass.level_corrected(1, 6, 3) + a * p(3));
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(testing::Message() << "month " << m);
    EXPECT_EQ(pass.amplitude_correction(1, 5, m), m >= 9 ? a : 0.0f);
    const bool missing = m == 12 || m == 10 || m == 9 || m == 8;
    const bool walked = m >= 9 && !missing;
    EXPECT_EQ(pass.homogenised(1, 5, m), pass.level_corrected(1, 5, m) + (walked ? a * p(m) : 0.0f));
  }
  // Years after homog_end and before the extension keep their values.
  EXPECT_EQ(pass.homogenised(1, 3, 5), net.input(1, 3, 5));
  EXPECT_EQ(pass.homogenised(7, 30, 5), net.input(7, 30, 5));
}

}  // namespace
}  // namespace homog
