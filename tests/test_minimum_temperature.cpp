// The minimum-temperature routines where their own parameters decide: the
// level ANOVA with its break test and its modes, the plain-cost short-term
// search and secondary detection with their thresholds, the one-series
// pre-detection and its column, and the break records of the final output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core.h"
#include "dailytemp.h"
#include "dailytmin.h"
#include "noise.h"
#include "section_net.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

RealVector example_table() {
  RealVector table(dim(200));
  std::istringstream in(test::example_attab());
  for (int i = 1; i <= 200; ++i) in >> table(i);
  return table;
}

int month_index(int y, int m) { return (y - 1) * 12 + m; }

// ------------------------------------------------------------ level ANOVA

// A planted level step: after month `month` of year `year` the series is
// `step` higher.
struct LevelStep {
  int year, month;
  float step;
  int section = 1;
};

struct StationPlan {
  int period_start, period_end, homog_start, homog_end;  // homog_end 0: not homogenised
  std::vector<LevelStep> steps;
  std::vector<std::pair<int, int>> sections;  // first and last year
};

// A network for anovau: a common climate, station offsets, the planted steps
// and noise; months outside the period carry values with flag 10. The relative
// series of every section is the series less the climate (offset, steps and
// noise); elements 13 and 14 hold sentinels in every table.
struct LevelNetwork {
  static constexpr float kSentinel13 = -4321.0f;
  static constexpr float kSentinel14 = 1234.5f;

  int S, Y;
  IntVector period_start, period_end, homog_start, homog_end;
  WorkingBreaks breaks;
  StationYearTable input, homogenised;
  MonthFlags flags;
  ReferenceSections sections;
  SectionSeries relative, corrected_relative;
  RealTable break_score, level_jump, section_sd;
  IntTable break_keep;
  Array<float, 3> level_correction;
  RealVector table = example_table();
  int anova_mode = 0;

  LevelNetwork(int years, const std::vector<StationPlan>& plans, float noise_sd, std::uint32_t seed)
      : S(static_cast<int>(plans.size())),
        Y(years),
        period_start(dim(S)),
        period_end(dim(S)),
        homog_start(dim(S)),
        homog_end(dim(S)),
        breaks(S),
        input(dim(S), dim(Y), dim(14)),
        homogenised(dim(S), dim(Y), dim(14)),
        flags(dim(S), dim(Y), dim(12)),
        sections(S),
        relative(S, Y, 14),
        corrected_relative(S, Y, 14),
        break_score(dim(S), dim(kBreakSlots)),
        level_jump(dim(S), dim(kBreakSlots)),
        section_sd(dim(S), dim(kMaxSections)),
        break_keep(dim(S), dim(kBreakSlots)),
        level_correction(dim(S), dim(Y), dim(12)) {
    test::Noise noise(seed);
    std::vector<float> climate(static_cast<std::size_t>(Y) * 12);
    for (float& c : climate) c = noise(1.0f);
    for (int s = 1; s <= S; ++s) {
      const StationPlan& plan = plans[s - 1];
      period_start(s) = plan.period_start;
      period_end(s) = plan.period_end;
      homog_start(s) = plan.homog_end == 0 ? Y : plan.homog_start;
      homog_end(s) = plan.homog_end;
      const int n = static_cast<int>(plan.steps.size());
      breaks.break_count(s) = plan.homog_end == 0 ? -1 : n;
      if (plan.homog_end != 0) {
        breaks.break_year(s, 0) = plan.homog_start - 1;
        breaks.break_month(s, 0) = 12;
        for (int b = 1; b <= n; ++b) {
          breaks.break_year(s, b) = plan.steps[b - 1].year;
          breaks.break_month(s, b) = plan.steps[b - 1].month;
          breaks.break_section(s, b) = plan.steps[b - 1].section;
        }
        breaks.break_year(s, n + 1) = plan.homog_end;
        breaks.break_month(s, n + 1) = 12;
        sections.section_count(s) = static_cast<int>(plan.sections.size());
        for (int g = 1; g <= sections.section_count(s); ++g) {
          sections.section_first(s, g) = plan.sections[g - 1].first;
          sections.section_last(s, g) = plan.sections[g - 1].second;
        }
        relative.reserve(s, sections.section_count(s));
        corrected_relative.reserve(s, sections.section_count(s));
      }
      const float offset = 0.3f * static_cast<float>(s);
      for (int y = 1; y <= Y; ++y) {
        for (int m = 1; m <= 12; ++m) {
          float level = offset;
          for (const LevelStep& st : plan.steps)
            if (month_index(y, m) > month_index(st.year, st.month)) level += st.step;
          const float local = level + noise(noise_sd);
          const bool inside = y >= plan.period_start && y <= plan.period_end;
          input(s, y, m) = climate[month_index(y, m) - 1] + local;
          flags(s, y, m) = inside ? kFlagValid : kFlagValidOutside;
          for (int g = 1; g <= sections.section_count(s); ++g) relative(s, g, y, m) = local;
        }
        input(s, y, 13) = homogenised(s, y, 13) = kSentinel13;
        input(s, y, 14) = homogenised(s, y, 14) = kSentinel14;
        for (int g = 1; g <= sections.section_count(s); ++g) {
          relative(s, g, y, 13) = corrected_relative(s, g, y, 13) = kSentinel13;
          relative(s, g, y, 14) = corrected_relative(s, g, y, 14) = kSentinel14;
        }
      }
    }
  }

  void run(int mode) {
    anova_mode = mode;
    anovau(S, Y, 1, Y, period_start, period_end, homog_start, homog_end, breaks, input, homogenised, sections,
           relative, corrected_relative, flags, break_score, break_keep, level_correction, level_jump, section_sd,
           table, anova_mode);
  }

  float expected_score(int s, int b) const {
    const auto years = [&](int from, int to) {
      return static_cast<float>(breaks.break_year(s, to) - breaks.break_year(s, from)) +
             static_cast<float>(breaks.break_month(s, to) - breaks.break_month(s, from)) / 12.0f;
    };
    const float before = years(b - 1, b), after = years(b, b + 1);
    return tproba(before, after, std::fabs(level_jump(s, b)), section_sd(s, breaks.break_section(s, b)), table);
  }

  // Elements 13 and 14 of every station-year table and relative series as
  // the network was built.
  void expect_annual_elements_untouched() const {
    int changed = 0;
    for (int s = 1; s <= S; ++s)
      for (int y = 1; y <= Y; ++y) {
        changed += homogenised(s, y, 13) != kSentinel13 || homogenised(s, y, 14) != kSentinel14;
        for (int g = 1; g <= sections.section_count(s); ++g)
          changed += corrected_relative(s, g, y, 13) != kSentinel13 || corrected_relative(s, g, y, 14) != kSentinel14;
      }
    EXPECT_EQ(changed, 0);
  }
};

// Station 1: a tiny step after June of year 8 (it fails the test) and a large
// one after December of year 18. Station 2: period from year 3, homogenised
// from year 6, a large step after March of year 15 tested on its second
// section; its first section starts before homog_start. Station 3 without a
// break; station 4 not homogenised.
std::vector<StationPlan> mode_table_network() {
  return {
      {1, 30, 1, 30, {{8, 6, 0.01f}, {18, 12, 1.2f}}, {{1, 30}}},
      {3, 30, 6, 30, {{15, 3, -1.0f, 2}}, {{3, 30}, {6, 25}}},
      {1, 30, 1, 30, {}, {{1, 30}}},
      {1, 30, 30, 0, {}, {}},
  };
}

constexpr int kUnwrittenKeep = 7;
constexpr float kUnwrittenScore = 9.5f;
constexpr float kUnwrittenSd = 0.333f;
constexpr float kUnwrittenRelative = 42.0f;

void mark_unwritten(LevelNetwork& net) {
  net.break_keep.fill(kUnwrittenKeep);
  net.break_score.fill(kUnwrittenScore);
  net.section_sd.fill(kUnwrittenSd);
  for (int s = 1; s <= net.S; ++s)
    for (int g = 1; g <= net.sections.section_count(s); ++g)
      for (int y = 1; y <= net.Y; ++y)
        for (int m = 1; m <= 12; ++m) net.corrected_relative(s, g, y, m) = kUnwrittenRelative;
}

int months_where(const LevelNetwork& net, const std::function<bool(int, int, int)>& pred) {
  int count = 0;
  for (int s = 1; s <= net.S; ++s)
    for (int y = 1; y <= net.Y; ++y)
      for (int m = 1; m <= 12; ++m) count += pred(s, y, m);
  return count;
}

// The relative series corrected by the pass's correction before its
// extension: in years before homog_start (correction 0 then) the relative
// series itself.
void expect_relative_corrected(const LevelNetwork& net) {
  int wrong = 0;
  for (int s = 1; s <= net.S; ++s)
    for (int g = 1; g <= net.sections.section_count(s); ++g)
      for (int y = net.sections.section_first(s, g); y <= net.sections.section_last(s, g); ++y)
        for (int m = 1; m <= 12; ++m) {
          const float c = y < net.homog_start(s) ? 0.0f : net.level_correction(s, y, m);
          wrong += net.corrected_relative(s, g, y, m) != c + net.relative(s, g, y, m);
        }
  EXPECT_EQ(wrong, 0);
}

TEST(LevelAnova, FirstPassCorrectsWithoutTesting) {
  LevelNetwork net(30, mode_table_network(), 0.1f, 3);
  mark_unwritten(net);
  net.run(kAnovaFirstPass);
  EXPECT_EQ(net.anova_mode, kAnovaFirstPass);
  // Only the closing slots of the homogenised stations are written.
  EXPECT_EQ(net.break_keep(1, 3), 1);
  EXPECT_EQ(net.break_keep(2, 2), 1);
  EXPECT_EQ(net.break_keep(3, 1), 1);
  int keeps_written = 0, scores_written = 0;
  for (int s = 1; s <= net.S; ++s)
    for (int b = 1; b <= kBreakSlots; ++b) {
      const bool closing = net.breaks.break_count(s) >= 0 && b == net.breaks.break_count(s) + 1;
      keeps_written += !closing && net.break_keep(s, b) != kUnwrittenKeep;
      scores_written += net.break_score(s, b) != kUnwrittenScore;
    }
  EXPECT_EQ(keeps_written, 0);
  EXPECT_EQ(scores_written, 0);
  int noise_written = 0;
  for (int s = 1; s <= net.S; ++s)
    for (int g = 1; g <= kMaxSections; ++g) noise_written += net.section_sd(s, g) != kUnwrittenSd;
  EXPECT_EQ(noise_written, 0);
  expect_relative_corrected(net);

  // The series is corrected and extended: station 2's correction ramps into
  // the years 3..5 before homog_start, and the year before its period is
  // walked; section 1 of station 2 nevertheless keeps the plain relative
  // series there.
  EXPECT_NEAR(net.level_jump(1, 2), 1.2f, 0.05f);
  EXPECT_NEAR(net.level_jump(2, 1), -1.0f, 0.05f);
  EXPECT_NEAR(net.level_correction(2, 6, 1), -1.0f, 0.05f);
  EXPECT_NE(net.level_correction(2, 5, 12), 0.0f);
  EXPECT_EQ(net.corrected_relative(2, 1, 5, 12), net.relative(2, 1, 5, 12));
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(net.flags(2, 2, m), kFlagWalked) << m;
  EXPECT_EQ(net.homogenised(2, 5, 12), net.input(2, 5, 12) + net.level_correction(2, 5, 12));
  EXPECT_EQ(net.homogenised(1, 3, 4), net.input(1, 3, 4) + net.level_correction(1, 3, 4));
  net.expect_annual_elements_untouched();
}

TEST(LevelAnova, EvaluationPassTestsEveryBreakAndCorrectsNothingAfterAFailure) {
  LevelNetwork net(30, mode_table_network(), 0.1f, 3);
  mark_unwritten(net);
  net.run(kAnovaEvaluation);
  EXPECT_EQ(net.anova_mode, kAnovaLevelFailed);
  // The noise is recomputed from the corrected relative series of each section.
  for (int s = 1; s <= 3; ++s)
    for (int g = 1; g <= net.sections.section_count(s); ++g) {
      std::vector<float> values;
      for (int y = net.sections.section_first(s, g); y <= net.sections.section_last(s, g); ++y)
        for (int m = 1; m <= 12; ++m) values.push_back(net.corrected_relative(s, g, y, m));
      float mean = 0.0f, sd = 0.0f;
      atlszor(values.data(), static_cast<int>(values.size()), mean, sd);
      EXPECT_EQ(net.section_sd(s, g), sd) << "station " << s << " section " << g;
    }
  expect_relative_corrected(net);
  // The tiny step fails; the breaks tested after it are tested all the same.
  const struct {
    int s, b, keep;
  } tested[] = {{1, 1, 0}, {1, 2, 1}, {2, 1, 1}};
  for (const auto& t : tested) {
    SCOPED_TRACE(testing::Message() << "station " << t.s << " break " << t.b);
    EXPECT_EQ(net.break_keep(t.s, t.b), t.keep);
    EXPECT_EQ(net.break_score(t.s, t.b), net.expected_score(t.s, t.b));
  }
  EXPECT_LT(net.break_score(1, 1), 0.476f);
  // A failing pass leaves the series as input, the correction without its
  // extension and no walked year.
  EXPECT_EQ(months_where(net, [&](int s, int y, int m) { return net.homogenised(s, y, m) != net.input(s, y, m); }),
            0);
  EXPECT_NEAR(net.level_correction(2, 6, 1), -1.0f, 0.05f);
  for (int y = 1; y <= 5; ++y)
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(net.level_correction(2, y, m), 0.0f) << y << " " << m;
  EXPECT_EQ(months_where(net, [&](int s, int y, int m) { return net.flags(s, y, m) == kFlagWalked; }), 0);
  net.expect_annual_elements_untouched();
}

// After the removal of station 1's tiny step: the relative series and the
// noise stay as the pass in mode 3 left them, and each break is tested with
// the noise of its own section through the shortened list.
TEST(LevelAnova, RerunTestsWithTheKeptNoise) {
  std::vector<StationPlan> plans = mode_table_network();
  plans[0].steps.erase(plans[0].steps.begin());
  for (const bool noisy_second_section : {false, true}) {
    SCOPED_TRACE(noisy_second_section ? "station 2's section 2 noisy" : "small noise everywhere");
    LevelNetwork net(30, plans, 0.1f, 3);
    mark_unwritten(net);
    net.section_sd.fill(0.1f);
    if (noisy_second_section) net.section_sd(2, 2) = 50.0f;
    net.run(kAnovaFailed);
    int relative_written = 0;
    for (int s = 1; s <= net.S; ++s)
      for (int g = 1; g <= net.sections.section_count(s); ++g)
        for (int y = 1; y <= net.Y; ++y)
          for (int m = 1; m <= 12; ++m) relative_written += net.corrected_relative(s, g, y, m) != kUnwrittenRelative;
    EXPECT_EQ(relative_written, 0);
    EXPECT_EQ(net.section_sd(1, 1), 0.1f);
    EXPECT_EQ(net.section_sd(2, 2), noisy_second_section ? 50.0f : 0.1f);
    EXPECT_EQ(net.break_keep(1, 1), 1);
    EXPECT_EQ(net.break_score(1, 1), net.expected_score(1, 1));
    EXPECT_EQ(net.break_keep(2, 1), noisy_second_section ? 0 : 1);
    EXPECT_EQ(net.break_score(2, 1), net.expected_score(2, 1));
    EXPECT_EQ(net.anova_mode, noisy_second_section ? kAnovaLevelFailed : kAnovaFailed);
    const int corrected =
        months_where(net, [&](int s, int y, int m) { return net.homogenised(s, y, m) != net.input(s, y, m); });
    if (noisy_second_section)
      EXPECT_EQ(corrected, 0);
    else
      EXPECT_GT(corrected, 0);
    net.expect_annual_elements_untouched();
  }
}

// 10 + 10 years, |jump| 0.3 and noise 0.4: the score is table(18) x 2.1213 x
// 0.75. table(18) is set to put it just above and just below the threshold.
TEST(LevelAnova, ScoreAtTheThreshold) {
  const std::vector<StationPlan> plans = {
      {1, 20, 1, 20, {{10, 12, 0.3f}}, {{1, 20}}},
      {1, 20, 1, 20, {}, {{1, 20}}},
      {1, 20, 1, 20, {}, {{1, 20}}},
  };
  LevelNetwork net(20, plans, 0.0f, 9);
  net.section_sd.fill(0.4f);
  net.run(kAnovaFailed);
  const float jump = std::fabs(net.level_jump(1, 1));
  ASSERT_NEAR(jump, 0.3f, 1e-4f);
  const auto score_with = [&](float entry) {
    RealVector t = net.table.clone();
    t(18) = entry;
    return tproba(10.0f, 10.0f, jump, 0.4f, t);
  };
  EXPECT_NEAR(score_with(1.0f), 2.1213f * 0.75f, 1e-3f);
  // The smallest table entry whose score reaches the threshold, and its
  // neighbours below and above.
  float entry = 0.476f / score_with(1.0f);
  while (score_with(entry) >= 0.476f) entry = std::nextafter(entry, 0.0f);
  while (score_with(entry) < 0.476f) entry = std::nextafter(entry, 1.0f);
  float above = entry;
  while (score_with(above) <= 0.476f) above = std::nextafter(above, 1.0f);
  const float below = std::nextafter(entry, 0.0f);
  const struct {
    const char* name;
    float entry;
    int keep;
    int mode;
  } cases[] = {{"just below", below, 0, kAnovaLevelFailed}, {"just above", above, 1, kAnovaFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net.table(18) = c.entry;
    net.run(kAnovaFailed);
    EXPECT_EQ(net.break_score(1, 1), score_with(c.entry));
    EXPECT_EQ(net.break_keep(1, 1), c.keep);
    EXPECT_EQ(net.anova_mode, c.mode);
  }

  // The test itself keeps a score of exactly 0.476 (a table entry and a noise
  // a few steps of 32-bit resolution from the above give it) and a score that
  // is not a number.
  float noise = 0.4f;
  bool exact = false;
  for (int i = 0; i < 64 && !exact; ++i) {
    net.table(18) = entry;
    noise = 0.4f;
    for (int k = 0; k < 64 && !exact; ++k) {
      exact = tproba(10.0f, 10.0f, jump, noise, net.table) == 0.476f;
      if (!exact) noise = std::nextafter(noise, 1.0f);
    }
    if (!exact) entry = std::nextafter(entry, 1.0f);
  }
  ASSERT_TRUE(exact);
  int keep = -1;
  float score = -1.0f;
  EXPECT_FALSE(break_test(10.0f, 10.0f, jump, noise, net.table, 0.476f, keep, score));
  EXPECT_EQ(keep, 1);
  EXPECT_EQ(score, 0.476f);
  EXPECT_FALSE(
      break_test(10.0f, 10.0f, std::numeric_limits<float>::quiet_NaN(), 0.4f, net.table, 0.476f, keep, score));
  EXPECT_EQ(keep, 1);
  EXPECT_TRUE(std::isnan(score));
}


// ------------------------------------------------ short-term inhomogeneities

// One station, one section over 30 years of months alternating +1 and -1
// (every 24-month comparison window averages 0) and a 3-month stretch raised
// so that its standardised mean stands `height` above both comparison windows.
// The plain window weight is height^2 x 3^0.75: 3.6 gives 29.5, below the
// threshold 30, and 3.7 gives 31.2, in summer as in spring.
TEST(PlainShortTermSearch, ThreeMonthStretchAtTheThreshold) {
  struct Case {
    const char* name;
    int first_month;  // of year 15
    double height;
    bool found;
  };
  const Case cases[] = {
      {"summer, 3.6", 6, 3.6, false}, {"summer, 3.7", 6, 3.7, true},
      {"spring, 3.6", 3, 3.6, false}, {"spring, 3.7", 3, 3.7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int kYears = 30;
    const int first = month_index(15, c.first_month);
    const auto background = [](int k) { return k % 2 == 0 ? 1.0 : -1.0; };
    // The raise h that puts the stretch's standardised mean c.height above
    // the comparison windows, with the section's population deviation.
    const auto standing = [&](double h) {
      double sum = 0.0, squares = 0.0, inside = 0.0;
      for (int k = 1; k <= 12 * kYears; ++k) {
        const double x = background(k) + (k >= first && k < first + 3 ? h : 0.0);
        sum += x;
        squares += x * x;
        if (k >= first && k < first + 3) inside += x;
      }
      const double mean = sum / (12 * kYears);
      return (inside / 3.0) / std::sqrt(squares / (12 * kYears) - mean * mean);
    };
    double low = 0.0, high = 20.0;
    for (int i = 0; i < 100; ++i) (standing(0.5 * (low + high)) < c.height ? low : high) = 0.5 * (low + high);

    test::SectionNet net(1, kYears);
    const int g = net.add_section(1, 1, kYears);
    net.set_months(1, g, [&](int k) {
      return static_cast<float>(background(k) + (k >= first && k < first + 3 ? low : 0.0));
    });
    IntVector quality(dim(1)), period_start(dim(1)), period_end(dim(1));
    quality(1) = 10;
    period_start(1) = 1;
    period_end(1) = kYears;
    MonthFlags flags(dim(1), dim(kYears), dim(12));
    flags.fill(kFlagAccepted);
    ShortBreakList short_breaks(1);
    outlplu(1, kYears, quality, period_start, period_end, net.sections, net.relative_series, flags, short_breaks,
            kMinimumTemperatureTuning, 1);
    std::vector<int> flagged;
    for (int k = 1; k <= 12 * kYears; ++k)
      if (flags(1, (k - 1) / 12 + 1, (k - 1) % 12 + 1) != kFlagAccepted) flagged.push_back(k);
    const std::vector<int> stretch = {first, first + 1, first + 2};
    EXPECT_EQ(flagged, c.found ? stretch : std::vector<int>{});
    for (int k : flagged) EXPECT_EQ(flags(1, (k - 1) / 12 + 1, (k - 1) % 12 + 1), kFlagOutlierRun) << k;
    EXPECT_EQ(short_breaks.short_break_count(1), 0);
  }
}

// ---------------------------------------------------- secondary detection

// A block of 45 months of +1.45 in 20 years of small noise: its 5-month z
// lies between 2.0 and 2.15 and its 10-month mean between 1.4 and 1.5. With
// the thresholds of the mean and maximum temperature (2.0 and 1.4) the window
// around it is cut and its shift found; with those of the minimum temperature
// (2.15 and 1.5) the search ends at once. The penalty is 2.0 in both.
TEST(PlainSecondaryDetection, ThresholdsOfTheCandidate) {
  constexpr int kYears = 20;
  constexpr int kFirst = 101, kLast = 145;
  test::SectionNet net(1, kYears);
  const int g = net.add_section(1, 1, kYears);
  test::Noise noise(17);
  net.set_months(1, g, [&](int k) { return (k >= kFirst && k <= kLast ? 1.45f : 0.0f) + noise(0.01f); });

  // The candidate statistics as the search forms them.
  std::vector<float> values;
  for (int k = 1; k <= 12 * kYears; ++k) values.push_back(net.relative_series(1, g, (k - 1) / 12 + 1, (k - 1) % 12 + 1));
  float mean = 0.0f, sd = 0.0f;
  atlszor(values.data(), static_cast<int>(values.size()), mean, sd);
  float z_best = 0.0f, m_best = 0.0f;
  for (int i = 1; i + 4 <= 12 * kYears; ++i) {
    float five = 0.0f;
    for (int k = i; k < i + 5; ++k) five += 0.2f * values[k - 1];
    z_best = std::max(z_best, std::fabs((five - mean) / sd));
    if (i + 9 <= 12 * kYears) {
      float ten = 0.0f;
      for (int k = i; k < i + 10; ++k) ten += values[k - 1];
      m_best = std::max(m_best, std::fabs(ten / 10.0f));
    }
  }
  ASSERT_GE(z_best, 2.0f);
  ASSERT_LT(z_best, 2.15f);
  ASSERT_GE(m_best, 1.4f);
  ASSERT_LT(m_best, 1.5f);

  for (const bool minimum_temperature : {false, true}) {
    SCOPED_TRACE(minimum_temperature ? "2.15 and 1.5" : "2.0 and 1.4");
    Tuning tuning = kMinimumTemperatureTuning;
    if (!minimum_temperature) {
      tuning.secondary_z_threshold = kTemperatureTuning.secondary_z_threshold;
      tuning.secondary_mean_threshold = kTemperatureTuning.secondary_mean_threshold;
    }
    ASSERT_EQ(tuning.secondary_penalty, 2.0f);
    WorkingBreaks breaks(1);
    breaks.break_count(1) = 0;
    breaks.break_year(1, 1) = kYears;
    breaks.break_month(1, 1) = 12;
    IntVector homog_start(dim(1)), homog_end(dim(1));
    homog_start(1) = 1;
    homog_end(1) = kYears;
    MonthFlags flags(dim(1), dim(kYears), dim(12));
    flags.fill(kFlagUsed);
    ShortBreakList short_breaks(1);
    secondeu(1, kYears, short_breaks, breaks, homog_start, homog_end, net.sections, net.relative_series, flags,
             tuning, 1);
    std::vector<int> found;
    for (int k = 1; k <= short_breaks.short_break_count(1); ++k) found.push_back(short_breaks.short_break_position(1, k));
    if (minimum_temperature) {
      EXPECT_EQ(found, std::vector<int>{});
    } else {
      ASSERT_FALSE(found.empty());
      for (int p : found) EXPECT_TRUE(p == kFirst - 1 || p == kLast) << p;
    }
  }
}

// ------------------------------------------------------ pre-detection

struct Detected {
  int count = -7;
  std::vector<int> list;  // slots 0..n + 1
  std::vector<float> sizes;
  std::vector<int> sections;
  int covered_start = 0, covered_end = 0;
};

Detected predetect(const test::SectionNet& net, int column) {
  IntVector covered_start(dim(1)), covered_end(dim(1));
  IntTable list(dim(1), dim(0, kAnnualBreakSlots));
  RealTable size(dim(1), dim(kAnnualBreakSlots));
  IntTable section(dim(1), dim(kAnnualBreakSlots));
  Detected d;
  const Tuning& t = kMinimumTemperatureTuning;
  predetu(net.years, 1, covered_start, covered_end, d.count, list, net.sections, net.relative_series, size, section,
          t.detection_window, t.penalty_ceiling, t.penalty_drop, t.penalty_exponent, column);
  for (int e = 0; e <= d.count + 1; ++e) d.list.push_back(list(1, e));
  for (int e = 1; e <= d.count; ++e) {
    d.sizes.push_back(size(1, e));
    d.sections.push_back(section(1, e));
  }
  d.covered_start = covered_start(1);
  d.covered_end = covered_end(1);
  return d;
}

// Element 13 alone is segmented: its level step is found with the squared
// shift as its size, a step of element 14 alone is not seen.
TEST(OneSeriesPredetection, LevelStepOfElement13) {
  struct Case {
    const char* name;
    float step_13, step_14;
    std::vector<int> breaks;
  };
  const Case cases[] = {
      {"a step in element 13", 1.2f, 0.0f, {18}},
      {"a step in element 14 alone", 0.0f, 3.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::SectionNet net(1, 40);
    test::Noise noise(21);
    const int g = net.add_section(1, 1, 40);
    net.set(1, g, 13, [&](int y) { return (y > 18 ? c.step_13 : 0.0f) + noise(0.05f); });
    net.set(1, g, 14, [&](int y) { return (y > 18 ? c.step_14 : 0.0f) + noise(0.05f); });
    const Detected d = predetect(net, 13);
    std::vector<int> breaks(d.list.begin() + 1, d.list.end() - 1);
    EXPECT_EQ(breaks, c.breaks);
    if (breaks.size() != 1) continue;
    float before = 0.0f, after = 0.0f;
    for (int y = 1; y <= 18; ++y) before += net.relative_series(1, g, y, 13);
    for (int y = 19; y <= 40; ++y) after += net.relative_series(1, g, y, 13);
    const float shift = after / 22.0f - before / 18.0f;
    EXPECT_NEAR(d.sizes[0], shift * shift, 1e-4f);
  }
}

// Column 1 of a two-element table is read as column 13 of a 14-element one:
// the same list, sizes, sections and coverage. Column 2 and column 14 hold
// steps of their own that must not be seen.
TEST(OneSeriesPredetection, AnyColumnOfAnyExtent) {
  test::SectionNet full(1, 60);
  test::SectionNet pair(1, 60, 2);
  test::Noise noise(33);
  const std::vector<std::pair<int, int>> sections = {{1, 45}, {20, 60}};
  for (const auto& [first, last] : sections) {
    const int g = full.add_section(1, first, last, 2.5f);
    pair.add_section(1, first, last, 2.5f);
    for (int y = first; y <= last; ++y) {
      const float level = (y > 15 ? 1.0f : 0.0f) - (y > 40 ? 1.4f : 0.0f) + noise(0.1f);
      const float other = (y > 30 ? 4.0f : 0.0f) + noise(0.1f);
      full.relative_series(1, g, y, 13) = pair.relative_series(1, g, y, 1) = level;
      full.relative_series(1, g, y, 14) = pair.relative_series(1, g, y, 2) = other;
    }
  }
  const Detected a = predetect(full, 13);
  const Detected b = predetect(pair, 1);
  EXPECT_EQ(a.list, (std::vector<int>{0, 15, 40, 60}));
  EXPECT_EQ(b.count, a.count);
  EXPECT_EQ(b.list, a.list);
  EXPECT_EQ(b.sizes, a.sizes);
  EXPECT_EQ(b.sections, a.sections);
  EXPECT_EQ(b.covered_start, a.covered_start);
  EXPECT_EQ(b.covered_end, a.covered_end);
}

// ------------------------------------------------------------ final output

using test::lines_of;

// Station 1 with four breaks (the third in year index 40, June, with a level
// jump of -0.734; the others of 10000, -1000 and -999.99), station 2
// homogenised without a break, station 3 not homogenised. Every result file
// is chosen, with the one-column files.
struct FinalNetwork {
  static constexpr int S = 3, Y = 45, kOffset = 1947;
  IntVector period_start{dim(S)}, period_end{dim(S)}, homog_start{dim(S)}, homog_end{dim(S)};
  WorkingBreaks breaks{S};
  RealTable level_jump{dim(S), dim(kBreakSlots)}, amplitude_jump{dim(S), dim(kBreakSlots)};
  StationYearTable homogenised{dim(S), dim(Y), dim(14)};
  DailyTable daily{dim(S), dim(Y), dim(12), dim(31)}, filled_daily{dim(S), dim(Y), dim(12), dim(31)};
  MonthFlags flags{dim(S), dim(Y), dim(12)};
  RealTable means{dim(S), dim(12)};
  IntTable days = make_days_in_month(kOffset, Y);
  StationNames names{dim(S)};
  int items[9] = {0, 1, 1, 1, 1, 1, 1, 1, 1};

  FinalNetwork() {
    for (int s = 1; s <= S; ++s) {
      period_start(s) = 2;
      period_end(s) = Y;
      homog_start(s) = 3;
      homog_end(s) = Y;
      names(s) = make_station_name("Minimum " + std::to_string(s));
      for (int m = 1; m <= 12; ++m) means(s, m) = -5.0f + m;
      for (int y = 1; y <= Y; ++y)
        for (int m = 1; m <= 12; ++m) {
          homogenised(s, y, m) = 0.25f * static_cast<float>(s);
          flags(s, y, m) = y >= period_start(s) ? kFlagUsed : kFlagValidOutside;
          for (int d = 1; d <= days(y, m); ++d) daily(s, y, m, d) = filled_daily(s, y, m, d) = -1.5f;
        }
    }
    flags(1, 7, 3) = kFlagOutlier;
    flags(1, 9, 5) = flags(1, 9, 6) = kFlagOutlierRun;
    filled_daily(1, 5, 2, 3) = daily(1, 5, 2, 3) = -99.9f;
    const int years[4] = {10, 25, 40, 43};
    const int months[4] = {3, 12, 6, 1};
    const float jumps[4] = {10000.0f, -1000.0f, -0.734f, -999.99f};
    breaks.break_count(1) = 4;
    for (int b = 1; b <= 4; ++b) {
      breaks.break_year(1, b) = years[b - 1];
      breaks.break_month(1, b) = months[b - 1];
      level_jump(1, b) = jumps[b - 1];
      amplitude_jump(1, b) = 0.5f;
    }
    breaks.break_count(2) = 0;
    breaks.break_count(3) = -1;
    homog_start(3) = Y;
    homog_end(3) = 0;
  }

  void run(bool level_only) {
    const int status = test::run_until_end([&] {
      if (level_only)
        finalodu(S, Y, "tminf", period_start, period_end, breaks, homog_start, homog_end, level_jump, homogenised,
                 daily, filled_daily, flags, means, days, names, kOffset, items, 1);
      else
        finalod(S, Y, "tminf", period_start, period_end, breaks, homog_start, homog_end, level_jump, &amplitude_jump,
                homogenised, &daily, &filled_daily, flags, means, &days, names, kOffset, items, 1);
    });
    EXPECT_EQ(status, -1);
  }
};

// Every file that the final output writes for the network, by name.
std::map<std::string, std::string> files_written(bool level_only) {
  test::ScratchDir dir;
  FinalNetwork net;
  net.run(level_only);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    files[name] = test::read_file(name);
  }
  return files;
}

// The break records carry the level jump alone, 18 characters; everything
// else, the other records of the break list included, is what the output of
// dailytemp writes for the same data.
TEST(LevelOnlyFinalOutput, BreakRecordsAndFiles) {
  const std::map<std::string, std::string> level_only = files_written(true);
  const std::map<std::string, std::string> with_amplitude = files_written(false);
  ASSERT_EQ(level_only.size(), with_amplitude.size());
  for (const auto& [name, text] : level_only) {
    ASSERT_EQ(with_amplitude.count(name), 1u) << name;
    if (name != "tminfbrk.txt") {
      EXPECT_EQ(text, with_amplitude.at(name)) << name;
    }
  }
  EXPECT_EQ(level_only.count("tminf01k.txt"), 1u);

  const std::vector<std::string> brk = lines_of(level_only.at("tminfbrk.txt"));
  const std::vector<std::string> brk_amplitude = lines_of(with_amplitude.at("tminfbrk.txt"));
  const std::vector<std::string> records = {
      " 1  1957  3*******", " 2  1972 12*******", " 3  1987  6  -0.73", " 4  1990  1-999.99",
  };
  ASSERT_EQ(brk.size(), brk_amplitude.size());
  // Station 1: header, four breaks, two outlier entries, the empty record;
  // station 2 and 3: header and the empty record, no break record.
  ASSERT_EQ(brk.size(), 8u + 2u + 2u);
  for (std::size_t i = 0; i < brk.size(); ++i) {
    if (i >= 1 && i <= 4) {
      EXPECT_EQ(brk[i], records[i - 1]);
      EXPECT_EQ(brk_amplitude[i], records[i - 1] + "   0.50");
    } else {
      EXPECT_EQ(brk[i], brk_amplitude[i]) << "line " << i;
    }
  }
  EXPECT_EQ(brk[8].substr(0, 3), "  2");
  EXPECT_EQ(brk[9], "");
  EXPECT_EQ(brk[10].substr(0, 3), "  3");
  EXPECT_EQ(brk[11], "");
}
// ------------------------------------------------------- ranking by value

// spatrd reads no flags: it ranks as spatr selecting by value, whatever flags
// that is given.
TEST(RankingByValue, NoFlagsRead) {
  constexpr int S = 4, Y = 12;
  IntVector period_start(dim(S)), period_end(dim(S));
  StationYearTable series(dim(S), dim(Y), dim(14));
  MonthFlags flags(dim(S), dim(Y), dim(12));
  flags.fill(kFlagMissing);
  test::Noise noise(5);
  for (int s = 1; s <= S; ++s) {
    period_start(s) = 1 + (s == 4 ? 3 : 0);
    period_end(s) = Y;
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) series(s, y, m) = noise(1.0f) + 0.5f * static_cast<float>(s % 2) * noise(1.0f);
  }
  series(2, 3, 4) = -99.0f;
  series(3, 5, 6) = -99.1f;
  IntTable index(dim(S), dim(S)), index_by_value(dim(S), dim(S));
  RealTable corr(dim(S), dim(S)), corr_by_value(dim(S), dim(S));
  spatrd(S, period_start, period_end, series, index, corr);
  spatr(S, period_start, period_end, series, flags, index_by_value, corr_by_value, korrel, MonthSelection::by_value);
  for (int i = 1; i <= S; ++i)
    for (int k = 1; k <= S; ++k) {
      EXPECT_EQ(index(i, k), index_by_value(i, k)) << i << " " << k;
      EXPECT_EQ(corr(i, k), corr_by_value(i, k)) << i << " " << k;
    }
  EXPECT_NE(corr(1, 2), 0.0f);
}

}  // namespace
}  // namespace homog
