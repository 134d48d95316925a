// The pipeline of the minimum temperature in-process, on generated networks
// after the input stage: the mode the final correction loop leaves, the test
// of the breaks that stay, the caller's step before the loop, and element 14
// of the station-year tables, which the level-only forms never touch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dailytemp.h"
#include "dailytmin.h"
#include "netgen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

constexpr float kSentinel14 = 4321.5f;

struct Outcome {
  int status = -1;  // of run_until_end: -1 the pipeline returned
  int steps_before_loop = 0;
  int removed = 0;  // breaks the final loop removed
  int anova_mode = 0;
};

// Writes the network and runs the input stage and the pipeline on it with
// element 14 of the four storages set to a sentinel first; checks the
// sentinels and the final breaks.
Outcome run_pipeline(const netgen::NetworkPlan& plan, bool outlier_filtering) {
  test::ScratchDir dir;
  netgen::write_network(plan);
  netgen::write_attab();
  const DialogueAnswers answers = test::network_answers(plan, outlier_filtering ? 1 : 0);
  TemperatureRun run(answers, TemperatureElement::minimum);
  const int S = plan.station_count;
  const int Y = plan.year_count;
  StationYearTable* storages[] = {&run.monthly_series, &run.storage_2, &run.storage_3, &run.anova_input_series};
  for (StationYearTable* table : storages)
    for (int s = 1; s <= S; ++s)
      for (int y = 1; y <= Y; ++y) (*table)(s, y, 14) = kSentinel14;
  EXPECT_EQ(&run.homogenised_series, &run.storage_2);

  const IntTable days_in_month = make_days_in_month(run.year_offset, Y);
  DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31)), filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
  Outcome outcome;
  std::vector<int> counts_before_loop;
  NetworkCorrection& correction = run.correction;
  outcome.status = test::run_until_end([&] {
    prepad1u(S, Y, answers.network_name, run.station_quality, run.period_start, run.period_end, daily_series,
             filled_daily_series, run.monthly_series, run.storage_2, run.storage_3, run.month_flags,
             run.monthly_means, kMinimumTemperatureTuning, run.station_names, days_in_month, run.year_offset,
             answers.monthly_input, answers.outlier_filtering);
    minimum_temperature_pipeline(S, Y, answers.network_name, run.station_quality, run.period_start, run.period_end,
                                 run.monthly_series, run.storage_2, run.storage_3, run.anova_input_series,
                                 run.month_flags, kMinimumTemperatureTuning, run.significance_table,
                                 run.station_names, run.year_offset, answers.outlier_filtering,
                                 answers.output_items, correction,
                                 [&](const IntTable& neighbour_index, const RealTable& neighbour_corr) {
                                   ++outcome.steps_before_loop;
                                   // The ranking of the pre-homogenisation: every station first in its own row.
                                   for (int s = 1; s <= S; ++s) {
                                     EXPECT_EQ(neighbour_index(s, 1), s);
                                     EXPECT_FLOAT_EQ(neighbour_corr(s, 1), 1.0f);
                                   }
                                   // The second merge's lists, and the mode of the first pass.
                                   EXPECT_EQ(correction.anova_mode, kAnovaFirstPass);
                                   for (int s = 1; s <= S; ++s)
                                     counts_before_loop.push_back(correction.breaks.break_count(s));
                                 });
  });
  if (outcome.status != -1) return outcome;
  outcome.anova_mode = correction.anova_mode;

  for (int s = 1; s <= S; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const int count = correction.breaks.break_count(s);
    if (!counts_before_loop.empty()) outcome.removed += counts_before_loop[s - 1] - count;
    // Every break that stays passed the last test of the loop.
    for (int b = 1; b <= count; ++b) {
      EXPECT_EQ(correction.break_keep(s, b), 1) << b;
      EXPECT_GE(correction.break_score(s, b), 0.476f) << b;
    }
    for (const StationYearTable* table : storages)
      for (int y = 1; y <= Y; ++y) EXPECT_EQ((*table)(s, y, 14), kSentinel14) << y;
  }
  // No amplitude tables in the level-only form.
  EXPECT_EQ(correction.amplitude_correction.size(), 0u);
  EXPECT_EQ(correction.amplitude_jump.size(), 0u);
  return outcome;
}

TEST(MinimumTemperaturePipeline, LoopModeFinalBreaksAndElement14) {
  struct Case {
    std::uint32_t seed;
    int stations, years;
    std::vector<netgen::Step> steps;
    bool outlier_filtering;
  };
  const Case cases[] = {
      {3, 8, 40, {}, true},
      {5, 10, 45, {{2, 22, 6, 1.2f}, {5, 15, 11, -1.0f}}, true},
      {9, 12, 50, {{1, 30, 3, 0.6f}, {4, 12, 9, -0.5f}, {7, 38, 1, 0.4f}, {9, 25, 7, 0.8f}}, false},
      {13, 20, 60, {{3, 20, 5, 0.5f}, {6, 41, 2, -0.4f}, {11, 33, 10, 0.6f}, {16, 14, 4, -0.7f}}, true},
  };
  bool some_removed = false, none_removed = false;
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    netgen::NetworkPlan plan;
    plan.element = netgen::Element::minimum_temperature;
    plan.network_name = "ptest";
    plan.seed = c.seed;
    plan.station_count = c.stations;
    plan.year_count = c.years;
    plan.steps = c.steps;
    const Outcome o = run_pipeline(plan, c.outlier_filtering);
    ASSERT_EQ(o.status, -1);
    EXPECT_EQ(o.steps_before_loop, 1);
    EXPECT_GE(o.removed, 0);
    // 3 when the loop's first pass failed no break, 4 when the loop removed some.
    EXPECT_EQ(o.anova_mode, o.removed > 0 ? kAnovaFailed : kAnovaEvaluation) << o.removed;
    (o.removed > 0 ? some_removed : none_removed) = true;
  }
  // The cases take the loop both ways.
  EXPECT_TRUE(some_removed);
  EXPECT_TRUE(none_removed);
}

}  // namespace
}  // namespace homog
