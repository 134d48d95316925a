// Pre-detection: the window scan over a candidate's sections, the ordered
// insertion of the breaks, the section penalty, and the chain through the
// coverage check and the annual reduction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core.h"
#include "detection_windows.h"
#include "noise.h"
#include "prehom.h"
#include "run.h"
#include "section_net.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

using test::RecordedWindow;

struct SectionPlan {
  int first, last;
  float weight = 2.0f;
};

struct WindowCase {
  const char* name;
  int years;
  std::vector<SectionPlan> sections;
  std::vector<int> planned;  // years the segmentation breaks at when it can
  std::vector<RecordedWindow> windows;
  std::vector<int> list;            // slots 0..n+1
  std::vector<int> break_sections;  // slots 1..n
};

// Column 13 holds the year index, so the recording segmentation sees which
// years each window covers; sizes are (year / 10)^2.
TEST(Predetection, WindowsAndInsertion) {
  const WindowCase cases[] = {
      {"no sections", 40, {}, {}, {}, {39, 0}, {}},
      {"a section of 5 years starts no window but widens the coverage", 40, {{3, 7}}, {5}, {}, {2, 7}, {}},
      {"a section of 6 years is one window", 40, {{3, 8}}, {5}, {{3, 8}}, {2, 5, 8}, {1}},
      {"the first section is one window; a longer one reaches up to 9 years below the last examined year",
       60,
       {{1, 30}, {1, 50}},
       {38},
       {{1, 30}, {21, 50}},
       {0, 38, 50},
       {2}},
      {"a window starts after an earlier break, never across it",
       60,
       {{1, 30}, {1, 50}},
       {25, 33},
       {{1, 30}, {26, 50}},
       {0, 25, 33, 50},
       {1, 2}},
      {"a window ends on an earlier break year; breaks go in order with their sections",
       60,
       {{25, 50}, {1, 60}},
       {12, 27, 55},
       {{25, 50}, {1, 27}, {41, 60}},
       {0, 12, 27, 55, 60},
       {2, 1, 2}},
      {"5 unexamined years at a section's end start no window", 60, {{1, 40}, {1, 45}}, {}, {{1, 40}}, {0, 45}, {}},
      {"6 unexamined years at a section's end start one", 60, {{1, 40}, {1, 46}}, {}, {{1, 40}, {31, 46}}, {0, 46}, {}},
      {"a gap between examined stretches is one window widened on both sides",
       80,
       {{1, 20}, {41, 70}, {1, 70}},
       {},
       {{1, 20}, {41, 70}, {11, 50}},
       {0, 70},
       {}},
      {"a year examined in an earlier section starts no window in a later one",
       60,
       {{1, 50}, {1, 50}},
       {20},
       {{1, 50}},
       {0, 20, 50},
       {1}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SectionNet net(2, c.years);
    for (const SectionPlan& plan : c.sections) {
      const int g = net.add_section(2, plan.first, plan.last, plan.weight);
      net.set(2, g, 13, [](int y) { return static_cast<float>(y); });
    }
    test::WindowRecorder recorder{c.planned, {}};
    test::window_recorder() = &recorder;
    IntVector covered_start(dim(2)), covered_end(dim(2));
    IntTable list(dim(2), dim(0, kAnnualBreakSlots));
    RealTable size_1(dim(2), dim(kAnnualBreakSlots));
    IntTable section(dim(2), dim(kAnnualBreakSlots));
    int n = -7;
    predet(c.years, 2, covered_start, covered_end, n, list, net.sections, net.relative_series, size_1, nullptr, section,
           9, 2.236068f, 2.0f, 1.05f, 17.0f, 13, 14, test::recording_segmentation);

    EXPECT_EQ(recorder.windows, c.windows);
    test::expect_recorded_list(list, size_1, section, 2, n, c.list, c.break_sections);
    EXPECT_EQ(covered_start(2), c.list.front() + 1);
    EXPECT_EQ(covered_end(2), c.list.back());
  }
  test::window_recorder() = nullptr;
}

// The penalty falls from A at weight 0.8 towards A - Cf; between 0.7 and 0.8
// the sign of the power follows the exponent; at 0.7 it is infinite and below
// it not a number.
TEST(Predetection, SectionPenalty) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(section_penalty(0.8f, 2.0f, 1.05f, 17.0f), 2.0f);
  const float c1 = section_penalty(1.0f, 2.0f, 1.05f, 17.0f);
  const float c5 = section_penalty(5.0f, 2.0f, 1.05f, 17.0f);
  EXPECT_LT(c1, 2.0f);
  EXPECT_LT(c5, c1);
  EXPECT_GT(c5, 0.95f);
  EXPECT_GT(section_penalty(0.71f, 2.0f, 1.05f, 17.0f), 2.0f);
  EXPECT_LT(section_penalty(0.71f, 2.6f, 1.3f, 20.0f), 2.6f);
  EXPECT_EQ(section_penalty(0.7f, 2.0f, 1.05f, 17.0f), inf);
  EXPECT_EQ(section_penalty(0.7f, 2.6f, 1.3f, 20.0f), -inf);
  EXPECT_TRUE(std::isnan(section_penalty(0.5f, 2.0f, 1.05f, 17.0f)));
  EXPECT_TRUE(std::isnan(section_penalty(0.0f, 2.0f, 1.05f, 17.0f)));
}

// One station, 40 years: column 13 steps by +1.5 after year 13 and by -1.0
// after year 27, on noise of 0.05 in both columns; column 14 is flat. The best
// single break is the one after year 13 (its shift (14 x 1.5 + 13 x 0.5) / 27).
struct StepCase {
  const char* name;
  std::vector<SectionPlan> sections;
  float exponent;
  std::vector<int> breaks;
  std::vector<float> sizes;
};

TEST(Predetection, SectionWeightAndThePenalty) {
  const StepCase cases[] = {
      {"weight 2: both steps", {{1, 40, 2.0f}}, 17.0f, {13, 27}, {2.25f, 1.0f}},
      {"weight 0.5: no break", {{1, 40, 0.5f}}, 17.0f, {}, {}},
      {"weight 0.7, odd exponent: +inf, no break", {{1, 40, 0.7f}}, 17.0f, {}, {}},
      {"weight 0.7, even exponent: -inf, the best single break", {{1, 40, 0.7f}}, 20.0f, {13}, {1.037f}},
      {"a weak section still examines its years", {{1, 40, 0.5f}, {1, 40, 2.0f}}, 17.0f, {}, {}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SectionNet net(1, 40);
    test::Noise noise(11);
    for (const SectionPlan& plan : c.sections) {
      const int g = net.add_section(1, plan.first, plan.last, plan.weight);
      net.set(1, g, 13, [&](int y) { return (y > 13 ? 1.5f : 0.0f) - (y > 27 ? 1.0f : 0.0f) + noise(0.05f); });
      net.set(1, g, 14, [&](int) { return noise(0.05f); });
    }
    IntVector covered_start(dim(1)), covered_end(dim(1));
    IntTable list(dim(1), dim(0, kAnnualBreakSlots));
    RealTable size_1(dim(1), dim(kAnnualBreakSlots)), size_2(dim(1), dim(kAnnualBreakSlots));
    IntTable section(dim(1), dim(kAnnualBreakSlots));
    int n = -7;
    predet(40, 1, covered_start, covered_end, n, list, net.sections, net.relative_series, size_1, &size_2, section, 9,
           2.236068f, c.exponent == 17.0f ? 2.0f : 2.6f, c.exponent == 17.0f ? 1.05f : 1.3f, c.exponent);
    std::vector<int> breaks;
    for (int e = 1; e <= n; ++e) breaks.push_back(list(1, e));
    EXPECT_EQ(breaks, c.breaks);
    EXPECT_EQ(list(1, 0), 0);
    EXPECT_EQ(list(1, n + 1), 40);
    // The squared shifts of each column; column 14 has none.
    for (int e = 1; e <= n; ++e) {
      EXPECT_NEAR(size_1(1, e), c.sizes[e - 1], 0.15f) << "slot " << e;
      EXPECT_LT(size_2(1, e), 0.01f) << "slot " << e;
    }
  }
}

// A contrast step alone goes into size 2, divided by the contrast scale.
TEST(Predetection, ContrastStepGoesIntoTheSecondSize) {
  test::SectionNet net(1, 40);
  test::Noise noise(5);
  const int g = net.add_section(1, 1, 40);
  net.set(1, g, 13, [&](int) { return noise(0.1f); });
  net.set(1, g, 14, [&](int y) { return (y > 22 ? 2.236068f : 0.0f) + noise(0.2f); });
  IntVector covered_start(dim(1)), covered_end(dim(1));
  IntTable list(dim(1), dim(0, kAnnualBreakSlots));
  RealTable size_1(dim(1), dim(kAnnualBreakSlots)), size_2(dim(1), dim(kAnnualBreakSlots));
  IntTable section(dim(1), dim(kAnnualBreakSlots));
  int n = -7;
  predet(40, 1, covered_start, covered_end, n, list, net.sections, net.relative_series, size_1, &size_2, section, 9,
         2.236068f, 2.0f, 1.05f, 17.0f);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(list(1, 1), 22);
  EXPECT_LT(size_1(1, 1), 0.01f);
  EXPECT_NEAR(size_2(1, 1), 1.0f, 0.1f);
}

// Noisy relative series with planted level steps of at least 1.5 noise
// deviations and segments of at least 10 years go through the pre-detection,
// the coverage check, the section noise and the reduction of column 13: every
// planted step survives within one year.
TEST(Predetection, PlantedStepsSurviveTheReduction) {
  test::ScratchDir dir;
  test::write_file("attab.dat", test::example_attab());
  RealVector table(dim(200));
  read_significance_table(table);

  constexpr int S = 6, Y = 70;
  constexpr float kNoise = 0.45f;
  struct Planted {
    int year;
    float step;
  };
  // Steps of 4.4 to 5.3 noise deviations, no two stations in one year.
  const std::vector<Planted> planted[S] = {
      {{20, 2.4f}, {45, -2.0f}}, {{12, -2.4f}}, {{33, 2.0f}, {50, 2.2f}}, {{28, -2.1f}}, {{15, 2.0f}, {38, -2.4f}}, {},
  };
  test::SectionNet net(S, Y);
  test::Noise noise(2024);
  for (int s = 1; s <= S; ++s) {
    auto level = [&](int y) {
      float v = 0.0f;
      for (const Planted& p : planted[s - 1])
        if (y > p.year) v += p.step;
      return v;
    };
    // Station 3 has a second, longer section: its later years are examined in
    // a window widened back into the first section's years.
    const std::vector<SectionPlan> sections =
        s == 3 ? std::vector<SectionPlan>{{1, 45, 3.0f}, {1, Y, 2.5f}} : std::vector<SectionPlan>{{1, Y, 3.0f}};
    for (const SectionPlan& plan : sections) {
      const int g = net.add_section(s, plan.first, plan.last, plan.weight);
      net.set(s, g, 13, [&](int y) { return level(y) + noise(kNoise); });
      net.set(s, g, 14, [&](int) { return noise(0.3f * 2.236068f); });
    }
  }

  AnnualBreaks annual(S);
  AnnualCoverage coverage(S);
  for (int s = 1; s <= S; ++s) {
    int n = 0;
    predet(Y, s, coverage.covered_start, coverage.covered_end, n, annual.annual_break_year, net.sections,
           net.relative_series, annual.annual_break_size_1, &annual.annual_break_size_2, annual.annual_break_section, 9,
           2.236068f, 2.0f, 1.05f, 17.0f);
    annual.annual_break_count(s) = n;
  }
  IntVector homog_start(dim(S)), homog_end(dim(S));
  int network_start = 0, network_end = 0, middle_gap_flag = 0;
  ASSERT_EQ(test::run_until_end([&] {
              ieaiez(S, Y, annual.annual_break_count, annual.annual_break_year, annual.annual_break_size_1,
                     &annual.annual_break_size_2, annual.annual_break_section, coverage.covered_start,
                     coverage.covered_end, homog_start, homog_end, network_start, network_end, middle_gap_flag, 9);
            }),
            -1);
  relszor(S, annual.annual_break_count, net.sections, net.relative_series, annual.section_sd_1, &annual.section_sd_2);
  noreduy(S, homog_start, homog_end, network_start, network_end, annual.annual_break_count, annual.annual_break_year,
          annual.annual_break_size_1, annual.annual_break_section, annual.section_sd_1, annual.reduced_break_count_1,
          annual.reduced_annual_break_year_1, 1.65f, table);

  for (int s = 1; s <= S; ++s) {
    SCOPED_TRACE(testing::Message() << "station " << s);
    const int m = annual.reduced_break_count_1(s);
    std::vector<int> reduced;
    for (int e = 1; e <= m; ++e) reduced.push_back(annual.reduced_annual_break_year_1(s, e));
    EXPECT_EQ(annual.reduced_annual_break_year_1(s, 0), 0);
    EXPECT_EQ(annual.reduced_annual_break_year_1(s, m + 1), Y);
    for (const Planted& p : planted[s - 1]) {
      bool found = false;
      for (int year : reduced) found = found || std::abs(year - p.year) <= 1;
      EXPECT_TRUE(found) << "step after year " << p.year << " of " << p.step;
    }
    EXPECT_EQ(m, static_cast<int>(planted[s - 1].size())) << testing::PrintToString(reduced);
  }
}

}  // namespace
}  // namespace homog
