// The stages of monthlytmin in-process on generated minimum-temperature
// networks: the input stage against dailytmin's on the same monthly files,
// and the gap filling before the final correction loop as the pipeline runs
// it (what it reads, what it rewrites, and that the loop starts from it).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dailytemp.h"
#include "dailytmin.h"
#include "monthlytmin.h"
#include "netgen.h"
#include "program_runs.h"
#include "reference_fill.h"
#include "run.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

constexpr float kSentinel14 = 4321.5f;

template <class T, int R>
bool same_bits(const Array<T, R>& a, const Array<T, R>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void set_element_14(StationYearTable& table, float value) {
  for (int s = table.lo(0); s <= table.hi(0); ++s)
    for (int y = table.lo(1); y <= table.hi(1); ++y) table(s, y, 14) = value;
}

bool element_14_is(const StationYearTable& table, float value) {
  for (int s = table.lo(0); s <= table.hi(0); ++s)
    for (int y = table.lo(1); y <= table.hi(1); ++y)
      if (table(s, y, 14) != value) return false;
  return true;
}

// A minimum-temperature network ("etest" from 1951) with missing months, two
// outlier months in station 1 and the planted steps.
netgen::NetworkPlan tmin_plan(std::uint32_t seed, int stations, int years, const std::vector<netgen::Step>& steps) {
  netgen::NetworkPlan plan = test::small_network(seed);
  plan.element = netgen::Element::minimum_temperature;
  plan.station_count = stations;
  plan.year_count = years;
  plan.missing_month_rate = 0.02;
  plan.steps = steps;
  plan.outlier_months = {(20 - 1) * 12 + 5, (31 - 1) * 12 + 1};
  return plan;
}

// What an input stage returns.
struct InputStage {
  explicit InputStage(int S, int Y)
      : station_quality(dim(S)),
        period_start(dim(S)),
        period_end(dim(S)),
        monthly_series(dim(S), dim(Y), dim(kElements)),
        first_filled_series(dim(S), dim(Y), dim(kElements)),
        final_filled_series(dim(S), dim(Y), dim(kElements)),
        month_flags(dim(S), dim(Y), dim(12)),
        monthly_means(dim(S), dim(12)),
        station_names(dim(S)) {
    for (StationYearTable* t : {&monthly_series, &first_filled_series, &final_filled_series})
      set_element_14(*t, kSentinel14);
  }
  IntVector station_quality, period_start, period_end;
  StationYearTable monthly_series, first_filled_series, final_filled_series;
  MonthFlags month_flags;
  RealTable monthly_means;
  StationNames station_names;

  // The names of the tables whose bits differ from the other stage's.
  std::vector<std::string> tables_unlike(const InputStage& o) const {
    std::vector<std::string> unlike;
    auto compare = [&](const char* name, bool same) {
      if (!same) unlike.emplace_back(name);
    };
    compare("station_quality", same_bits(station_quality, o.station_quality));
    compare("period_start", same_bits(period_start, o.period_start));
    compare("period_end", same_bits(period_end, o.period_end));
    compare("monthly_series", same_bits(monthly_series, o.monthly_series));
    compare("first_filled_series", same_bits(first_filled_series, o.first_filled_series));
    compare("final_filled_series", same_bits(final_filled_series, o.final_filled_series));
    compare("month_flags", same_bits(month_flags, o.month_flags));
    compare("monthly_means", same_bits(monthly_means, o.monthly_means));
    bool names = true;
    for (int s = station_names.lo(0); s <= station_names.hi(0); ++s)
      names = names && station_names(s) == o.station_names(s);
    compare("station_names", names);
    return unlike;
  }
};

// prepar1u returns, bit for bit, what prepad1u returns on the same monthly
// files with monthly input (the daily files beside them add only the daily
// tables there), and never writes element 14.
TEST(MonthlytminInputStage, SameAsDailytminsWithMonthlyInput) {
  netgen::NetworkPlan plan = tmin_plan(23, 12, 60, {{2, 25, 4, 1.3f}, {6, 40, 9, -0.9f}, {9, 30, 1, 1.1f}});
  plan.missing_day_rate = 0.03;
  plan.stagger_years = 9;
  const int S = plan.station_count;
  const int Y = plan.year_count;
  const int year_offset = plan.start_year - 1;
  const Tuning& tuning = kMinimumTemperatureTuning;
  for (const int outlier_filtering : {1, 0}) {
    SCOPED_TRACE(outlier_filtering == 1 ? "outlier filtering" : "no outlier filtering");
    test::ScratchDir dir;
    netgen::write_network(plan);
    InputStage daily(S, Y), monthly(S, Y);
    const IntTable days_in_month = make_days_in_month(year_offset, Y);
    DailyTable daily_series(dim(S), dim(Y), dim(12), dim(31)), filled_daily_series(dim(S), dim(Y), dim(12), dim(31));
    ASSERT_EQ(test::run_until_end([&] {
                prepad1u(S, Y, plan.network_name, daily.station_quality, daily.period_start, daily.period_end,
                         daily_series, filled_daily_series, daily.monthly_series, daily.first_filled_series,
                         daily.final_filled_series, daily.month_flags, daily.monthly_means, tuning,
                         daily.station_names, days_in_month, year_offset, 1, outlier_filtering);
                prepar1u(S, Y, plan.network_name, monthly.station_quality, monthly.period_start,
                         monthly.period_end, monthly.monthly_series, monthly.first_filled_series,
                         monthly.final_filled_series, monthly.month_flags, monthly.monthly_means, tuning,
                         monthly.station_names, year_offset, outlier_filtering);
              }),
              -1)
        << test::read_file("Error message.txt");
    EXPECT_EQ(monthly.tables_unlike(daily), std::vector<std::string>{});
    for (const StationYearTable* t :
         {&monthly.monthly_series, &monthly.first_filled_series, &monthly.final_filled_series})
      EXPECT_TRUE(element_14_is(*t, kSentinel14));

    // The stage did its work: gaps filled and months flagged by the short-term
    // search or the outlier filter.
    int filled = 0, flagged = 0;
    for (int s = 1; s <= S; ++s)
      for (int y = monthly.period_start(s); y <= monthly.period_end(s); ++y)
        for (int m = 1; m <= 12; ++m) {
          filled += monthly.month_flags(s, y, m) == kFlagMissing;
          flagged += monthly.month_flags(s, y, m) == kFlagOutlierRun || monthly.month_flags(s, y, m) == kFlagOutlier;
        }
    EXPECT_GT(filled, 0);
    if (outlier_filtering == 1) {
      EXPECT_GT(flagged, 0);
    }
  }
}

// A station's final list as (year, month) pairs.
std::vector<std::pair<int, int>> break_dates(const WorkingBreaks& breaks, int s) {
  std::vector<std::pair<int, int>> dates;
  for (int b = 1; b <= breaks.break_count(s); ++b)
    dates.emplace_back(breaks.break_year(s, b), breaks.break_month(s, b));
  return dates;
}

struct LoopOutcome {
  int removed = 0;            // breaks the final loop removed
  int final_breaks = 0;
  int refilled_in_homog = 0;  // months of a homogenised period that the gap filling changed
};

// prepar1u and the pipeline with monthlytmin's gap filling wrapped: it runs
// once, after the first anovau pass (whose output it reads in storage 2),
// and rewrites anova_input_series as the plain gap filling does from
// monthly_series, storage 2 and the level corrections of that pass: in the
// months of flag above 6 inside the applicable periods only. The last pass of
// the loop corrects that table.
// Element 14 of the four storages keeps its sentinel throughout.
LoopOutcome run_with_wrapped_gap_filling(const netgen::NetworkPlan& plan) {
  test::ScratchDir dir;
  netgen::write_network(plan);
  netgen::write_attab();
  const DialogueAnswers answers = test::network_answers(plan, 1);
  TemperatureRun run(answers, TemperatureElement::minimum);
  const int S = plan.station_count;
  const int Y = plan.year_count;
  StationYearTable* storages[] = {&run.monthly_series, &run.storage_2, &run.storage_3, &run.anova_input_series};
  for (StationYearTable* t : storages) set_element_14(*t, kSentinel14);
  const NetworkCorrection& correction = run.correction;
  const IntVector& homog_start = correction.homog_start;
  const IntVector& homog_end = correction.homog_end;

  const StepBeforeLoop gap_filling = gap_filling_before_loop(run);
  int fills = 0;
  StationYearTable prehom_table, filled_table;
  MonthFlags flags_at_fill;
  std::vector<std::vector<std::pair<int, int>>> lists_at_fill;
  const int status = test::run_until_end([&] {
    prepar1u(S, Y, answers.network_name, run.station_quality, run.period_start, run.period_end, run.monthly_series,
             run.storage_2, run.storage_3, run.month_flags, run.monthly_means, run.tuning, run.station_names,
             run.year_offset, answers.outlier_filtering);
    homogenise_minimum_temperature(run, [&](const IntTable& neighbour_index, const RealTable& neighbour_corr) {
      ++fills;
      EXPECT_EQ(correction.anova_mode, kAnovaFirstPass);
      // Storage 2 holds the first pass's output: its input corrected in the
      // homogenised years.
      for (int s = 1; s <= S; ++s)
        for (int y = homog_start(s); correction.breaks.break_count(s) >= 0 && y <= homog_end(s); ++y)
          for (int m = 1; m <= 12; ++m)
            ASSERT_EQ(run.storage_2(s, y, m), run.anova_input_series(s, y, m) + correction.level_correction(s, y, m))
                << s << " " << y << " " << m;
      prehom_table = run.anova_input_series.clone();
      flags_at_fill = run.month_flags.clone();
      lists_at_fill.clear();
      for (int s = 1; s <= S; ++s) lists_at_fill.push_back(break_dates(correction.breaks, s));
      gap_filling(neighbour_index, neighbour_corr);
      filled_table = run.anova_input_series.clone();
      StationYearTable plain = prehom_table.clone();
      const Array<float, 3> no_amplitude(dim(S), dim(Y), dim(12));
      const RealVector no_profile(dim(12));
      reference::intpt3(S, Y, run.period_start, run.period_end, neighbour_index, neighbour_corr, run.monthly_series,
                        plain, run.storage_2, run.month_flags, correction.level_correction, no_amplitude,
                        no_profile);
      for (int s = 1; s <= S; ++s)
        for (int y = 1; y <= Y; ++y)
          for (int e = 1; e <= 13; ++e) ASSERT_EQ(filled_table(s, y, e), plain(s, y, e)) << s << " " << y << " " << e;
    });
  });
  EXPECT_EQ(status, -1) << test::read_file("Error message.txt");
  EXPECT_EQ(fills, 1);
  LoopOutcome outcome;
  if (status != -1 || fills != 1) return outcome;

  for (int s = 1; s <= S; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    // The gap filling changes flagged months of the period only.
    for (int y = 1; y <= Y; ++y) {
      const bool in_period = y >= run.period_start(s) && y <= run.period_end(s);
      for (int e = 1; e <= 13; ++e) {
        const bool refillable = in_period && e <= 12 && flags_at_fill(s, y, e) > kFlagShortTerm;
        if (!refillable) {
          EXPECT_EQ(filled_table(s, y, e), prehom_table(s, y, e)) << y << " " << e;
        }
        if (refillable && filled_table(s, y, e) != prehom_table(s, y, e) && correction.breaks.break_count(s) >= 0 &&
            y >= homog_start(s) && y <= homog_end(s))
          ++outcome.refilled_in_homog;
      }
    }
    // The last pass of the loop corrected the refilled table.
    for (int y = homog_start(s); correction.breaks.break_count(s) >= 0 && y <= homog_end(s); ++y)
      for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(run.homogenised_series(s, y, m), filled_table(s, y, m) + correction.level_correction(s, y, m))
            << y << " " << m;
    const auto final_list = break_dates(correction.breaks, s);
    outcome.final_breaks += static_cast<int>(final_list.size());
    outcome.removed += static_cast<int>(lists_at_fill[s - 1].size() - final_list.size());
    if (correction.anova_mode == kAnovaEvaluation) {
      EXPECT_EQ(final_list, lists_at_fill[s - 1]);
    }
    for (int b = 1; b <= correction.breaks.break_count(s); ++b) EXPECT_EQ(correction.break_keep(s, b), 1) << b;
  }
  for (const StationYearTable* t : storages) EXPECT_TRUE(element_14_is(*t, kSentinel14));
  // 3: the loop's first pass failed no break, so it ran once and nothing was
  // removed; 4: it removed breaks and ran again.
  EXPECT_EQ(correction.anova_mode, outcome.removed > 0 ? kAnovaFailed : kAnovaEvaluation) << outcome.removed;
  return outcome;
}

TEST(MonthlytminPipeline, TheFinalLoopStartsFromTheGapFilling) {
  const std::vector<netgen::Step> four_steps = {
      {3, 20, 5, 0.5f}, {6, 41, 2, -0.4f}, {11, 33, 10, 0.6f}, {16, 14, 4, -0.7f}};
  const netgen::NetworkPlan plans[] = {
      tmin_plan(2, 20, 60, four_steps),
      tmin_plan(5, 20, 60, four_steps),
      tmin_plan(6, 12, 50, {{1, 30, 3, 0.6f}, {4, 12, 9, -0.5f}, {7, 38, 1, 0.4f}, {9, 25, 7, 0.8f}}),
  };
  bool some_removed = false, none_removed = false;
  for (const netgen::NetworkPlan& plan : plans) {
    SCOPED_TRACE("seed " + std::to_string(plan.seed));
    const LoopOutcome o = run_with_wrapped_gap_filling(plan);
    EXPECT_GT(o.refilled_in_homog, 0);
    EXPECT_GT(o.final_breaks, 0);
    (o.removed > 0 ? some_removed : none_removed) = true;
  }
  // The cases take the loop both ways.
  EXPECT_TRUE(some_removed);
  EXPECT_TRUE(none_removed);
}

}  // namespace
}  // namespace homog
