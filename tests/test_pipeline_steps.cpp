// The steps of the temperature pipelines between the core routines: the two
// merges with their priorities and start entries, the final correction loop
// and the test of one break.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "core.h"
#include "working_lists.h"

namespace homog {
namespace {

using Entry = test::ListEntry;

// Six stations over 40 years, network years 1..40. Station 2 is not
// homogenised; station 3 from year 5; the others from year 1. Five active
// stations put the reduction's threshold at 2.4, so lone breaks stay.
struct PipelineNet {
  static constexpr int kStations = 6;
  static constexpr int kYears = 40;
  IntVector homog_start{dim(kStations)}, homog_end{dim(kStations)};
  IntVector detected_count{dim(kStations)};
  IntTable detected_priority{dim(kStations), dim(kBreakSlots)};
  ShortBreakList shorts{kStations};
  WorkingBreaks breaks{kStations};
  Tuning tuning;

  PipelineNet() {
    for (int s = 1; s <= kStations; ++s) {
      homog_start(s) = 1;
      homog_end(s) = kYears;
    }
    homog_start(2) = kYears;
    homog_end(2) = 0;
    homog_start(3) = 5;
  }
  // Entries without priorities: the merges give them.
  void main_break(int s, int position, float size, int section) {
    const int j = ++detected_count(s);
    breaks.break_position(s, j) = position;
    breaks.break_size(s, j) = size;
    breaks.break_section(s, j) = section;
  }
  void short_break(int s, int position, float size, int section) {
    const int j = ++shorts.short_break_count(s);
    shorts.short_break_position(s, j) = position;
    shorts.short_break_size(s, j) = size;
    shorts.short_break_section(s, j) = section;
  }
  void first() {
    first_merge(kStations, kYears, homog_start, homog_end, 1, kYears, shorts, detected_count, detected_priority,
                breaks, tuning);
  }
  void second() {
    second_merge(kStations, kYears, homog_start, homog_end, 1, kYears, shorts, detected_count, detected_priority,
                 breaks, tuning);
  }
  // (year, month) of slots 0..break_count + 1.
  std::vector<std::pair<int, int>> dates(int s) const {
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k <= breaks.break_count(s) + 1; ++k)
      out.push_back({breaks.break_year(s, k), breaks.break_month(s, k)});
    return out;
  }
};

TEST(PipelineSteps, FirstMergeRanksTheMainDetectionAboveShortTermEdges) {
  PipelineNet net;
  // Station 1: a short-term edge 3 months after a main break, and a lone edge.
  net.main_break(1, 100, 2.0f, 4);
  net.short_break(1, 103, 9.0f, 5);
  net.short_break(1, 200, 3.0f, 6);
  net.short_break(2, 150, 1.0f, 1);  // a station that is not homogenised
  net.main_break(3, 300, 1.5f, 2);
  net.first();

  EXPECT_EQ(test::entries(net.breaks, 1), (std::vector<Entry>{{100, 2.0f, 1, 4}, {200, 3.0f, 2, 6}}));
  EXPECT_EQ(net.dates(1), (std::vector<std::pair<int, int>>{{0, 12}, {9, 4}, {17, 8}, {40, 12}}));
  EXPECT_EQ(net.breaks.break_count(2), -1);
  EXPECT_EQ(test::entries(net.breaks, 3), (std::vector<Entry>{{300, 1.5f, 1, 2}}));
  EXPECT_EQ(net.dates(3), (std::vector<std::pair<int, int>>{{4, 12}, {25, 12}, {40, 12}}));
  for (int s : {4, 5, 6}) EXPECT_EQ(net.dates(s), (std::vector<std::pair<int, int>>{{0, 12}, {40, 12}})) << s;
  // The start entry of every station, homogenised or not: the December
  // before homog_start.
  EXPECT_EQ(net.breaks.break_year(2, 0), PipelineNet::kYears - 1);
  EXPECT_EQ(net.breaks.break_month(2, 0), 12);
  EXPECT_EQ(net.detected_priority(1, 1), kPriorityMainDetection);
  EXPECT_EQ(net.shorts.short_break_priority(1, 2), kPriorityShortTermEdge);
}

TEST(PipelineSteps, SecondMergeRanksSecondaryBreaksFirstAndKeepsThePriorities) {
  PipelineNet net;
  net.main_break(1, 100, 2.0f, 4);
  net.short_break(1, 200, 3.0f, 6);
  net.main_break(3, 300, 1.5f, 2);
  net.first();

  // The secondary breaks replace the short list: one 2 months after the main
  // break of station 1 and smaller than it, one on its own.
  net.shorts.short_break_count(1) = 0;
  net.short_break(1, 102, 0.5f, 7);
  net.short_break(1, 350, 0.8f, 8);
  net.second();

  EXPECT_EQ(test::entries(net.breaks, 1),
            (std::vector<Entry>{{102, 0.5f, 0, 7}, {200, 3.0f, 2, 6}, {350, 0.8f, 0, 8}}));
  EXPECT_EQ(net.dates(1), (std::vector<std::pair<int, int>>{{0, 12}, {9, 6}, {17, 8}, {30, 2}, {40, 12}}));
  EXPECT_EQ(net.detected_count(1), 2);  // the list of the first merge
  EXPECT_EQ(net.detected_count(2), -1);
  EXPECT_EQ(net.breaks.break_count(2), -1);
  EXPECT_EQ(net.breaks.break_year(2, 0), PipelineNet::kYears - 1);
  EXPECT_EQ(test::entries(net.breaks, 3), (std::vector<Entry>{{300, 1.5f, 1, 2}}));
  EXPECT_EQ(net.dates(3), (std::vector<std::pair<int, int>>{{4, 12}, {25, 12}, {40, 12}}));
}

// A pass that fails as often as scripted, as each program's pass does: the
// temperature pass sets the evaluation mode before its amplitude pass, whose
// joint test may then fail; the level-only pass tests in the mode it is given.
TEST(PipelineSteps, FinalCorrectionLoop) {
  struct Case {
    const char* name;
    int failed_mode;
    int failures;
    std::vector<int> modes_seen;
    int mode_on_return;
  };
  const Case cases[] = {
      {"no failing break, joint test", kAnovaFailed, 0, {kAnovaEvaluation}, kAnovaEvaluation},
      {"no failing break, level test", kAnovaLevelFailed, 0, {kAnovaEvaluation}, kAnovaEvaluation},
      {"two removals, joint test", kAnovaFailed, 2, {kAnovaEvaluation, kAnovaFailed, kAnovaFailed},
       kAnovaEvaluation},
      {"two removals, level test", kAnovaLevelFailed, 2, {kAnovaEvaluation, kAnovaFailed, kAnovaFailed},
       kAnovaFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> modes_seen;
    int removals = 0;
    int anova_mode = kAnovaFirstPass;
    final_correction_loop(
        anova_mode, c.failed_mode,
        [&](int& mode) {
          modes_seen.push_back(mode);
          if (modes_seen.size() > 10) throw std::runtime_error("the loop does not end");
          if (c.failed_mode == kAnovaFailed) mode = kAnovaEvaluation;
          if (static_cast<int>(modes_seen.size()) <= c.failures) mode = c.failed_mode;
        },
        [&] {
          ++removals;
          EXPECT_EQ(anova_mode, c.failed_mode);  // removal follows the failing pass directly
        });
    EXPECT_EQ(modes_seen, c.modes_seen);
    EXPECT_EQ(removals, c.failures);
    EXPECT_EQ(anova_mode, c.mode_on_return);
  }
}

TEST(PipelineSteps, BreakTest) {
  RealVector table(dim(200));
  for (int i = 1; i <= 200; ++i) table(i) = 1.0f + 0.01f * static_cast<float>(i);
  // 10 + 10 years, shift 0.3, noise 0.4.
  const float score = tproba(10.0f, 10.0f, 0.3f, 0.4f, table);
  ASSERT_GT(score, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float before, after, shift, noise, threshold;
    int keep;
  };
  const Case cases[] = {
      {"above the threshold", 10.0f, 10.0f, 0.3f, 0.4f, score * 0.9f, 1},
      {"exactly the threshold stays", 10.0f, 10.0f, 0.3f, 0.4f, score, 1},
      {"just below", 10.0f, 10.0f, 0.3f, 0.4f, std::nextafter(score, 1.0e9f), 0},
      {"a score that is not a number stays", 10.0f, 10.0f, nan, 0.4f, 0.476f, 1},
      {"segments together shorter than 2.5 years score 0", 1.0f, 1.4f, 0.3f, 0.4f, 0.476f, 0},
      {"no noise scores 0", 10.0f, 10.0f, 0.3f, 0.0f, 0.476f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int keep = -7;
    float got = -7.0f;
    const bool failed = break_test(c.before, c.after, c.shift, c.noise, table, c.threshold, keep, got);
    EXPECT_EQ(keep, c.keep);
    EXPECT_EQ(failed, c.keep == 0);
    const float expected = tproba(c.before, c.after, c.shift, c.noise, table);
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace homog
