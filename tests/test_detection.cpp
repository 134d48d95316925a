// Main detection on annual relative values and the month refinement of its
// breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core.h"
#include "network.h"
#include "noise.h"
#include "section_net.h"

namespace homog {
namespace {

using test::RecordedWindow;

struct SectionPlan {
  int first, last;
};

struct MainWindowCase {
  const char* name;
  int homog_start, homog_end;
  std::vector<SectionPlan> sections;
  std::vector<int> planned;
  std::vector<RecordedWindow> windows;
  std::vector<int> list;  // slots 0..n+1
  std::vector<int> break_sections;
};

// Column 13 holds the year index, so the recording segmentation shows the
// windows; sizes are (year / 10)^2.
TEST(MainDetection, WindowsInTheHomogenisedPeriod) {
  const MainWindowCase cases[] = {
      {"a section is clipped to the homogenised period", 5, 45, {{1, 50}}, {}, {{5, 45}}, {4, 45}, {}},
      {"a section with 5 homogenised years starts no window", 26, 60, {{1, 30}}, {28}, {}, {25, 60}, {}},
      {"8 unexamined years at the end are examined with the examined years before them",
       1,
       60,
       {{5, 30}, {5, 38}},
       {},
       {{5, 30}, {21, 38}},
       {0, 60},
       {}},
      {"... but not across a break year", 1, 60, {{5, 30}, {5, 38}}, {25}, {{5, 30}, {26, 38}}, {0, 25, 60}, {1}},
      {"breaks of later windows go in order with their sizes and sections",
       1,
       60,
       {{20, 40}, {1, 60}},
       {10, 30, 50},
       {{20, 40}, {1, 29}, {31, 60}},
       {0, 10, 30, 50, 60},
       {2, 1, 2}},
  };
  for (const MainWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SectionNet net(1, 60);
    for (const SectionPlan& plan : c.sections) {
      const int g = net.add_section(1, plan.first, plan.last);
      net.set(1, g, 13, [](int y) { return static_cast<float>(y); });
    }
    test::WindowRecorder recorder{c.planned, {}};
    test::window_recorder() = &recorder;
    IntVector homog_start(dim(1)), homog_end(dim(1));
    homog_start(1) = c.homog_start;
    homog_end(1) = c.homog_end;
    IntTable list(dim(1), dim(0, kAnnualBreakSlots));
    RealTable size(dim(1), dim(kBreakSlots));
    IntTable section(dim(1), dim(kBreakSlots));
    int n = -7;
    maindet(1, homog_start, homog_end, n, list, net.sections, net.relative_series, size, section, 9, 2.236068f, 1.0f,
            13, 14, test::recording_segmentation);

    EXPECT_EQ(recorder.windows, c.windows);
    test::expect_recorded_list(list, size, section, 1, n, c.list, c.break_sections);
  }
  test::window_recorder() = nullptr;
}

float mean_of(const std::vector<float>& v, int first, int last) {
  float sum = 0.0f;
  for (int t = first; t <= last; ++t) sum += v[t - 1];
  return sum / static_cast<float>(last - first + 1);
}

// 40 years of noise 0.05 in column 13 and 0.05 x 2.236068 in column 14, with
// a step of 1.0 in the annual means and a step of 2.236068 in the seasonal
// contrast (1.0 once divided by the contrast scale).
struct StepCase {
  const char* name;
  int level_year, contrast_year;  // 0: no such step
  std::vector<int> breaks;
};

TEST(MainDetection, LevelAndContrastSteps) {
  const StepCase cases[] = {
      {"a level step alone", 15, 0, {15}},
      {"a contrast step alone", 0, 24, {24}},
      {"both, in different years", 12, 27, {12, 27}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SectionNet net(1, 40);
    test::Noise noise(17);
    const int g = net.add_section(1, 1, 40);
    net.set(1, g, 13, [&](int y) { return (c.level_year && y > c.level_year ? 1.0f : 0.0f) + noise(0.05f); });
    net.set(1, g, 14, [&](int y) {
      return (c.contrast_year && y > c.contrast_year ? 2.236068f : 0.0f) + noise(0.05f * 2.236068f);
    });
    IntVector homog_start(dim(1)), homog_end(dim(1));
    homog_start(1) = 1;
    homog_end(1) = 40;
    IntTable list(dim(1), dim(0, kAnnualBreakSlots));
    RealTable size(dim(1), dim(kBreakSlots));
    IntTable section(dim(1), dim(kBreakSlots));
    int n = -7;
    maindet(1, homog_start, homog_end, n, list, net.sections, net.relative_series, size, section, 9, 2.236068f, 1.0f);
    std::vector<int> breaks;
    for (int e = 1; e <= n; ++e) breaks.push_back(list(1, e));
    ASSERT_EQ(breaks, c.breaks);

    // Size = d13^2 + (d14 / 2.236068)^2 of the later-minus-earlier segment means.
    std::vector<float> x13(40), x14(40);
    for (int y = 1; y <= 40; ++y) {
      x13[y - 1] = net.relative_series(1, g, y, 13);
      x14[y - 1] = net.relative_series(1, g, y, 14) / 2.236068f;
    }
    for (int e = 1; e <= n; ++e) {
      const int before = list(1, e - 1) + 1, at = list(1, e), after = list(1, e + 1);
      const float d13 = mean_of(x13, at + 1, after) - mean_of(x13, before, at);
      const float d14 = mean_of(x14, at + 1, after) - mean_of(x14, before, at);
      EXPECT_FLOAT_EQ(size(1, e), d13 * d13 + d14 * d14) << "slot " << e;
      EXPECT_NEAR(size(1, e), 1.0f, 0.1f) << "slot " << e;
      EXPECT_EQ(section(1, e), 1);
    }
  }
}

// Monthly relative values of one station over years first..last: a level
// step of `step` after month index `after` (0: none), noise of `sd`; the
// annual columns are the means of the months and a flat contrast.
void fill_section(test::SectionNet& net, int s, int g, int after, float step, float sd, unsigned seed) {
  test::Noise noise(seed);
  net.set_months(s, g, [&](int p) { return (after && p > after ? step : 0.0f) + noise(sd); });
  for (int y = net.sections.section_first(s, g); y <= net.sections.section_last(s, g); ++y) {
    float sum = 0.0f;
    for (int m = 1; m <= 12; ++m) sum += net.relative_series(s, g, y, m);
    net.relative_series(s, g, y, 13) = sum / 12.0f;
    net.relative_series(s, g, y, 14) = noise(0.02f);
  }
}

// The driver: a homogenised station gets its breaks at months, one that is
// not homogenised gets -1 and nothing else.
TEST(MainDetection, DriverPlacesBreaksAtMonths) {
  test::SectionNet net(3, 40);
  // Station 1: the step lies after January of year 21; the annual break is
  // year 20.
  fill_section(net, 1, net.add_section(1, 1, 40), 20 * 12 + 1, 1.0f, 0.15f, 3);
  fill_section(net, 2, net.add_section(2, 1, 40), 20 * 12 + 1, 1.0f, 0.15f, 4);
  fill_section(net, 3, net.add_section(3, 1, 40), 0, 0.0f, 0.15f, 5);
  IntVector count(dim(3)), homog_start(dim(3)), homog_end(dim(3));
  homog_start(1) = 1, homog_end(1) = 40;
  homog_start(2) = 40, homog_end(2) = 0;  // not homogenised
  homog_start(3) = 1, homog_end(3) = 40;
  WorkingBreaks breaks(3);
  breaks.break_position.fill(777);
  breaks.break_size.fill(7.0f);
  const SeasonalTables seasonal = build_seasonal_tables();
  homogfo(3, count, homog_start, homog_end, breaks.break_position, net.sections, net.relative_series, breaks.break_size,
          breaks.break_section, seasonal.seasonal_profile, 24, 9, 2.236068f, 1.0f);

  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(breaks.break_position(1, 1), 20 * 12 + 1);
  EXPECT_NEAR(breaks.break_size(1, 1), 1.0f, 0.15f);
  EXPECT_EQ(count(2), -1);
  EXPECT_EQ(breaks.break_position(2, 1), 777);
  EXPECT_EQ(breaks.break_size(2, 1), 7.0f);
  EXPECT_EQ(count(3), 0);
  EXPECT_EQ(breaks.break_position(3, 1), 777);
}

// The position hopont gives the one break of station 1, after year 5 of its
// years 1..10; the refinement window is years 4..7.
int refine_year_5(const test::SectionNet& net, const SeasonalTables& seasonal) {
  IntVector count(dim(1));
  count(1) = 1;
  IntTable list(dim(1), dim(0, kAnnualBreakSlots));
  list(1, 0) = 0, list(1, 1) = 5, list(1, 2) = 10;
  IntTable position(dim(1), dim(0, kBreakSlots));
  hopont(1, count, list, position, net.sections, net.relative_series, seasonal.seasonal_profile, 24);
  return position(1, 1);
}

struct MonthCase {
  const char* name;
  int c;         // the true split: the step lies after window position c (0: none)
  float sd;      // noise
  int expected;  // split found (window position)
  int tolerance;
  float offset = 0.0f;  // added to every value
};

TEST(MonthRefinement, SplitOfTheSeasonalFit) {
  const MonthCase cases[] = {
      {"a clean step at the end of June of yb + 1", 30, 0.02f, 30, 0},
      {"a clean step at the annual position", 24, 0.02f, 24, 0},
      {"a clean step at the first split of the band", 12, 0.02f, 12, 0},
      {"a clean step at the last split of the band", 36, 0.02f, 36, 0},
      {"flat values: every split is as good, the earliest wins", 0, 0.0f, 12, 0},
      {"a noisy step", 20, 0.3f, 20, 2},
      {"another noisy step", 31, 0.3f, 31, 2},
      // Beyond the level grid of +-3.2 unless standardised first.
      {"a clean step on values near 10", 30, 0.02f, 30, 0, 10.0f},
  };
  const SeasonalTables seasonal = build_seasonal_tables();
  for (const MonthCase& c : cases) {
    for (unsigned seed = 1; seed <= (c.tolerance ? 8u : 1u); ++seed) {
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      test::SectionNet net(1, 10);
      const int g = net.add_section(1, 1, 10);
      fill_section(net, 1, g, c.c ? 3 * 12 + c.c : 0, 1.0f, c.sd, seed);
      net.set_months(1, g,
                     [&](int p) { return net.relative_series(1, g, (p - 1) / 12 + 1, (p - 1) % 12 + 1) + c.offset; });
      EXPECT_NEAR(refine_year_5(net, seasonal), 5 * 12 + c.expected - 24, c.tolerance);
    }
  }
}

// A change of the seasonal amplitude without a change of level is placed by
// the seasonal fit.
TEST(MonthRefinement, AmplitudeStep) {
  const SeasonalTables seasonal = build_seasonal_tables();
  test::SectionNet net(1, 10);
  const int g = net.add_section(1, 1, 10);
  test::Noise noise(9);
  const int after = 3 * 12 + 28;  // window position 28: April of yb + 1
  net.set_months(1, g, [&](int p) {
    const float amplitude = p > after ? 1.5f : 0.0f;
    return amplitude * seasonal.seasonal_profile((p - 1) % 12 + 1) + noise(0.05f);
  });
  EXPECT_EQ(refine_year_5(net, seasonal), 5 * 12 + 28 - 24);
}

// The station and section loop that both refinements share.
using Refinement = void (*)(const IntVector&, const IntTable&, IntTable&, const test::SectionNet&);

void seasonal_refinement(const IntVector& count, const IntTable& list, IntTable& position,
                         const test::SectionNet& net) {
  const SeasonalTables seasonal = build_seasonal_tables();
  hopont(net.stations, count, list, position, net.sections, net.relative_series, seasonal.seasonal_profile, 24);
}
void level_refinement(const IntVector& count, const IntTable& list, IntTable& position, const test::SectionNet& net) {
  hopontu(net.stations, count, list, position, net.sections, net.relative_series, 24);
}

struct PlacementCase {
  const char* name;
  std::vector<SectionPlan> sections;
  std::vector<int> steps;  // per section: window position of its step after year yb - 1 (0: none)
  int yb;
  int expected;  // break_position
};

TEST(MonthRefinement, EachBreakIsPlacedOnceFromTheFirstSectionThatHoldsIt) {
  const PlacementCase cases[] = {
      {"the first section decides", {{1, 20}, {1, 20}}, {18, 30}, 10, 10 * 12 + 18 - 24},
      {"a window outside the first section is taken from the second",
       {{1, 11}, {1, 20}},
       {18, 30},
       10,
       10 * 12 + 30 - 24},
      {"the window may reach the section's last year", {{1, 12}}, {30}, 10, 10 * 12 + 30 - 24},
      {"... and its first", {{9, 20}}, {30}, 10, 10 * 12 + 30 - 24},
      {"a break that no section holds stays at December of its year", {{1, 11}, {10, 20}}, {18, 30}, 10, 10 * 12},
  };
  for (Refinement refine : {seasonal_refinement, level_refinement}) {
    for (const PlacementCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (refine == seasonal_refinement ? " (seasonal)" : " (levels)"));
      test::SectionNet net(1, 20);
      for (std::size_t k = 0; k < c.sections.size(); ++k) {
        const int g = net.add_section(1, c.sections[k].first, c.sections[k].last);
        fill_section(net, 1, g, (c.yb - 2) * 12 + c.steps[k], 1.0f, 0.02f, 30 + static_cast<unsigned>(k));
      }
      IntVector count(dim(1));
      count(1) = 1;
      IntTable list(dim(1), dim(0, kAnnualBreakSlots));
      list(1, 0) = 0, list(1, 1) = c.yb, list(1, 2) = 20;
      IntTable position(dim(1), dim(0, kBreakSlots));
      position.fill(777);
      refine(count, list, position, net);
      EXPECT_EQ(position(1, 1), c.expected);
    }
  }
}

TEST(MonthRefinement, StationsWithoutBreaksAreLeftAlone) {
  for (Refinement refine : {seasonal_refinement, level_refinement}) {
    test::SectionNet net(2, 20);
    fill_section(net, 1, net.add_section(1, 1, 20), 9 * 12 + 6, 1.0f, 0.02f, 1);
    fill_section(net, 2, net.add_section(2, 1, 20), 9 * 12 + 6, 1.0f, 0.02f, 2);
    IntVector count(dim(2));
    count(1) = -1, count(2) = 0;
    IntTable list(dim(2), dim(0, kAnnualBreakSlots));
    for (int s = 1; s <= 2; ++s) list(s, 0) = 0, list(s, 1) = 10, list(s, 2) = 20;
    IntTable position(dim(2), dim(0, kBreakSlots));
    position.fill(777);
    refine(count, list, position, net);
    for (int s = 1; s <= 2; ++s)
      for (int i = 0; i <= 2; ++i) EXPECT_EQ(position(s, i), 777) << "station " << s << " slot " << i;
  }
}

TEST(MonthRefinement, BestSingleSplit) {
  struct Case {
    const char* name;
    int step_after;  // 0: none
    int expected;
  };
  const Case cases[] = {
      {"a step after position 30", 30, 30},
      {"equal values: the first split of the band", 0, 12},
      {"a step after the band: its last split", 41, 36},
      {"a step before the band: its first split", 5, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> v(48, 0.5f);
    if (c.step_after)
      for (int p = c.step_after + 1; p <= 48; ++p) v[p - 1] = 1.3f;
    int split = -1;
    ssebrku(v.data(), 48, 24, split);
    EXPECT_EQ(split, c.expected);
  }
  // No split costs less than the starting 1e7: the first of the band.
  std::vector<float> wide(48);
  for (int p = 0; p < 48; ++p) wide[p] = p % 2 ? 1000.0f : -1000.0f;
  int split = -1;
  ssebrku(wide.data(), 48, 24, split);
  EXPECT_EQ(split, 12);
}

// The one-series detection reads element 13 alone, stores the squared shift
// and places the break from the window's raw values.
TEST(OneSeriesDetection, LevelStepOnly) {
  test::SectionNet net(2, 40);
  const int g = net.add_section(1, 1, 40);
  fill_section(net, 1, g, 24 * 12 + 11, 0.8f, 0.15f, 12);
  // A large contrast step that the one-series form must not see.
  net.set(1, g, 14, [](int y) { return y > 10 ? 5.0f : 0.0f; });
  fill_section(net, 2, net.add_section(2, 1, 40), 24 * 12 + 11, 0.8f, 0.15f, 13);
  IntVector count(dim(2)), homog_start(dim(2)), homog_end(dim(2));
  homog_start(1) = 1, homog_end(1) = 40;
  homog_start(2) = 40, homog_end(2) = 0;
  WorkingBreaks breaks(2);
  homogfu(2, count, homog_start, homog_end, breaks.break_position, net.sections, net.relative_series, breaks.break_size,
          breaks.break_section, 24, 9, 1.4f);
  ASSERT_EQ(count(1), 1);
  EXPECT_EQ(breaks.break_position(1, 1), 24 * 12 + 11);
  std::vector<float> x13(40);
  for (int y = 1; y <= 40; ++y) x13[y - 1] = net.relative_series(1, g, y, 13);
  // The step lies after November of year 25: the annual break is year 25.
  const float d = mean_of(x13, 26, 40) - mean_of(x13, 1, 25);
  EXPECT_FLOAT_EQ(breaks.break_size(1, 1), d * d);
  EXPECT_EQ(count(2), -1);
}

}  // namespace
}  // namespace homog
