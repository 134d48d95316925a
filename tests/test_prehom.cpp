// Pre-homogenisation: the driver on generated and hand-built networks, the
// correlation listing and the warning of a poorly covered stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "anova_support.h"
#include "core.h"
#include "dailytemp.h"
#include "dailytmin.h"
#include "leave_one_out_slices.h"
#include "netgen.h"
#include "prehom.h"
#include "run.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

using test::lines_of;
using test::padded;

// Everything prehom1 reads and writes, for one network.
struct Prehom {
  int S, Y;
  int year_offset = 1900;
  std::string network_name = "tprh1";
  IntVector station_quality, period_start, period_end, homog_start, homog_end;
  int network_start = 0, network_end = 0;
  StationYearTable monthly_series, first_filled_series, final_filled_series, anova_input_series;
  Array<float, 4> leave_one_out_series;
  MonthFlags month_flags;
  ShortBreakList short_breaks;
  RealTable neighbour_corr, reference_weights;
  IntTable neighbour_index;
  ReferenceSections sections;
  StationNames station_names;
  SeasonalTables seasonal = build_seasonal_tables();
  RealVector significance_table;
  Tuning tuning;
  int outlier_filtering = 1;
  int output_items[9] = {};
  bool level_only = false;  // the minimum temperature's prehom1u, with its tuning

  Prehom(int station_count, int year_count)
      : S(station_count),
        Y(year_count),
        station_quality(dim(S)),
        period_start(dim(S)),
        period_end(dim(S)),
        homog_start(dim(S)),
        homog_end(dim(S)),
        monthly_series(dim(S), dim(Y), dim(kElements)),
        first_filled_series(dim(S), dim(Y), dim(kElements)),
        final_filled_series(dim(S), dim(Y), dim(kElements)),
        anova_input_series(dim(S), dim(Y), dim(kElements)),
        leave_one_out_series(dim(S), dim(S), dim(Y), dim(kElements)),
        month_flags(dim(S), dim(Y), dim(12)),
        short_breaks(S),
        neighbour_corr(dim(S), dim(S)),
        reference_weights(dim(S), dim(S)),
        neighbour_index(dim(S), dim(S)),
        sections(S),
        station_names(dim(S)) {
    netgen::write_attab();
    read_significance_table(significance_table);
  }

  // The level-only form: the minimum-temperature tuning.
  void set_level_only() {
    level_only = true;
    tuning = kMinimumTemperatureTuning;
  }

  void run() {
    // The slices, handed over one at a time in station order, assembled into
    // the whole leave-one-out series; each arrives once, and holds nothing of
    // the slice before it: the omitted station's row and the years before a
    // station's period, which no slice writes, are 0.
    leave_one_out_series.fill(kUnsent);
    int expected = 1;
    int unwritten_not_zero = 0;
    auto keep_slice = [&](int j, const LeaveOneOutSlice& slice) {
      EXPECT_EQ(j, expected++);
      for (int g = 1; g <= S; ++g)
        for (int y = 1; y <= Y; ++y)
          for (int e = 1; e <= kElements; ++e)
            if (g == j || y < period_start(g)) unwritten_not_zero += slice(g, y, e) != 0.0f;
      test::put_slice(leave_one_out_series, j, slice);
    };
    if (level_only) {
      // Element 14 of every table is left as it was: nothing is copied into
      // it, nor read from it; in the slices it stays 0.
      each_element_14([](float& v, bool written) { v = written ? kOutputSentinel14 : kSentinel14; });
      prehom1u(S, Y, station_quality, period_start, period_end, homog_start, homog_end, network_start, network_end,
               monthly_series, first_filled_series, final_filled_series, anova_input_series, keep_slice,
               month_flags, short_breaks, neighbour_corr, neighbour_index, reference_weights, sections, tuning,
               significance_table, network_name, station_names, year_offset, outlier_filtering, output_items);
      int changed = 0;
      each_element_14([&](float& v, bool written) { changed += v != (written ? kOutputSentinel14 : kSentinel14); });
      for (int s = 1; s <= S; ++s)
        for (int j = 1; j <= S; ++j)
          for (int y = 1; y <= Y; ++y) changed += leave_one_out_series(s, j, y, 14) != 0.0f;
      EXPECT_EQ(changed, 0) << "element 14 written";
    } else {
      prehom1(S, Y, station_quality, period_start, period_end, homog_start, homog_end, network_start, network_end,
              monthly_series, first_filled_series, final_filled_series, anova_input_series, keep_slice, month_flags,
              short_breaks, neighbour_corr, neighbour_index, reference_weights, sections, &seasonal, tuning,
              significance_table, network_name, station_names, year_offset, outlier_filtering, output_items);
    }
    EXPECT_EQ(expected, S + 1) << "slices handed over";
    EXPECT_EQ(unwritten_not_zero, 0);
  }
  static constexpr float kSentinel14 = -6543.0f;
  static constexpr float kOutputSentinel14 = -6544.0f;
  static constexpr float kUnsent = -6545.0f;
  // Calls f(value, written) on element 14 of every row of the station-year
  // tables; written for the tables that only receive values.
  template <class F>
  void each_element_14(F f) {
    for (StationYearTable* t : {&monthly_series, &first_filled_series, &final_filled_series, &anova_input_series})
      for (int s = 1; s <= S; ++s)
        for (int y = 1; y <= Y; ++y) f((*t)(s, y, 14), t == &anova_input_series);
  }
  // On return final_filled_series holds prehom_filled_series.
  const StationYearTable& prehom_filled_series() const { return final_filled_series; }
};

// A station of a hand-built network: its applicable period, its grade on entry
// and its monthly anomalies, a weighted sum of shared signals (white noise of
// sd 1 per month) plus noise of its own and one planted step of the level and
// of the seasonal amplitude.
struct StationPlan {
  int first, last;
  int grade = 10;
  std::vector<std::pair<int, float>> signals;
  float noise = 0.1f;
  int step_after = 0;  // the last year before the steps
  float step = 0.0f;
  float amplitude_step = 0.0f;  // times seasonal_profile
};

// The input tables as the input stage leaves them for a complete series:
// anomalies inside the applicable period (flag 1), -999.9 outside (flag 9);
// element 13 the mean of the months, 14 the seasonality index. clean holds
// the annual means without the planted level steps.
void build_network(Prehom& p, const std::vector<StationPlan>& plan, std::uint32_t seed, RealTable& clean) {
  int signal_count = 0;
  for (const StationPlan& st : plan)
    for (const auto& [k, w] : st.signals) signal_count = std::max(signal_count, k + 1);
  test::Noise noise(seed);
  std::vector<std::vector<float>> signal(signal_count, std::vector<float>(p.Y * 12));
  for (auto& sig : signal)
    for (float& v : sig) v = noise(1.0f);
  clean.reset(dim(p.S), dim(p.Y));
  for (int s = 1; s <= p.S; ++s) {
    const StationPlan& st = plan[s - 1];
    p.station_quality(s) = st.grade;
    p.period_start(s) = st.first;
    p.period_end(s) = st.last;
    char name[41];
    std::snprintf(name, sizeof name, "Hand-built station %d", s);
    p.station_names(s) = make_station_name(name);
    for (int y = 1; y <= p.Y; ++y) {
      const bool inside = y >= st.first && y <= st.last;
      float sum = 0.0f, clean_sum = 0.0f, contrast = 0.0f;
      for (int m = 1; m <= 12; ++m) {
        float v = st.noise * noise(1.0f);
        for (const auto& [k, w] : st.signals) v += w * signal[k][(y - 1) * 12 + m - 1];
        clean_sum += v;
        if (y > st.step_after) v += st.step + st.amplitude_step * p.seasonal.seasonal_profile(m);
        p.monthly_series(s, y, m) = inside ? v : kMissing;
        p.month_flags(s, y, m) = inside ? 1 : 9;
        sum += v;
        contrast += p.seasonal.seasonality_weights(m) * v;
      }
      p.monthly_series(s, y, 13) = inside ? sum / 12.0f : kMissing;
      p.monthly_series(s, y, 14) = inside ? contrast / p.seasonal.seasonality_weight_sum : kMissing;
      clean(s, y) = clean_sum / 12.0f;
    }
  }
  for (int s = 1; s <= p.S; ++s)
    for (int y = 1; y <= p.Y; ++y)
      for (int e = 1; e <= kElements; ++e)
        p.first_filled_series(s, y, e) = p.final_filled_series(s, y, e) = p.monthly_series(s, y, e);
}

// The step that is left in a station's annual series at the year `after`:
// the mean of difference(y) over the years after it minus the mean over the
// years up to it, within first..last.
float step_at(int first, int after, int last, const std::function<float(int)>& difference) {
  float before_sum = 0.0f, after_sum = 0.0f;
  int before_count = 0, after_count = 0;
  for (int y = first; y <= last; ++y) {
    if (y <= after) {
      before_sum += difference(y);
      ++before_count;
    } else {
      after_sum += difference(y);
      ++after_count;
    }
  }
  return after_sum / static_cast<float>(after_count) - before_sum / static_cast<float>(before_count);
}

// Station g's planted level step as prehom_filled_series holds it, measured
// against the clean series of a hand-built network.
float raw_step(const Prehom& p, const RealTable& clean, const StationPlan& st, int g) {
  return step_at(st.first, st.step_after, st.last,
                 [&](int y) { return p.prehom_filled_series()(g, y, 13) - clean(g, y); });
}

// Every slice j other than g has the step of g removed.
void expect_step_removed(const Prehom& p, const RealTable& clean, const std::vector<StationPlan>& plan, int g) {
  const StationPlan& st = plan[g - 1];
  ASSERT_NE(st.step, 0.0f);
  EXPECT_NEAR(raw_step(p, clean, st, g), st.step, 0.2f) << "station " << g;
  for (int j = 1; j <= p.S; ++j) {
    if (j == g) continue;
    const float left = step_at(st.first, st.step_after, st.last,
                               [&](int y) { return p.leave_one_out_series(g, j, y, 13) - clean(g, y); });
    EXPECT_NEAR(left, 0.0f, 0.25f) << "station " << g << " slice " << j;
  }
}

// A homogenised station without a planted step gets no correction of note in
// any slice.
void expect_no_correction(const Prehom& p, int g) {
  float largest = 0.0f;
  for (int j = 1; j <= p.S; ++j) {
    if (j == g) continue;
    for (int y = p.homog_start(g); y <= p.homog_end(g); ++y)
      largest = std::max(largest, std::fabs(p.leave_one_out_series(g, j, y, 13) - p.prehom_filled_series()(g, y, 13)));
  }
  EXPECT_LT(largest, 0.3f) << "station " << g;
}

// Ten complete 40-year stations on one shared signal: nine of grade 10, whose
// mutual weights (about 0.98) sum to 7 and more without any grade-4 station,
// and station 10 of grade 4 with a step of 2 after year 25. Station 2 has a
// step of 1.5 after year 20.
std::vector<StationPlan> plain_plan() {
  std::vector<StationPlan> plan(10, StationPlan{1, 40, 10, {{0, 1.0f}}});
  plan[1].step_after = 20;
  plan[1].step = 1.5f;
  plan[9].grade = 4;
  plan[9].step_after = 25;
  plan[9].step = 2.0f;
  return plan;
}

// Years 1..29 carry a hub station (6) whose five neighbours (7 to 11) share a
// part of its signal but not of each other's: the hub has a section (five
// references with r of about 0.5), the neighbours none (one reference each).
void add_hub(std::vector<StationPlan>& plan) {
  plan.push_back({1, 29, 10, {{1, 1.0f}}, 0.05f});
  for (int k = 0; k < 5; ++k) plan.push_back({1, 29, 10, {{1, 0.65f}, {2 + k, 1.0f}}, 0.0f});
}

// Stations 1 to 5 cover years 21..60 on their own signal; the hub and its
// neighbours years 1..29 (add_hub).
std::vector<StationPlan> late_group_and_hub() {
  std::vector<StationPlan> plan(5, StationPlan{21, 60, 10, {{0, 1.0f}}});
  add_hub(plan);
  return plan;
}

// A network of 60 years whose second pass brings back a station that the
// first coverage check excluded:
// - first pass: the hub (station 6, years 1..29) alone covers years 1..20, so
//   the network period is 21..60 and the hub, left with 9 years, is excluded;
// - stations 12 to 15 (years 1..60) had no sections in the input stage
//   (grade 9), so they take part only from the second pass on, where they also
//   take station 16 (grade 4, which found no references in the first pass) as a
//   reference; their coverage makes the second network period 1..60, and the
//   hub, whose coverage did not change, comes back with years 1..29.
// Planted steps: station 2 after year 35, the hub after year 12, station 12
// after year 40, station 16 after year 45.
std::vector<StationPlan> returning_station_plan() {
  std::vector<StationPlan> plan = late_group_and_hub();
  plan[1].step_after = 35;
  plan[1].step = 1.5f;
  plan[5].step_after = 12;
  plan[5].step = 2.0f;
  for (int k = 0; k < 4; ++k) plan.push_back({1, 60, 9, {{7, 1.0f}}});
  plan[11].step_after = 40;
  plan[11].step = 1.5f;
  plan.push_back({1, 60, 4, {{7, 1.0f}}, 0.1f, 45, -1.5f});
  return plan;
}

// A network of 60 years whose early stretch is cut off: stations 1 to 5
// (years 21..60), the hub (1..29) and its neighbours, and stations 12 to 15 on
// their own signal in years 3..15. Years 1..2 and 16..20 have the hub alone.
// With `late_second_pass`, stations 16 to 19 (grade 9) and 20 (grade 4) on one
// more signal in years 21..60 get coverage in the second pass only.
std::vector<StationPlan> cut_off_plan(bool late_second_pass) {
  std::vector<StationPlan> plan = late_group_and_hub();
  for (int k = 0; k < 4; ++k) plan.push_back({3, 15, 10, {{8, 1.0f}}});
  if (late_second_pass) {
    for (int k = 0; k < 4; ++k) plan.push_back({21, 60, 9, {{7, 1.0f}}});
    plan.push_back({21, 60, 4, {{7, 1.0f}}});
  }
  return plan;
}

struct HandBuilt {
  std::vector<StationPlan> plan;
  Prehom p;
  RealTable clean;
  HandBuilt(std::vector<StationPlan> stations, int year_count)
      : plan(std::move(stations)), p(static_cast<int>(plan.size()), year_count) {
    build_network(p, plan, 11, clean);
  }
};

// The two forms of the pre-homogenisation: with the seasonal amplitude
// (prehom1) and of the level alone (prehom1u).
constexpr bool kForms[] = {false, true};
const char* form_name(bool level_only) { return level_only ? "level only" : "level and amplitude"; }

// Stations first..last have the homogenised period start..end (a station
// that is not homogenised: year_count and 0).
void expect_homog_period(const Prehom& p, int first, int last, int start, int end) {
  for (int s = first; s <= last; ++s) {
    EXPECT_EQ(p.homog_start(s), start) << "station " << s;
    EXPECT_EQ(p.homog_end(s), end) << "station " << s;
  }
}

TEST(Prehom, GradeFourStationThatNoCandidateTakesIsNotHomogenised) {
  test::ScratchDir dir;
  HandBuilt net(plain_plan(), 40);
  Prehom& p = net.p;
  p.run();
  EXPECT_EQ(p.network_start, 1);
  EXPECT_EQ(p.network_end, 40);
  expect_homog_period(p, 1, 9, 1, 40);
  EXPECT_EQ(p.station_quality(10), 4);
  expect_homog_period(p, 10, 10, 40, 0);
  // Every slice holds its series as it is, the step included.
  for (int j = 1; j <= 9; ++j)
    for (int y = 1; y <= 40; ++y)
      for (int e = 1; e <= kElements; ++e)
        ASSERT_EQ(p.leave_one_out_series(10, j, y, e), p.prehom_filled_series()(10, y, e))
            << "slice " << j << " year " << y << " element " << e;
  EXPECT_NEAR(raw_step(p, net.clean, net.plan[9], 10), 2.0f, 0.2f);
}

// No coverage changes between the passes: the breaks found on the uncorrected
// first-pass series correct the leave-one-out series (the second-pass series
// of station 2 no longer show its step).
TEST(Prehom, UnchangedCoverageCorrectsWithTheFirstPassBreaks) {
  for (const bool level_only : kForms) {
    SCOPED_TRACE(form_name(level_only));
    test::ScratchDir dir;
    HandBuilt net(plain_plan(), 40);
    if (level_only) net.p.set_level_only();
    net.p.run();
    expect_step_removed(net.p, net.clean, net.plan, 2);
    for (int s : {1, 3, 9}) expect_no_correction(net.p, s);
  }
}

TEST(Prehom, NoListingWhenSlotOneIsZero) {
  test::ScratchDir dir;
  {
    HandBuilt net(plain_plan(), 40);
    net.p.run();
  }
  EXPECT_FALSE(test::file_exists("tprh1r1.dat"));
  test::write_file("tprh1r1.dat", "an older listing\n");
  {
    HandBuilt net(plain_plan(), 40);
    net.p.run();
  }
  EXPECT_EQ(test::read_file("tprh1r1.dat"), "an older listing\n");
}

// Station 5 of the plain network with a seasonal-amplitude step of 8 after
// year 20 (its correlations with the others fall to about 0.75).
std::vector<StationPlan> amplitude_step_plan() {
  std::vector<StationPlan> plan = plain_plan();
  plan[4].step_after = 20;
  plan[4].amplitude_step = 8.0f;
  return plan;
}

// The seasonal-amplitude step leaves the seasonality index of every slice but
// the station's own, measured against the mean index of the other stations.
TEST(Prehom, AmplitudeStepRemovedFromLeaveOneOutSeries) {
  test::ScratchDir dir;
  HandBuilt net(amplitude_step_plan(), 40);
  Prehom& p = net.p;
  p.run();
  auto reference = [&](int y) {
    float sum = 0.0f;
    for (int h = 1; h <= p.S; ++h)
      if (h != 5) sum += p.prehom_filled_series()(h, y, 14);
    return sum / static_cast<float>(p.S - 1);
  };
  const float index_step = 8.0f * test::index_per_amplitude(p.seasonal);
  EXPECT_NEAR(step_at(1, 20, 40, [&](int y) { return p.prehom_filled_series()(5, y, 14) - reference(y); }),
              index_step, 0.3f);
  for (int j = 1; j <= p.S; ++j) {
    if (j == 5) continue;
    EXPECT_NEAR(step_at(1, 20, 40, [&](int y) { return p.leave_one_out_series(5, j, y, 14) - reference(y); }), 0.0f,
                0.3f)
        << "slice " << j;
  }
}

// The listing gives the correlations of the annually corrected network, whose
// squares are the weights prehom1 returns; the seasonal-amplitude step makes
// them differ from those of the series as given.
TEST(Prehom, ListingGivesTheCorrelationsOfTheCorrectedNetwork) {
  test::ScratchDir dir;
  HandBuilt net(amplitude_step_plan(), 40);
  Prehom& p = net.p;
  RealTable weights_before(dim(p.S), dim(p.S)), corr_before(dim(p.S), dim(p.S));
  tkulbm(p.S, p.month_flags, p.period_start, p.period_end, p.final_filled_series, weights_before, corr_before);
  p.output_items[1] = 1;
  p.run();
  EXPECT_GT(std::fabs(corr_before(5, 1) - std::sqrt(p.reference_weights(5, 1))), 0.05f);

  const std::vector<std::string> lines = lines_of(test::read_file("tprh1r1.dat"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(p.S * (p.S + 2)));
  for (int i = 1; i <= p.S; ++i) {
    const std::size_t at = static_cast<std::size_t>((i - 1) * (p.S + 2));
    EXPECT_EQ(lines[at], "");
    EXPECT_EQ(lines[at + 1], (i < 10 ? " " : "") + std::to_string(i) + " 1901-1940  " +
                                 padded("Hand-built station " + std::to_string(i)));
    for (int j = 1; j <= p.S; ++j) {
      const std::string& line = lines[at + 1 + j];
      ASSERT_EQ(line.size(), 51u) << line;
      const float listed = std::stof(line.substr(2, 7));
      if (i == j)
        EXPECT_EQ(listed, 9.999f);
      else
        EXPECT_NEAR(listed, std::sqrt(p.reference_weights(i, j)), 0.0006f) << i << " " << j;
    }
  }
}

// Stations 12 to 16 have sections in the second pass only: their steps are
// found on the annual elements that the second pass forms from its months.
TEST(Prehom, StationsWithSecondPassSectionsArePreDetected) {
  for (const bool level_only : kForms) {
    SCOPED_TRACE(form_name(level_only));
    test::ScratchDir dir;
    HandBuilt net(returning_station_plan(), 60);
    Prehom& p = net.p;
    if (level_only) p.set_level_only();
    p.run();
    EXPECT_EQ(p.network_start, 1);
    EXPECT_EQ(p.network_end, 60);
    expect_homog_period(p, 12, 16, 1, 60);
    EXPECT_EQ(p.station_quality(12), 10);
    EXPECT_EQ(p.station_quality(16), 8);  // taken as a reference in the second pass
    expect_step_removed(p, net.clean, net.plan, 12);
    expect_step_removed(p, net.clean, net.plan, 16);
  }
}

// The hub was excluded by the first coverage check and comes back from the
// second with its unchanged coverage: it is pre-detected on its second-pass
// sections, so its step is corrected like every other.
TEST(Prehom, StationExcludedByTheFirstCoverageCheckComesBackWithItsBreaks) {
  for (const bool level_only : kForms) {
    SCOPED_TRACE(form_name(level_only));
    test::ScratchDir dir;
    HandBuilt net(returning_station_plan(), 60);
    Prehom& p = net.p;
    if (level_only) p.set_level_only();
    p.run();
    expect_homog_period(p, 6, 6, 1, 29);
    expect_homog_period(p, 7, 11, 60, 0);
    expect_homog_period(p, 1, 5, 21, 60);
    expect_step_removed(p, net.clean, net.plan, 6);
    // Station 2 keeps the breaks of its first pass.
    expect_step_removed(p, net.clean, net.plan, 2);
    for (int s : {1, 3, 4, 5, 13, 14, 15}) expect_no_correction(p, s);
  }
}

// The covered years are those of the first pass; with `late_second_pass` the
// coverage changes and the warning gives the covered years of the second
// pass. A station without coverage shows year_count and 0.
TEST(Prehom, PoorlyCoveredStretchCutsOffTheEarlyYears) {
  for (const bool late_second_pass : {false, true}) {
    SCOPED_TRACE(late_second_pass ? "coverage changed" : "coverage unchanged");
    test::ScratchDir dir;
    HandBuilt net(cut_off_plan(late_second_pass), 60);
    Prehom& p = net.p;
    p.run();
    EXPECT_EQ(p.network_start, 21);
    EXPECT_EQ(p.network_end, 60);
    expect_homog_period(p, 1, 5, 21, 60);
    // The hub stays excluded in both: its coverage is that of the first pass.
    expect_homog_period(p, 6, 15, 60, 0);
    expect_homog_period(p, 16, p.S, 21, 60);

    std::string expected = "\n  Too few data in the middle of the period\n"
                           "  therefore early sections are not homogenized.\n";
    auto add = [&](int first, int last, int start, int end) {
      for (int s = first; s <= last; ++s) {
        char line[64];
        std::snprintf(line, sizeof line, "%2d%6d%6d  ", s, start + p.year_offset, end + p.year_offset);
        expected += line + std::string(name_text(p.station_names(s))) + "\n";
      }
    };
    add(1, 5, 21, 60);
    add(6, 6, 1, 29);
    add(7, 11, 60, 0);
    add(12, 15, 3, 15);
    add(16, p.S, 21, 60);
    EXPECT_EQ(test::read_file("Control message.txt"), expected);
  }
}

// ----------------------------------------------------- generated networks

// The inputs the way the pipeline makes them: station files of a generated
// network read and prepared by the input stage of dailytemp.
void prepare_generated(Prehom& p, const netgen::NetworkPlan& plan) {
  netgen::write_network(plan);
  p.network_name = plan.network_name;
  p.year_offset = plan.start_year - 1;
  DailyTable daily_series(dim(p.S), dim(p.Y), dim(12), dim(31));
  DailyTable filled_daily_series(dim(p.S), dim(p.Y), dim(12), dim(31));
  RealTable monthly_means(dim(p.S), dim(12));
  const IntTable days_in_month = make_days_in_month(p.year_offset, p.Y);
  if (p.level_only)
    prepad1u(p.S, p.Y, p.network_name, p.station_quality, p.period_start, p.period_end, daily_series,
             filled_daily_series, p.monthly_series, p.first_filled_series, p.final_filled_series, p.month_flags,
             monthly_means, p.tuning, p.station_names, days_in_month, p.year_offset, 0, p.outlier_filtering);
  else
    prepar1d(p.S, p.Y, p.network_name, p.station_quality, p.period_start, p.period_end, daily_series,
             filled_daily_series, p.monthly_series, p.first_filled_series, p.final_filled_series, p.month_flags,
             monthly_means, &p.seasonal, p.tuning, p.station_names, days_in_month, p.year_offset, 0,
             p.outlier_filtering);
}

// Outlier filtering off or on; the form of the pre-homogenisation (and of the
// input stage before it).
class PrehomGenerated : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// Ten complete stations, a step of 1.5 in station 3 after December of year 20
// and two outlier months (+8) in station 1.
netgen::NetworkPlan step_and_outliers_plan() {
  netgen::NetworkPlan plan;
  plan.network_name = "gnet1";
  plan.station_count = 10;
  plan.start_year = 1951;
  plan.year_count = 40;
  plan.seed = 5;
  plan.steps = {{3, 20, 12, 1.5f}};
  plan.outlier_months = {100, 250};
  return plan;
}

TEST_P(PrehomGenerated, StepRemovedAndOutliersFilled) {
  test::ScratchDir dir;
  const netgen::NetworkPlan plan = step_and_outliers_plan();
  Prehom p(plan.station_count, plan.year_count);
  p.outlier_filtering = std::get<0>(GetParam());
  if (std::get<1>(GetParam())) p.set_level_only();
  prepare_generated(p, plan);
  p.run();

  EXPECT_EQ(p.network_start, 1);
  EXPECT_EQ(p.network_end, 40);
  for (int s = 1; s <= p.S; ++s) {
    EXPECT_EQ(p.homog_start(s), 1) << s;
    EXPECT_EQ(p.homog_end(s), 40) << s;
  }

  // Station 3 against the mean of the other stations.
  auto reference = [&](int y) {
    float sum = 0.0f;
    for (int h = 1; h <= p.S; ++h)
      if (h != 3) sum += p.prehom_filled_series()(h, y, 13);
    return sum / static_cast<float>(p.S - 1);
  };
  EXPECT_NEAR(step_at(1, 20, 40, [&](int y) { return p.prehom_filled_series()(3, y, 13) - reference(y); }), 1.5f,
              0.1f);
  for (int j = 1; j <= p.S; ++j) {
    if (j == 3) continue;
    EXPECT_NEAR(step_at(1, 20, 40, [&](int y) { return p.leave_one_out_series(3, j, y, 13) - reference(y); }), 0.0f,
                0.1f)
        << "slice " << j;
  }
  for (int s : {1, 2, 5, 10}) expect_no_correction(p, s);

  // With outlier filtering the outlier months are flagged and filled from the
  // neighbours, for the network corrections too; without they stay as read.
  for (int month_index : plan.outlier_months) {
    const int y = (month_index - 1) / 12 + 1;
    const int m = (month_index - 1) % 12 + 1;
    if (p.outlier_filtering == 1) {
      EXPECT_EQ(p.month_flags(1, y, m), 8) << month_index;
      EXPECT_NEAR(p.prehom_filled_series()(1, y, m), p.monthly_series(1, y, m) - 8.0f, 1.0f) << month_index;
      EXPECT_EQ(p.anova_input_series(1, y, m), p.prehom_filled_series()(1, y, m)) << month_index;
    } else {
      EXPECT_LE(p.month_flags(1, y, m), 3) << month_index;
      EXPECT_EQ(p.prehom_filled_series()(1, y, m), p.monthly_series(1, y, m)) << month_index;
      EXPECT_EQ(p.anova_input_series(1, y, m), p.monthly_series(1, y, m)) << month_index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OutlierFiltering, PrehomGenerated,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()), [](const auto& info) {
                           return std::string(std::get<0>(info.param) == 1 ? "on" : "off") +
                                  (std::get<1>(info.param) ? "_level_only" : "");
                         });

// The bytes of a table, to compare two runs bit for bit.
template <class T, int R>
std::vector<unsigned char> bytes_of(const Array<T, R>& table) {
  const auto* first = reinterpret_cast<const unsigned char*>(table.data());
  return std::vector<unsigned char>(first, first + table.size() * sizeof(T));
}

// The candidates' pre-detections of the first pass, like the other network
// computations, run on the solver's threads: every table that prehom1 (and
// prehom1u) writes is the same on 1, 3 and the default number of threads.
TEST(Prehom, SameTablesOnAnyThreadCount) {
  for (bool level_only : {false, true}) {
    SCOPED_TRACE(level_only ? "level only" : "level and amplitude");
    std::vector<std::vector<std::vector<unsigned char>>> runs;
    for (int threads : {1, 3, 0}) {
      test::ScratchDir dir;
      netgen::NetworkPlan plan = step_and_outliers_plan();
      plan.steps.push_back({7, 32, 6, -1.0f});
      Prehom p(plan.station_count, plan.year_count);
      if (level_only) p.set_level_only();
      prepare_generated(p, plan);
      set_linsys_threads(threads);
      p.run();
      set_linsys_threads(0);
      runs.push_back({bytes_of(p.station_quality), bytes_of(p.homog_start), bytes_of(p.homog_end),
                      bytes_of(p.final_filled_series), bytes_of(p.anova_input_series),
                      bytes_of(p.leave_one_out_series), bytes_of(p.month_flags),
                      bytes_of(p.short_breaks.short_break_count), bytes_of(p.reference_weights)});
    }
    for (std::size_t r = 1; r < runs.size(); ++r)
      for (std::size_t t = 0; t < runs[0].size(); ++t) EXPECT_TRUE(runs[r][t] == runs[0][t]) << "run " << r << " table " << t;
  }
}

// A staggered network: stations 3 and 7 begin too late for a period. The
// listing gives every station's period (0 and 0 without one) and the
// correlations of the corrected network, whose squares are the weights that
// prehom1 returns.
TEST(Prehom, ListingOfAGeneratedNetwork) {
  test::ScratchDir dir;
  netgen::NetworkPlan plan;
  plan.network_name = "gnet2";
  plan.station_count = 8;
  plan.start_year = 1921;
  plan.year_count = 40;
  plan.seed = 9;
  plan.stagger_years = 11;
  plan.steps = {{4, 25, 12, 1.2f}};
  Prehom p(plan.station_count, plan.year_count);
  prepare_generated(p, plan);
  ASSERT_EQ(p.station_quality(3), 0);
  ASSERT_EQ(p.station_quality(7), 0);
  p.output_items[1] = 1;
  p.run();

  const std::vector<std::string> lines = lines_of(test::read_file("gnet2r1.dat"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(p.S * (p.S + 2)));
  for (int i = 1; i <= p.S; ++i) {
    const std::size_t at = static_cast<std::size_t>((i - 1) * (p.S + 2));
    EXPECT_EQ(lines[at], "");
    char header[64];
    if (p.period_end(i) > p.period_start(i))
      std::snprintf(header, sizeof header, "%2d%5d-%4d  ", i, p.period_start(i) + 1920, p.period_end(i) + 1920);
    else
      std::snprintf(header, sizeof header, "%2d    0-   0  ", i);
    EXPECT_EQ(lines[at + 1], header + std::string(name_text(p.station_names(i))));
    for (int j = 1; j <= p.S; ++j) {
      const std::string& line = lines[at + 1 + j];
      ASSERT_EQ(line.size(), 51u) << line;
      EXPECT_EQ(line.substr(0, 2), (j < 10 ? " " : "") + std::to_string(j));
      EXPECT_EQ(line.substr(11), std::string(name_text(p.station_names(j))));
      const float listed = std::stof(line.substr(2, 7));
      const float w = p.reference_weights(i, j);
      if (i == j || i == 3 || i == 7 || j == 3 || j == 7)
        EXPECT_EQ(line.substr(2, 7), "  9.999") << i << " " << j;
      else if (w > 0.0f)
        EXPECT_NEAR(listed, std::sqrt(w), 0.0006f) << i << " " << j;
      else
        EXPECT_TRUE(listed == 0.0f || listed == 9.999f) << i << " " << j;
    }
  }
}

// ----------------------------------------------------- the listing writer

struct ListingFixture {
  int S = 4;
  IntVector period_start{dim(4)}, period_end{dim(4)};
  RealTable difference_corr{dim(4), dim(4)};
  StationNames station_names{dim(4)};
  ListingFixture() {
    const int first[4] = {1, 5, 40, 1};
    const int last[4] = {40, 40, 0, 40};  // station 3 without a period
    const char* names[4] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int i = 1; i <= 4; ++i) {
      period_start(i) = first[i - 1];
      period_end(i) = last[i - 1];
      station_names(i) = make_station_name(names[i - 1]);
      for (int j = 1; j <= 4; ++j) difference_corr(i, j) = 9.999f;
    }
    auto set = [&](int i, int j, float r) { difference_corr(i, j) = difference_corr(j, i) = r; };
    set(1, 2, 0.873f);
    set(1, 4, 0.0f);
    set(2, 4, 0.4f);
  }
  void write(std::ostream& out) const {
    correlation_listing(out, S, period_start, period_end, difference_corr, station_names, 1900);
  }
};

TEST(CorrelationListing, Layout) {
  ListingFixture f;
  std::ostringstream out;
  f.write(out);
  const std::string a = padded("Alpha"), b = padded("Beta"), g = padded("Gamma"), d = padded("Delta");
  const std::string expected =
      "\n 1 1901-1940  " + a + "\n 1  9.999  " + a + "\n 2  0.873  " + b + "\n 3  9.999  " + g + "\n 4  0.000  " + d +
      "\n"
      "\n 2 1905-1940  " + b + "\n 1  0.873  " + a + "\n 2  9.999  " + b + "\n 3  9.999  " + g + "\n 4  0.400  " + d +
      "\n"
      "\n 3    0-   0  " + g + "\n 1  9.999  " + a + "\n 2  9.999  " + b + "\n 3  9.999  " + g + "\n 4  9.999  " + d +
      "\n"
      "\n 4 1901-1940  " + d + "\n 1  0.000  " + a + "\n 2  0.400  " + b + "\n 3  9.999  " + g + "\n 4  9.999  " + d +
      "\n";
  EXPECT_EQ(out.str(), expected);
}

using test::FailingBuffer;

// Each block has 264 characters: the empty record, the header (54 + 1) and
// four correlation records (51 + 1).
TEST(CorrelationListing, WriteErrorNamesTheStationOfTheBlock) {
  struct Case {
    std::size_t limit;
    int station;
  };
  const Case cases[] = {
      {0, 1},              // the empty record
      {30, 1},             // inside the first header
      {264 + 100, 2},      // inside a correlation record of block 2
      {264 * 2, 3},        // the empty record of block 3
      {264 * 4 - 1, 4},    // the last end of record
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    test::write_file("Error message.txt", "an older message\n");
    ListingFixture f;
    FailingBuffer buffer(c.limit);
    std::ostream out(&buffer);
    EXPECT_EQ(test::run_until_end([&] { f.write(out); }), kStatusFailed) << c.limit;
    EXPECT_EQ(test::read_file("Error message.txt"),
              "  I/O error in writing the correlations, series:  " + std::to_string(c.station) + "\n")
        << c.limit;
  }
  test::ScratchDir dir;
  ListingFixture f;
  FailingBuffer buffer(264 * 4);
  std::ostream out(&buffer);
  EXPECT_EQ(test::run_until_end([&] { f.write(out); }), -1);
  EXPECT_EQ(buffer.text().size(), 264u * 4);
  EXPECT_FALSE(test::file_exists("Error message.txt"));
}
}  // namespace
}  // namespace homog
