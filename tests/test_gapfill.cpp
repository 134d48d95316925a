// Gap filling from neighbours: the input stage (months and days) and the
// filling after correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "gap_fill.h"
#include "input_fill.h"

namespace homog {
namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The neighbour ranking of every station: itself first (r = 1), then the other
// stations in number order with r = 0, until a test ranks some neighbours.
void default_ranking(int stations, IntTable& index, RealTable& corr) {
  for (int s = 1; s <= stations; ++s) {
    index(s, 1) = s;
    corr(s, 1) = 1.0f;
    int k = 2;
    for (int j = 1; j <= stations; ++j) {
      if (j == s) continue;
      index(s, k) = j;
      corr(s, k) = 0.0f;
      ++k;
    }
  }
}

// Station s ranks itself first, then the given neighbours, then the rest at r = 0.
void rank(int stations, IntTable& index, RealTable& corr, int s,
          std::initializer_list<std::pair<int, float>> neighbours) {
  std::vector<bool> placed(stations + 1, false);
  index(s, 1) = s;
  corr(s, 1) = 1.0f;
  placed[s] = true;
  int k = 2;
  for (const auto& [j, r] : neighbours) {
    index(s, k) = j;
    corr(s, k) = r;
    placed[j] = true;
    ++k;
  }
  for (int j = 1; j <= stations; ++j) {
    if (placed[j]) continue;
    index(s, k) = j;
    corr(s, k) = 0.0f;
    ++k;
  }
}

// A monthly network: every station valid (flag 1) with a constant value, every
// period the whole span.
struct MonthNet {
  int stations;
  int years;
  IntVector period_start{dim(stations)};
  IntVector period_end{dim(stations)};
  IntTable neighbour_index{dim(stations), dim(stations)};
  RealTable neighbour_corr{dim(stations), dim(stations)};
  StationYearTable series{dim(stations), dim(years), dim(14)};
  MonthFlags flags{dim(stations), dim(years), dim(12)};

  MonthNet(int station_count, int year_count) : stations(station_count), years(year_count) {
    for (int s = 1; s <= stations; ++s) {
      period_start(s) = 1;
      period_end(s) = years;
      set_years(s, 1, years, 7.0f);
    }
    default_ranking(stations, neighbour_index, neighbour_corr);
  }
  void rank(int s, std::initializer_list<std::pair<int, float>> neighbours) {
    homog::rank(stations, neighbour_index, neighbour_corr, s, neighbours);
  }
  void set(int s, int y, int m, float v, int flag = 1) {
    series(s, y, m) = v;
    flags(s, y, m) = flag;
  }
  void set_years(int s, int first, int last, float v, int first_month = 1, int last_month = 12) {
    for (int y = first; y <= last; ++y)
      for (int m = first_month; m <= last_month; ++m) set(s, y, m, v);
  }
  void miss_years(int s, int first, int last, int first_month = 1, int last_month = 12) {
    for (int y = first; y <= last; ++y)
      for (int m = first_month; m <= last_month; ++m) set(s, y, m, kMissing, 9);
  }
};

struct Probe {
  int s;
  int y;
  int m;
};

// The month filled by intpt1 (with the seasonal tables).
float input_stage(MonthNet& net, Probe p) {
  const SeasonalTables seasonal = build_seasonal_tables();
  StationYearTable out(dim(net.stations), dim(net.years), dim(14));
  intpt1(net.stations, net.years, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
         net.series, out, net.flags, &seasonal);
  return out(p.s, p.y, p.m);
}

// The raw-scale month of intpt2 (prehom_filled_series) with zero corrections;
// the series as read is the table the estimates work on.
float after_correction_intpt2(MonthNet& net, Probe p) {
  StationYearTable monthly = net.series.clone();
  StationYearTable corrected = net.series.clone();
  StationYearTable anova(dim(net.stations), dim(net.years), dim(14));
  StationYearTable prehom(dim(net.stations), dim(net.years), dim(14));
  RealTable level(dim(net.stations), dim(net.years));
  intpt2(net.stations, net.years, net.period_start, net.period_end, monthly, corrected, anova, prehom, net.flags,
         net.neighbour_index, net.neighbour_corr, level, nullptr, nullptr);
  return prehom(p.s, p.y, p.m);
}

// The month of intpt3 (anova_input_series) with zero corrections.
float after_correction_intpt3(MonthNet& net, Probe p) {
  StationYearTable anova(dim(net.stations), dim(net.years), dim(14));
  Array<float, 3> level(dim(net.stations), dim(net.years), dim(12));
  intpt3(net.stations, net.years, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr,
         net.series, anova, net.series, net.flags, level, nullptr, nullptr);
  return anova(p.s, p.y, p.m);
}

enum class Run { input_stage, after_correction, intpt2_only, intpt3_only };

struct MonthCase {
  std::string name;
  Run run;
  int years;
  std::function<void(MonthNet&)> setup;
  Probe probe;
  float expected;
};

// Station 1 holds 2.5 everywhere but its gap; station 2 holds 7 with +2 at the
// gap's month and -2 in the next month, so its local level stays exactly 7.
void gap_with_deviation(MonthNet& net, int y, int m) {
  net.set_years(1, 1, net.years, 2.5f);
  net.set(1, y, m, kMissing, 9);
  net.set(2, y, m, 9.0f);
  net.set(2, y, m + 1, 5.0f);
}

// 0.25 x 2 / 0.64, exactly 0.78125 in 32 bits.
constexpr float kHalfCorrShift = 2.5f + 0.390625f * 2.0f;

float one_plus_weighted(float own, float w1, float dev1, float w2, float dev2) {
  float a = 0.0f;
  a += w1 * dev1;
  a += w2 * dev2;
  float w = 0.0f;
  w += w1;
  w += w2;
  if (w < 0.64f) w = 0.64f;
  return own + a / w;
}

// The rows both level searches share, for the gap (1, y, 6) of a network of
// `years`. The neighbour's 20-year (input) or 50-year (after correction) window
// starts at year 6; `far_year` is its last year, `fallback_years` a pair of
// years inside the station's widest window but outside every narrower one.
void shared_cases(std::vector<MonthCase>& cases, const std::string& stage, Run run, int years, int y,
                  int far_year, int fallback_years) {
  const Probe p{1, y, 6};
  auto row = [&](const char* what, std::function<void(MonthNet&)> setup, float expected) {
    cases.push_back({stage + ", " + what, run, years, std::move(setup), p, expected});
  };
  row("r 0.39: no neighbour, the own level",
      [y](MonthNet& n) {
        gap_with_deviation(n, y, 6);
        n.rank(1, {{2, 0.39f}});
      },
      2.5f);
  row("r 0.5: own level + 0.390625 x deviation",
      [y](MonthNet& n) {
        gap_with_deviation(n, y, 6);
        n.rank(1, {{2, 0.5f}});
      },
      kHalfCorrShift);
  // Station 3 has 24 usable months in years 6-7, `months` in far_year and its
  // value 20 at the gap: with 29 in all it is dropped and its weight 0.81
  // stays out of W; with 30 it counts.
  auto sparse_neighbour = [y, far_year, years](int months) {
    return [=](MonthNet& n) {
      gap_with_deviation(n, y, 6);
      n.miss_years(3, 1, years);
      n.set_years(3, 6, 7, 7.0f);
      n.set_years(3, far_year, far_year, 7.0f, 1, months);
      n.set(3, y, 6, 20.0f);
      n.rank(1, {{3, 0.9f}, {2, 0.5f}});
    };
  };
  row("29 months in the widest window: dropped", sparse_neighbour(4), kHalfCorrShift);
  row("30 months in the widest window: counted", sparse_neighbour(5),
      one_plus_weighted(2.5f, 0.9f * 0.9f, 20.0f - 223.0f / 30.0f, 0.25f, 2.0f));
  row("own level of too few months: their mean",
      [years, fallback_years](MonthNet& n) {
        n.miss_years(1, 1, years);
        n.set_years(1, fallback_years, fallback_years + 1, 4.0f);
      },
      4.0f);
  row("own level of no month: 0", [years](MonthNet& n) { n.miss_years(1, 1, years); }, 0.0f);
}

// Values = year index in every month of station 1, one month missing.
std::function<void(MonthNet&)> year_values(int years, Probe gap) {
  return [years, gap](MonthNet& n) {
    for (int y = 1; y <= years; ++y) n.set_years(1, y, y, static_cast<float>(y));
    n.set(1, gap.y, gap.m, kMissing, 9);
  };
}

// Station 2 usable in years first..last (level exactly 1, +2 at the gap) and
// far..far+4 (value 50); station 1 holds 2.5.
std::function<void(MonthNet&)> short_neighbour(int years, int y, int first, int last, int far) {
  return [=](MonthNet& n) {
    n.set_years(1, 1, years, 2.5f);
    n.set(1, y, 6, kMissing, 9);
    n.miss_years(2, 1, years);
    n.set_years(2, first, last, 1.0f);
    n.set_years(2, far, far + 4, 50.0f);
    n.set(2, y, 6, 3.0f);
    n.set(2, y, 7, -1.0f);
    n.rank(1, {{2, 0.5f}});
  };
}

std::vector<MonthCase> month_cases() {
  std::vector<MonthCase> cases;
  // Input stage: gap at year 15 of 30, month 6.
  shared_cases(cases, "input", Run::input_stage, 30, 15, 8, 1);
  // Year 1: years 1-6 hold 71 months (pass 1 fails), pass 2 stops after years
  // 1, 2, 3 with 35.
  cases.push_back({"input, window at the first year: years 1 and 2, then 3", Run::input_stage, 30,
                   year_values(30, {1, 1, 1}), {1, 1, 1}, 71.0f / 35.0f});
  cases.push_back({"input, window at the last year: year 30 alone, then 29, 28", Run::input_stage, 30,
                   year_values(30, {1, 30, 12}), {1, 30, 12}, 1014.0f / 35.0f});
  // 48 months in years 14..17: pass 1 over 11..20 fails, pass 2 stops after g = 2.
  cases.push_back({"input, pass 2 stops at g = 2 with 48 months", Run::input_stage, 30,
                   short_neighbour(30, 15, 14, 17, 21), {1, 15, 6}, kHalfCorrShift});
  // The own level's third pass reaches 30 months only at g = 15 (year 1).
  cases.push_back({"input, own level from the 30-year window", Run::input_stage, 30,
                   [](MonthNet& n) {
                     n.miss_years(1, 1, 30);
                     n.set_years(1, 1, 2, 4.0f);
                     n.set_years(1, 3, 3, 1.0f, 1, 6);
                   },
                   {1, 15, 6}, 102.0f / 30.0f});

  // After correction (intpt2 and intpt3 alike): gap at year 30 of 60, month 6.
  shared_cases(cases, "after correction", Run::after_correction, 60, 30, 55, 6);
  // Pass 1 stops with 107 months after 8 steps: years 1..9 at the start,
  // 52..60 at the end.
  cases.push_back({"after correction, first year: 107 months, years 1-9", Run::after_correction, 60,
                   year_values(60, {1, 1, 1}), {1, 1, 1}, 539.0f / 107.0f});
  cases.push_back({"after correction, last year: 107 months, years 52-60", Run::after_correction, 60,
                   year_values(60, {1, 60, 12}), {1, 60, 12}, 5988.0f / 107.0f});
  // 36 months in years 29..31: pass 1 over 16..45 fails, pass 2 stops after g = 2.
  cases.push_back({"after correction, pass 2 stops after the step that passes 29", Run::after_correction, 60,
                   short_neighbour(60, 30, 29, 31, 50), {1, 30, 6}, kHalfCorrShift});

  // intpt2 works in place: station 1's flag-6 month is filled (2.5 + 0.78125
  // from station 3) and turns 2, so station 2, filled later, sees it.
  auto in_place = [](int flag) {
    return [flag](MonthNet& n) {
      n.set_years(1, 1, 60, 2.5f);
      n.set(1, 30, 6, 100.0f, flag);
      n.set(3, 30, 6, 9.0f);
      n.set(3, 30, 7, 5.0f);
      n.rank(1, {{3, 0.5f}});
      n.set(2, 30, 6, kMissing, 9);
      n.rank(2, {{1, 0.5f}});
    };
  };
  // Station 1's level over years 26..35 now includes the filled 3.28125.
  const float level_1 = (119.0f * 2.5f + kHalfCorrShift) / 120.0f;
  cases.push_back({"intpt2: a filled flag-6 month counts for a later station", Run::intpt2_only, 60, in_place(6),
                   {2, 30, 6}, 7.0f + 0.25f * (kHalfCorrShift - level_1) / 0.64f});
  cases.push_back({"intpt2: a filled flag-7 month never counts", Run::intpt2_only, 60, in_place(7), {2, 30, 6},
                   7.0f});
  cases.push_back({"intpt3: a flag-6 month stays as read", Run::intpt3_only, 60, in_place(6), {1, 30, 6}, 100.0f});
  cases.push_back({"intpt3: a flag-7 month is filled", Run::intpt3_only, 60, in_place(7), {1, 30, 6},
                   kHalfCorrShift});
  return cases;
}

TEST(NeighbourEstimate, HandComputedMonthCases) {
  for (const MonthCase& c : month_cases()) {
    SCOPED_TRACE(c.name);
    auto fresh = [&c] {
      MonthNet net(3, c.years);
      c.setup(net);
      return net;
    };
    switch (c.run) {
      case Run::input_stage: {
        MonthNet net = fresh();
        EXPECT_FLOAT_EQ(input_stage(net, c.probe), c.expected);
        break;
      }
      case Run::after_correction: {
        MonthNet net2 = fresh();
        EXPECT_FLOAT_EQ(after_correction_intpt2(net2, c.probe), c.expected) << "intpt2";
        MonthNet net3 = fresh();
        EXPECT_FLOAT_EQ(after_correction_intpt3(net3, c.probe), c.expected) << "intpt3";
        break;
      }
      case Run::intpt2_only: {
        MonthNet net = fresh();
        EXPECT_FLOAT_EQ(after_correction_intpt2(net, c.probe), c.expected);
        break;
      }
      case Run::intpt3_only: {
        MonthNet net = fresh();
        EXPECT_FLOAT_EQ(after_correction_intpt3(net, c.probe), c.expected);
        break;
      }
    }
  }
}

// A daily network: every day of every station holds a constant, every month
// complete (flag 1), non-leap years.
struct DayNet {
  int stations;
  int years;
  IntVector period_start{dim(stations)};
  IntVector period_end{dim(stations)};
  IntTable neighbour_index{dim(stations), dim(stations)};
  RealTable neighbour_corr{dim(stations), dim(stations)};
  DailyTable days{dim(stations), dim(years), dim(12), dim(31)};
  MonthFlags flags{dim(stations), dim(years), dim(12)};
  IntTable days_in_month{dim(years), dim(12)};

  DayNet(int station_count, int year_count, float value) : stations(station_count), years(year_count) {
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m) days_in_month(y, m) = kMonthLengths[m - 1];
    for (int s = 1; s <= stations; ++s) {
      period_start(s) = 1;
      period_end(s) = years;
      set_station(s, value);
    }
    default_ranking(stations, neighbour_index, neighbour_corr);
  }
  void set_station(int s, float v) {
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m) {
        flags(s, y, m) = 1;
        for (int d = 1; d <= days_in_month(y, m); ++d) days(s, y, m, d) = v;
      }
  }
  void rank(int s, std::initializer_list<std::pair<int, float>> neighbours) {
    homog::rank(stations, neighbour_index, neighbour_corr, s, neighbours);
  }
};

struct DayCase {
  const char* name;
  std::function<void(DayNet&)> setup;
  DayAt probe;
  float expected;
};

// Station 1 holds 3, station 2 holds 1 with +2 on the gap's day and -2 on the
// next, so its level over years 5-6 stays exactly 1.
void day_gap_with_deviation(DayNet& n) {
  n.set_station(1, 3.0f);
  n.set_station(2, 1.0f);
  n.days(1, 5, 2, 10) = -99.9f;
  n.days(2, 5, 2, 10) = 3.0f;
  n.days(2, 5, 2, 11) = -1.0f;
  n.rank(1, {{2, 0.5f}});
}

std::vector<DayCase> day_cases() {
  std::vector<DayCase> cases;
  cases.push_back({"r 0.5 on days: own level + 0.390625 x deviation", day_gap_with_deviation, {5, 2, 10},
                   3.0f + 0.390625f * 2.0f});
  // Station 1 usable only in January of year 6 (30 days of 1) and of year 5
  // (31 days of 4): 30 days do not stop pass 2, 61 do.
  cases.push_back({"pass 2 on days stops at 50 days, not 30",
                   [](DayNet& n) {
                     for (int y = 1; y <= n.years; ++y)
                       for (int m = 1; m <= 12; ++m)
                         for (int d = 1; d <= 31; ++d) n.days(1, y, m, d) = -99.9f;
                     for (int d = 1; d <= 31; ++d) {
                       n.days(1, 6, 1, d) = 1.0f;
                       n.days(1, 5, 1, d) = 4.0f;
                     }
                     n.days(1, 6, 1, 10) = -99.9f;
                   },
                   {6, 1, 10}, 154.0f / 61.0f});
  // A day of exactly -99.0 is a gap and usable: station 1 is its own first
  // neighbour (r = 1) with the value -99 and the level of years 8-9, which
  // holds the -99 too.
  {
    const float level = (729.0f * 3.0f - 99.0f) / 730.0f;
    float a = 0.0f;
    a += 1.0f * (-99.0f - level);
    a += 0.25f * (1.0f - 1.0f);
    const float w = 1.0f + 0.25f;
    cases.push_back({"a day of exactly -99.0 is a gap and its own neighbour",
                     [](DayNet& n) {
                       n.set_station(1, 3.0f);
                       n.set_station(2, 1.0f);
                       n.days(1, 8, 4, 1) = -99.0f;
                       n.rank(1, {{2, 0.5f}});
                     },
                     {8, 4, 1}, level + a / w});
  }
  return cases;
}

TEST(NeighbourEstimate, HandComputedDayCases) {
  for (const DayCase& c : day_cases()) {
    SCOPED_TRACE(c.name);
    DayNet net(2, 12, 3.0f);
    c.setup(net);
    DailyTable filled(dim(2), dim(12), dim(12), dim(31));
    StationYearTable monthly(dim(2), dim(12), dim(14));
    RealTable means(dim(2), dim(12));
    intptd(2, 12, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, net.days, filled,
           monthly, means, net.flags, net.days_in_month);
    EXPECT_FLOAT_EQ(filled(1, c.probe.y, c.probe.m, c.probe.d), c.expected);
  }
}

TEST(RatioCombiner, LevelsRaisedAndEmptySum) {
  struct Case {
    const char* name;
    float own;
    float r;
    RatioCombiner combine;
    float expected;
  };
  // Neighbour level exactly 50 (one month 100, the next 0), its value 100.
  const Case cases[] = {
      {"r 0.8, levels 40 and 50, value 100", 40.0f, 0.8f, {}, 80.0f},
      {"own level 0.3 works as 1.0", 0.3f, 0.8f, {}, 2.0f},
      {"no neighbour: 0", 40.0f, 0.39f, {}, 0.0f},
      {"quotient first: level x (0.25 x 2 / 0.64)", 40.0f, 0.5f, {false, true}, 40.0f * (0.25f * 2.0f / 0.64f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonthNet net(2, 30);
    net.set_years(1, 1, 30, c.own);
    net.set(1, 15, 6, kMissing, 9);
    net.set_years(2, 1, 30, 50.0f);
    net.set(2, 15, 6, 100.0f);
    net.set(2, 15, 7, 0.0f);
    net.rank(1, {{2, c.r}});
    const MonthValues months(net.series, net.flags);
    const InputStageLevels levels(months, 30, kMonthLimits);
    const float e = neighbour_estimate(months, levels, c.combine, net.neighbour_index, net.neighbour_corr, 2, 1,
                                       MonthAt{15, 6});
    EXPECT_FLOAT_EQ(e, c.expected);
  }
}

TEST(InputMonthFill, FlagsAndAnnualElements) {
  MonthNet net(3, 12);
  net.period_start(1) = 2;
  net.period_end(1) = 11;
  net.period_start(3) = 12;  // no period
  net.period_end(3) = 0;
  for (int y = 1; y <= 12; ++y)
    for (int m = 1; m <= 12; ++m) net.set(1, y, m, static_cast<float>(m));
  for (int m = 1; m <= 9; ++m) net.set(1, 5, m, 50.0f + m, m);  // flags 1..9 in year 5
  net.flags(1, 1, 3) = 10;
  net.set_years(2, 1, 12, 7.0f);
  net.rank(1, {{2, 0.5f}});
  const SeasonalTables seasonal = build_seasonal_tables();

  StationYearTable out(dim(3), dim(12), dim(14));
  MonthFlags flags = net.flags.clone();
  intpt1(3, 12, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, net.series, out, flags,
         &seasonal);

  // Flags 1..3 are kept as values, 4..9 are filled.
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(out(1, 5, m), 50.0f + m) << m;
  for (int m = 4; m <= 9; ++m) EXPECT_NE(out(1, 5, m), 50.0f + m) << m;
  const int after[10] = {0, 1, 2, 2, 2, 2, 2, 7, 8, 9};
  for (int m = 1; m <= 9; ++m) EXPECT_EQ(flags(1, 5, m), after[m]) << m;
  EXPECT_EQ(flags(1, 1, 3), 10);

  // A plain year in the period: months 1..12 hold m.
  EXPECT_FLOAT_EQ(out(1, 3, 13), 6.5f);
  EXPECT_FLOAT_EQ(out(1, 3, 14), -3.0f / 3.5f);
  // The filled year's annual mean is that of the filled months.
  float sum = 0.0f;
  for (int m = 1; m <= 12; ++m) sum += out(1, 5, m);
  EXPECT_FLOAT_EQ(out(1, 5, 13), sum / 12.0f);
  // Outside the period and without a period: -999.9, months copied.
  for (int y : {1, 12}) {
    EXPECT_EQ(out(1, y, 13), kMissing);
    EXPECT_EQ(out(1, y, 14), kMissing);
  }
  for (int y = 1; y <= 12; ++y) {
    EXPECT_EQ(out(3, y, 13), kMissing);
    EXPECT_EQ(out(3, y, 14), kMissing);
    EXPECT_EQ(out(3, y, 6), 7.0f);
  }

  // The level-only form leaves element 14 as it was.
  StationYearTable level_only(dim(3), dim(12), dim(14));
  level_only.fill(55.0f);
  MonthFlags flags_u = net.flags.clone();
  intpt1(3, 12, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, net.series, level_only,
         flags_u, nullptr);
  for (int y = 1; y <= 12; ++y) EXPECT_EQ(level_only(1, y, 14), 55.0f);
  EXPECT_FLOAT_EQ(level_only(1, 3, 13), 6.5f);
  EXPECT_EQ(level_only(1, 1, 13), kMissing);
  EXPECT_EQ(level_only(1, 5, 4), out(1, 5, 4));
}

TEST(InputDayFill, MonthValuesMeansAndUntouchedMonths) {
  DayNet net(2, 12, 3.0f);
  day_gap_with_deviation(net);  // the gap (5, 2, 10) of station 1 becomes 3.78125
  net.period_start(1) = 2;
  net.period_end(1) = 11;
  net.days(1, 1, 4, 4) = -99.9f;  // outside the period
  net.days(1, 7, 3, 3) = -99.9f;  // in a month of flag 9
  net.flags(1, 7, 3) = 9;
  net.flags(1, 1, 4) = 10;

  DailyTable filled(dim(2), dim(12), dim(12), dim(31));
  StationYearTable monthly(dim(2), dim(12), dim(14));
  monthly.fill(77.0f);
  RealTable means(dim(2), dim(12));
  intptd(2, 12, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, net.days, filled,
         monthly, means, net.flags, net.days_in_month);

  EXPECT_EQ(filled(1, 1, 4, 4), -99.9f);
  EXPECT_EQ(filled(1, 7, 3, 3), -99.9f);
  EXPECT_EQ(filled(1, 5, 2, 10), 3.78125f);
  // February of year 5: the mean of all 28 days with the filled one.
  const float v = (27.0f * 3.0f + 3.78125f) / 28.0f;
  float sum = 0.0f;
  for (int y = 2; y <= 11; ++y) sum += (y == 5 ? v : 3.0f);
  EXPECT_FLOAT_EQ(means(1, 2), sum / 10.0f);
  EXPECT_FLOAT_EQ(monthly(1, 5, 2), v - means(1, 2));
  EXPECT_FLOAT_EQ(means(1, 3), 3.0f);  // the flag-9 month stays out of the mean
  EXPECT_EQ(monthly(1, 7, 3), 77.0f);
  EXPECT_EQ(monthly(1, 1, 4), 77.0f);
  EXPECT_EQ(monthly(1, 12, 1), 77.0f);
  EXPECT_FLOAT_EQ(monthly(1, 6, 6), 0.0f);

  // Beside monthly files the months are chosen by day_completeness.
  Array<int, 3> completeness(dim(2), dim(12), dim(12));
  completeness.fill(1);
  completeness(1, 5, 2) = 9;
  DailyTable filled_1(dim(2), dim(12), dim(12), dim(31));
  intptd1(2, 12, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, net.days, filled_1,
          completeness, net.days_in_month);
  EXPECT_EQ(filled_1(1, 5, 2, 10), -99.9f);
  EXPECT_EQ(filled_1(1, 7, 3, 3), 3.0f);
  EXPECT_EQ(filled_1(1, 1, 4, 4), -99.9f);
}

// intpt2 and intpt3 around the estimate: the raw scale, the elements, the flags.
struct CorrectedNet {
  MonthNet net{2, 20};
  StationYearTable monthly{dim(2), dim(20), dim(14)};
  RealTable annual_level{dim(2), dim(20)};
  RealTable annual_amplitude{dim(2), dim(20)};
  Array<float, 3> level{dim(2), dim(20), dim(12)};
  Array<float, 3> amplitude{dim(2), dim(20), dim(12)};
  SeasonalTables seasonal = build_seasonal_tables();

  CorrectedNet() {
    net.period_start(1) = 3;
    net.period_end(1) = 18;
    net.set_years(1, 1, 20, 2.5f);
    net.set_years(2, 1, 20, 7.0f);
    net.rank(1, {{2, 0.5f}});
    for (int y = 1; y <= 20; ++y) {
      annual_level(1, y) = 0.5f;
      annual_amplitude(1, y) = 0.25f;
      for (int e = 1; e <= 14; ++e) monthly(1, y, e) = 100.0f + e;
      for (int m = 1; m <= 12; ++m) {
        level(1, y, m) = 0.75f;
        amplitude(1, y, m) = -0.5f;
      }
    }
    // Year 10: flags 4, 6, 7 and 9 in months 2, 3, 4, 5; year 1 is outside the period.
    net.set(1, 10, 2, 40.0f, 4);
    net.set(1, 10, 3, 40.0f, 6);
    net.set(1, 10, 4, 40.0f, 7);
    net.set(1, 10, 5, kMissing, 9);
    net.set(1, 1, 5, kMissing, 9);
  }
};

TEST(CorrectedFill, Intpt2RawScaleElementsAndFlags) {
  CorrectedNet c;
  MonthNet& n = c.net;
  StationYearTable corrected = n.series.clone();
  StationYearTable anova(dim(2), dim(20), dim(14));
  StationYearTable prehom(dim(2), dim(20), dim(14));
  intpt2(2, 20, n.period_start, n.period_end, c.monthly, corrected, anova, prehom, n.flags, n.neighbour_index,
         n.neighbour_corr, c.annual_level, &c.annual_amplitude, &c.seasonal);

  for (int m = 2; m <= 5; ++m) {
    SCOPED_TRACE(m);
    EXPECT_FLOAT_EQ(corrected(1, 10, m), 2.5f);  // the neighbour holds its level
    const float raw = 2.5f - 0.5f - 0.25f * c.seasonal.seasonal_profile(m);
    EXPECT_FLOAT_EQ(prehom(1, 10, m), raw);
    EXPECT_FLOAT_EQ(anova(1, 10, m), m >= 4 ? raw : 100.0f + m);  // flags above 6 only
  }
  EXPECT_EQ(prehom(1, 10, 1), 101.0f);
  EXPECT_EQ(n.flags(1, 10, 2), 4);
  EXPECT_EQ(n.flags(1, 10, 3), 2);
  EXPECT_EQ(n.flags(1, 10, 4), 7);
  EXPECT_EQ(n.flags(1, 10, 5), 9);

  // Elements 13 and 14 are made from the months of prehom and of corrected;
  // anova keeps the copies.
  float sum = 0.0f;
  float weighted = 0.0f;
  for (int m = 1; m <= 12; ++m) {
    sum += prehom(1, 10, m);
    weighted += prehom(1, 10, m) * c.seasonal.seasonality_weights(m);
  }
  EXPECT_FLOAT_EQ(prehom(1, 10, 13), sum / 12.0f);
  EXPECT_FLOAT_EQ(prehom(1, 10, 14), weighted / c.seasonal.seasonality_weight_sum);
  EXPECT_FLOAT_EQ(corrected(1, 11, 13), 2.5f);
  EXPECT_FLOAT_EQ(corrected(1, 11, 14), 0.0f);
  EXPECT_EQ(anova(1, 10, 13), 113.0f);
  EXPECT_EQ(anova(1, 10, 14), 114.0f);

  // Outside the period: copies, the corrected series untouched.
  EXPECT_EQ(prehom(1, 1, 5), 105.0f);
  EXPECT_EQ(anova(1, 1, 5), 105.0f);
  EXPECT_EQ(corrected(1, 1, 5), kMissing);

  // The level-only form: E - level correction, element 14 never written.
  CorrectedNet u;
  StationYearTable corrected_u = u.net.series.clone();
  corrected_u(1, 10, 14) = 55.0f;
  StationYearTable anova_u(dim(2), dim(20), dim(14));
  StationYearTable prehom_u(dim(2), dim(20), dim(14));
  anova_u.fill(66.0f);
  prehom_u.fill(66.0f);
  intpt2(2, 20, u.net.period_start, u.net.period_end, u.monthly, corrected_u, anova_u, prehom_u, u.net.flags,
         u.net.neighbour_index, u.net.neighbour_corr, u.annual_level, nullptr, nullptr);
  EXPECT_FLOAT_EQ(prehom_u(1, 10, 4), 2.0f);
  EXPECT_FLOAT_EQ(anova_u(1, 10, 4), 2.0f);
  EXPECT_EQ(prehom_u(1, 10, 14), 66.0f);
  EXPECT_EQ(anova_u(1, 10, 14), 66.0f);
  EXPECT_EQ(corrected_u(1, 10, 14), 55.0f);
  EXPECT_EQ(anova_u(1, 10, 13), 113.0f);
  EXPECT_EQ(u.net.flags(1, 10, 3), 2);
}

TEST(CorrectedFill, Intpt3FillsAboveSixOnly) {
  CorrectedNet c;
  MonthNet& n = c.net;
  const MonthFlags before = n.flags.clone();
  StationYearTable anova(dim(2), dim(20), dim(14));
  intpt3(2, 20, n.period_start, n.period_end, n.neighbour_index, n.neighbour_corr, c.monthly, anova, n.series,
         n.flags, c.level, &c.amplitude, &c.seasonal.seasonal_profile);
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    const bool filled = m == 4 || m == 5;
    const float raw = 2.5f - 0.75f - (-0.5f) * c.seasonal.seasonal_profile(m);
    EXPECT_FLOAT_EQ(anova(1, 10, m), filled ? raw : 100.0f + m);
  }
  EXPECT_EQ(anova(1, 10, 13), 113.0f);
  EXPECT_EQ(anova(1, 10, 14), 114.0f);
  EXPECT_EQ(anova(1, 1, 5), 105.0f);
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(n.flags(1, 10, m), before(1, 10, m));

  StationYearTable anova_u(dim(2), dim(20), dim(14));
  anova_u.fill(66.0f);
  intpt3(2, 20, n.period_start, n.period_end, n.neighbour_index, n.neighbour_corr, c.monthly, anova_u, n.series,
         n.flags, c.level, nullptr, nullptr);
  EXPECT_FLOAT_EQ(anova_u(1, 10, 4), 2.5f - 0.75f);
  EXPECT_EQ(anova_u(1, 10, 13), 113.0f);
  EXPECT_EQ(anova_u(1, 10, 14), 66.0f);
}

// A random network with sparse stations (dropped levels, own-level fallbacks),
// in tables larger than the run's counts.
struct RandomNet {
  static constexpr int kStations = 6;
  static constexpr int kYears = 30;
  IntVector period_start{dim(kStations + 2)};
  IntVector period_end{dim(kStations + 2)};
  IntTable neighbour_index{dim(kStations + 2), dim(kStations + 2)};
  RealTable neighbour_corr{dim(kStations + 2), dim(kStations + 2)};

  explicit RandomNet(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int s = 1; s <= kStations; ++s) {
      period_start(s) = 1 + static_cast<int>(u(rng) * 5);
      period_end(s) = kYears - static_cast<int>(u(rng) * 5);
      // A descending ranking, itself first, crossing the 0.4 floor.
      std::vector<int> order;
      for (int j = 1; j <= kStations; ++j)
        if (j != s) order.push_back(j);
      std::shuffle(order.begin(), order.end(), rng);
      order.insert(order.begin(), s);
      float r = 1.0f;
      for (int k = 1; k <= kStations; ++k) {
        neighbour_index(s, k) = order[k - 1];
        neighbour_corr(s, k) = r;
        r -= 0.05f + 0.15f * u(rng);
      }
    }
  }
  // Missing share of station s: stations 2 and 5 are sparse.
  static float missing_share(int s) { return s == 2 ? 0.9f : s == 5 ? 0.97f : 0.08f; }
};

TEST(NeighbourEstimate, CachedLevelsMatchFreshSearches) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  constexpr int S = RandomNet::kStations;
  constexpr int Y = RandomNet::kYears;
  RandomNet net(rng);

  // Months.
  StationYearTable series(dim(S + 2), dim(Y + 5), dim(14));
  MonthFlags flags(dim(S + 2), dim(Y + 5), dim(12));
  for (int s = 1; s <= S; ++s)
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        const bool missing = u(rng) < RandomNet::missing_share(s);
        series(s, y, m) = missing ? kMissing : 10.0f + noise(rng);
        flags(s, y, m) = missing ? 9 : 1 + static_cast<int>(u(rng) * 3.0f) + (u(rng) < 0.05f ? 4 : 0);
      }
  const MonthValues months(series, flags);
  const InputStageLevels fresh(months, Y, kMonthLimits);
  std::vector<float> expected;
  for (int s = 1; s <= S; ++s)
    for (int y = net.period_start(s); y <= net.period_end(s); ++y)
      for (int m = 1; m <= 12; ++m)
        if (flags(s, y, m) > 3)
          expected.push_back(neighbour_estimate(months, fresh, AdditiveCombiner{}, net.neighbour_index,
                                                net.neighbour_corr, S, s, MonthAt{y, m}));
  // The stations are filled on the solver's thread count: 1, 3, or the default.
  for (const int threads : {1, 3, 0}) {
    set_linsys_threads(threads);
    StationYearTable out(dim(S + 2), dim(Y + 5), dim(14));
    MonthFlags flags_out = flags.clone();
    intpt1(S, Y, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, series, out, flags_out,
           nullptr);
    std::size_t i = 0;
    for (int s = 1; s <= S; ++s)
      for (int y = net.period_start(s); y <= net.period_end(s); ++y)
        for (int m = 1; m <= 12; ++m)
          if (flags(s, y, m) > 3) {
            ASSERT_EQ(out(s, y, m), expected[i]) << threads << " threads: " << s << " " << y << " " << m;
            ++i;
          }
    EXPECT_GT(i, 100u);
  }
  set_linsys_threads(0);

  // Days, the months chosen independently of the days so that sparse targets
  // meet the own-level fallback.
  DailyTable days(dim(S + 2), dim(Y + 5), dim(12), dim(31));
  IntTable days_in_month(dim(Y + 5), dim(12));
  Array<int, 3> completeness(dim(S + 2), dim(Y + 5), dim(12));
  for (int y = 1; y <= Y; ++y)
    for (int m = 1; m <= 12; ++m) days_in_month(y, m) = kMonthLengths[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
  for (int s = 1; s <= S; ++s)
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        completeness(s, y, m) = u(rng) < 0.1f ? 9 : 1;
        for (int d = 1; d <= days_in_month(y, m); ++d) {
          const float share = s == 2 ? 0.995f : RandomNet::missing_share(s);
          days(s, y, m, d) = u(rng) < share ? -99.9f : 10.0f + noise(rng);
        }
      }
  const DayValues day_values(days, days_in_month);
  const InputStageLevels fresh_days(day_values, Y, kDayLimits);
  DailyTable filled(dim(S + 2), dim(Y + 5), dim(12), dim(31));
  intptd1(S, Y, net.period_start, net.period_end, net.neighbour_index, net.neighbour_corr, days, filled,
          completeness, days_in_month);
  int checked = 0;
  for (int s = 1; s <= S; ++s)
    for (int y = net.period_start(s); y <= net.period_end(s); ++y)
      for (int m = 1; m <= 12; ++m) {
        if (completeness(s, y, m) == 9) continue;
        for (int d = 1; d <= days_in_month(y, m); ++d) {
          if (days(s, y, m, d) > -99.0f) continue;
          const float e = neighbour_estimate(day_values, fresh_days, AdditiveCombiner{}, net.neighbour_index,
                                             net.neighbour_corr, S, s, DayAt{y, m, d});
          ASSERT_EQ(filled(s, y, m, d), e) << s << " " << y << " " << m << " " << d;
          ++checked;
        }
      }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace homog
