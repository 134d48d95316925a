// The input stage of dailytemp on a generated network, in both modes (monthly
// values made from the days, and the user's own monthly files beside the daily
// ones): which days and months are filled and with what, the flags that the
// outlier and short-term stage leave, and the annual elements of the filled
// tables.
//
// A fill is checked against the test's own plain neighbour estimate: the
// station's local level plus the r^2-weighted deviations of its ranked
// neighbours from their local levels, which puts it between the own level plus
// the smallest deviation (or 0) and the own level plus the largest (or 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core.h"
#include "dailytemp.h"
#include "dailytmin.h"
#include "netgen.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

constexpr int kStations = 10;
constexpr int kYears = 50;
constexpr int kStartYear = 1951;
constexpr int kOutlierYear = 40;  // station 1, February: 8 degrees above its course
constexpr int kOutlierMonth = 2;

// Staggered starts: stations 1, 5, 9 begin at year index 15, stations 2, 6, 10
// at 29, stations 3 and 7 hold only the last 8 years (no applicable period),
// stations 4 and 8 all 50. Station 4 stands 1.5 degrees higher from April of
// year index 20 to March of 21, station 8 2.5 degrees from June to August of 30.
netgen::NetworkPlan test_network() {
  netgen::NetworkPlan network;
  network.network_name = "instg";
  network.station_count = kStations;
  network.start_year = kStartYear;
  network.year_count = kYears;
  network.seed = 5;
  network.missing_day_rate = 0.03;
  network.missing_month_rate = 0.01;
  network.stagger_years = 14;
  network.steps = {{4, 20, 3, 1.5f}, {4, 21, 3, -1.5f}, {8, 30, 5, 2.5f}, {8, 30, 8, -2.5f}};
  network.outlier_months = {(kOutlierYear - 1) * 12 + kOutlierMonth};
  return network;
}

// The arguments and results of one run of the stage.
struct Stage {
  int monthly_input = 0;
  int outlier_filtering = 0;
  const SeasonalTables* seasonal = nullptr;
  bool minimum_temperature = false;  // prepad1u: no seasonal tables
  Tuning tuning;
  IntTable days_in_month = make_days_in_month(kStartYear - 1, kYears);
  IntVector station_quality{dim(kStations)};
  IntVector period_start{dim(kStations)};
  IntVector period_end{dim(kStations)};
  DailyTable daily_series{dim(kStations), dim(kYears), dim(12), dim(31)};
  DailyTable filled_daily_series{dim(kStations), dim(kYears), dim(12), dim(31)};
  StationYearTable monthly_series{dim(kStations), dim(kYears), dim(kElements)};
  StationYearTable first_filled_series{dim(kStations), dim(kYears), dim(kElements)};
  StationYearTable final_filled_series{dim(kStations), dim(kYears), dim(kElements)};
  MonthFlags month_flags{dim(kStations), dim(kYears), dim(12)};
  RealTable monthly_means{dim(kStations), dim(12)};
  StationNames station_names{dim(kStations)};

  bool in_period(int s, int y) const { return period_start(s) <= y && y <= period_end(s); }
  void run() {
    const int status = test::run_until_end([&] {
      if (minimum_temperature)
        prepad1u(kStations, kYears, "instg", station_quality, period_start, period_end, daily_series,
                 filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags,
                 monthly_means, tuning, station_names, days_in_month, kStartYear - 1, monthly_input,
                 outlier_filtering);
      else
        prepar1d(kStations, kYears, "instg", station_quality, period_start, period_end, daily_series,
                 filled_daily_series, monthly_series, first_filled_series, final_filled_series, month_flags,
                 monthly_means, seasonal, tuning, station_names, days_in_month, kStartYear - 1, monthly_input,
                 outlier_filtering);
    });
    ASSERT_EQ(status, -1) << test::read_file("Error message.txt");
  }
};

std::string mode_name(int monthly_input, int outlier_filtering) {
  return std::string(monthly_input == 1 ? "monthly files" : "monthly values from days") +
         (outlier_filtering == 1 ? ", outlier filtering" : ", no outlier filtering");
}

// What the readers leave: flags 1, 9 and 10, and the monthly values that the
// first ranking is taken on (anomalies of the monthly files, or the raw means
// of the days).
struct AsRead {
  MonthFlags month_flags{dim(kStations), dim(kYears), dim(12)};
  StationYearTable monthly_series{dim(kStations), dim(kYears), dim(kElements)};
};

AsRead read_input(const Stage& st) {
  AsRead r;
  IntVector quality(dim(kStations)), first(dim(kStations)), last(dim(kStations));
  StationNames names(dim(kStations));
  if (st.monthly_input == 1) {
    RealTable means(dim(kStations), dim(12));
    eloke(kStations, kYears, "instg", quality, first, last, r.monthly_series, r.month_flags, means, st.tuning,
          names, kStartYear - 1);
  } else {
    DailyTable days(dim(kStations), dim(kYears), dim(12), dim(31));
    eloked(kStations, kYears, "instg", quality, first, last, r.monthly_series, days, r.month_flags, st.tuning,
           names, st.days_in_month, kStartYear - 1);
  }
  return r;
}

struct Ranking {
  IntTable index{dim(kStations), dim(kStations)};
  RealTable corr{dim(kStations), dim(kStations)};
};

Ranking ranking_of(const Stage& st, const StationYearTable& series, const MonthFlags& flags) {
  Ranking r;
  spatr(kStations, st.period_start, st.period_end, series, flags, r.index, r.corr);
  return r;
}

// The usable values of every station and year, in time order.
class YearValues {
 public:
  std::vector<float>& at(int b, int y) { return lists_[(b - 1) * kYears + (y - 1)]; }
  const std::vector<float>& at(int b, int y) const { return lists_[(b - 1) * kYears + (y - 1)]; }

 private:
  std::vector<std::vector<float>> lists_ = std::vector<std::vector<float>>(kStations * kYears);
};

// Months count with a flag of at most 3.
YearValues month_values(const StationYearTable& series, const MonthFlags& flags) {
  YearValues v;
  for (int b = 1; b <= kStations; ++b)
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m)
        if (flags(b, y, m) <= 3) v.at(b, y).push_back(series(b, y, m));
  return v;
}

// Days count from -99.0 up.
YearValues day_values(const DailyTable& days, const IntTable& days_in_month) {
  YearValues v;
  for (int b = 1; b <= kStations; ++b)
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= days_in_month(y, m); ++d)
          if (days(b, y, m, d) >= -99.0f) v.at(b, y).push_back(days(b, y, m, d));
  return v;
}

struct Limits {
  int large;
  int small;
};
constexpr Limits kMonthLimits{100, 30};
constexpr Limits kDayLimits{200, 50};

// The mean of b's values over years y - g + 1 .. y + g for the first g up to
// half_width whose count reaches `stop`; false when none does, the level then
// being the mean of all that were found (0 when none).
bool window_level(const YearValues& v, int b, int y, int half_width, int stop, float& level) {
  float sum = 0.0f;
  int n = 0;
  for (int g = 1; g <= half_width; ++g) {
    for (int year : {y - g + 1, y + g}) {
      if (year < 1 || year > kYears) continue;
      for (float x : v.at(b, year)) {
        sum += x;
        ++n;
      }
    }
    if (n >= stop) {
      level = sum / static_cast<float>(n);
      return true;
    }
  }
  level = n > 0 ? sum / static_cast<float>(n) : 0.0f;
  return false;
}

// A neighbour's level: half-width 5 to the large limit, else 10 to the small
// one; false when it is dropped.
bool neighbour_level(const YearValues& v, int b, int y, Limits limits, float& level) {
  return window_level(v, b, y, 5, limits.large, level) || window_level(v, b, y, 10, limits.small, level);
}

// The station's own level: a third try with half-width 15, whose mean stands
// whether or not it reaches the small limit.
float own_level(const YearValues& v, int s, int y, Limits limits) {
  float level;
  if (!neighbour_level(v, s, y, limits, level)) window_level(v, s, y, 15, limits.small, level);
  return level;
}

struct Expected {
  float value;
  float low;  // own level + min(0, smallest deviation)
  float high; // own level + max(0, largest deviation)
};

// The estimate of station s in year y; usable(j) and value(j) read station j
// at the target month or day.
template <class Usable, class Value>
Expected plain_estimate(const YearValues& v, Limits limits, const Ranking& rk, int s, int y, Usable usable,
                        Value value) {
  const float own = own_level(v, s, y, limits);
  float a = 0.0f;
  float w = 0.0f;
  float lowest = 0.0f;
  float highest = 0.0f;
  for (int k = 1; k <= kStations; ++k) {
    const float r = rk.corr(s, k);
    if (r < 0.4f) break;
    const int j = rk.index(s, k);
    float level;
    if (!usable(j) || !neighbour_level(v, j, y, limits, level)) continue;
    const float deviation = value(j) - level;
    const float weight = r * r;
    a += weight * deviation;
    w += weight;
    lowest = std::min(lowest, deviation);
    highest = std::max(highest, deviation);
  }
  if (w < 0.64f) w = 0.64f;
  return {own + a / w, own + lowest, own + highest};
}

// Rule breaks of one check: their number and the first few.
class Findings {
 public:
  void add(const std::ostringstream& what) {
    if (count_++ < 5) text_ += what.str() + "\n";
  }
  int count() const { return count_; }
  const std::string& text() const { return text_; }

 private:
  int count_ = 0;
  std::string text_;
};

// A filled value: inside the bounds (up to rounding) and the plain estimate.
void check_fill(Findings& f, float got, const Expected& e, const std::string& where) {
  const float slack = 1e-4f;
  if (!(got >= e.low - slack && got <= e.high + slack) || got != e.value) {
    std::ostringstream o;
    o << where << ": " << got << ", estimate " << e.value << " in [" << e.low << ", " << e.high << "]";
    f.add(o);
  }
}

void check_kept(Findings& f, float got, float kept, const std::string& where) {
  if (got != kept) {
    std::ostringstream o;
    o << where << ": " << got << " instead of " << kept;
    f.add(o);
  }
}

std::string at(int s, int y, int m, int d = 0) {
  std::ostringstream o;
  o << "station " << s << " year " << y << " month " << m;
  if (d > 0) o << " day " << d;
  return o.str();
}

// `output` is `input` with every month of flag above 3 inside the period
// replaced by its estimate from `input`, `flags` and the ranking on them.
// Returns the number of filled months.
int expect_months_filled(const Stage& st, const StationYearTable& input, const MonthFlags& flags,
                         const Ranking& rk, const StationYearTable& output) {
  const YearValues v = month_values(input, flags);
  Findings f;
  int filled = 0;
  for (int s = 1; s <= kStations; ++s)
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m) {
        if (!st.in_period(s, y) || flags(s, y, m) <= 3) {
          check_kept(f, output(s, y, m), input(s, y, m), at(s, y, m));
          continue;
        }
        ++filled;
        const Expected e = plain_estimate(
            v, kMonthLimits, rk, s, y, [&](int j) { return flags(j, y, m) <= 3; },
            [&](int j) { return input(j, y, m); });
        check_fill(f, output(s, y, m), e, at(s, y, m));
      }
  EXPECT_EQ(f.count(), 0) << f.text();
  return filled;
}

// The flags that the outlier and short-term stage left: the final ones, with
// the months of a short-term inhomogeneity (6, which the second fill turns into
// 2) told by their change. Without outlier filtering nothing else sets 2, so
// every 2 was a 6.
MonthFlags flags_before_second_fill(const Stage& st) {
  MonthFlags flags = st.month_flags.clone();
  for (int s = 1; s <= kStations; ++s)
    for (int y = 1; y <= kYears; ++y)
      for (int m = 1; m <= 12; ++m)
        if (flags(s, y, m) == 2 &&
            (st.outlier_filtering == 0 || st.final_filled_series(s, y, m) != st.first_filled_series(s, y, m)))
          flags(s, y, m) = 6;
  return flags;
}

// Rewrites the daily file of station 9 with every day missing (-99.9) but
// those of June of year index 30, of which day 10 is missing too: beside the
// monthly file that month is complete, and the station's own level for it is
// the mean of its 29 days, fewer than any window asks for.
constexpr int kSparseStation = 9;
constexpr int kSparseYear = 30;
void sparse_daily_file() {
  const std::string name = "instg09d.txt";
  std::istringstream in(test::read_file(name));
  std::ostringstream out;
  std::string line;
  std::getline(in, line);
  out << line << "\n";
  while (std::getline(in, line)) {
    std::istringstream record(line);
    int year = 0;
    int month = 0;
    record >> year >> month;
    out << year << " " << month;
    float value;
    for (int d = 1; record >> value; ++d) {
      const bool kept = year - kStartYear + 1 == kSparseYear && month == 6 && d != 10;
      out << " " << (kept ? value : -99.9f);
    }
    out << "\n";
  }
  test::write_file(name, out.str());
}

class InputStage : public ::testing::Test {
 protected:
  void SetUp() override {
    netgen::write_network(test_network());
    ASSERT_EQ(test::read_file("instg04d.txt").substr(0, 7), "Station");
  }
  test::ScratchDir dir_;
  const SeasonalTables seasonal_ = build_seasonal_tables();
};

// Every day at or below -99.0 of a month not marked 9 (the month flag, or
// day_completeness beside monthly files) inside the period holds its estimate
// from the days as read; every other day is as read. From the days, the monthly
// values are the means of the filled days less the monthly means.
TEST_F(InputStage, DaysFilledInTheCompleteMonthsOfThePeriod) {
  sparse_daily_file();
  for (int monthly_input : {0, 1}) {
    SCOPED_TRACE(mode_name(monthly_input, 1));
    Stage st;
    st.monthly_input = monthly_input;
    st.outlier_filtering = 1;
    st.seasonal = &seasonal_;
    st.run();
    const AsRead as_read = read_input(st);
    const Ranking rk = ranking_of(st, as_read.monthly_series, as_read.month_flags);
    const YearValues v = day_values(st.daily_series, st.days_in_month);

    Findings f;
    int filled = 0;
    int skipped_incomplete = 0;
    for (int s = 1; s <= kStations; ++s)
      for (int y = 1; y <= kYears; ++y)
        for (int m = 1; m <= 12; ++m) {
          const int n = st.days_in_month(y, m);
          int missing = 0;
          for (int d = 1; d <= n; ++d) missing += st.daily_series(s, y, m, d) < -99.0f;
          const bool marked_9 = monthly_input == 1 ? missing > 7 : as_read.month_flags(s, y, m) == 9;
          if (st.in_period(s, y) && marked_9 && missing > 0) ++skipped_incomplete;
          for (int d = 1; d <= n; ++d) {
            const float day = st.daily_series(s, y, m, d);
            if (!st.in_period(s, y) || marked_9 || day > -99.0f) {
              check_kept(f, st.filled_daily_series(s, y, m, d), day, at(s, y, m, d));
              continue;
            }
            ++filled;
            const Expected e = plain_estimate(
                v, kDayLimits, rk, s, y, [&](int j) { return st.daily_series(j, y, m, d) >= -99.0f; },
                [&](int j) { return st.daily_series(j, y, m, d); });
            check_fill(f, st.filled_daily_series(s, y, m, d), e, at(s, y, m, d));
          }
        }
    EXPECT_EQ(f.count(), 0) << f.text();
    EXPECT_GT(filled, 1000);
    EXPECT_GT(skipped_incomplete, 10);
    // The sparse station: without monthly files no period; beside them its one
    // complete month is filled.
    if (monthly_input == 1) {
      EXPECT_EQ(st.period_start(kSparseStation), 15);
      EXPECT_NE(st.filled_daily_series(kSparseStation, kSparseYear, 6, 10), -99.9f);
      EXPECT_EQ(st.filled_daily_series(kSparseStation, kSparseYear, 7, 10), -99.9f);
      continue;
    }
    EXPECT_EQ(st.period_end(kSparseStation), 0);

    // Monthly values and means from the filled days.
    for (int s = 1; s <= kStations; ++s) {
      if (st.period_end(s) == 0) continue;
      for (int m = 1; m <= 12; ++m) {
        float sum = 0.0f;
        int count = 0;
        std::vector<float> month_value(kYears + 1);
        for (int y = st.period_start(s); y <= st.period_end(s); ++y) {
          if (as_read.month_flags(s, y, m) == 9) continue;
          float days = 0.0f;
          for (int d = 1; d <= st.days_in_month(y, m); ++d) days += st.filled_daily_series(s, y, m, d);
          month_value[y] = days / static_cast<float>(st.days_in_month(y, m));
          sum += month_value[y];
          ++count;
        }
        const float mean = sum / static_cast<float>(count);
        EXPECT_EQ(st.monthly_means(s, m), mean) << s << " " << m;
        for (int y = st.period_start(s); y <= st.period_end(s); ++y) {
          if (as_read.month_flags(s, y, m) == 9) continue;
          EXPECT_EQ(st.monthly_series(s, y, m), month_value[y] - mean) << at(s, y, m);
        }
      }
    }
  }
}

// Beside monthly files the daily files change nothing monthly: with one
// station's days almost all missing, every monthly result is the same to the
// bit (as the monthly programs, which read no daily file, rely on).
TEST_F(InputStage, DailyFilesBesideMonthlyFilesChangeNothingMonthly) {
  auto run = [&] {
    Stage st;
    st.monthly_input = 1;
    st.outlier_filtering = 1;
    st.seasonal = &seasonal_;
    st.run();
    return st;
  };
  const Stage full = run();
  sparse_daily_file();
  const Stage sparse = run();
  const auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
  };
  EXPECT_TRUE(same(full.station_quality, sparse.station_quality));
  EXPECT_TRUE(same(full.period_start, sparse.period_start));
  EXPECT_TRUE(same(full.period_end, sparse.period_end));
  EXPECT_TRUE(same(full.monthly_series, sparse.monthly_series));
  EXPECT_TRUE(same(full.monthly_means, sparse.monthly_means));
  EXPECT_TRUE(same(full.first_filled_series, sparse.first_filled_series));
  EXPECT_TRUE(same(full.final_filled_series, sparse.final_filled_series));
  EXPECT_TRUE(same(full.month_flags, sparse.month_flags));
  EXPECT_FALSE(same(full.filled_daily_series, sparse.filled_daily_series));
}

// First fill: the months of flag above 3 as the readers leave them (9), from
// the monthly series and the first ranking. Second fill: the months the
// outlier and short-term stage flagged above 3 (6, 7, 8, 9), from the first
// filled series and the ranking taken again on it.
TEST_F(InputStage, MonthsFilledFromTheRankedNeighbours) {
  for (int monthly_input : {0, 1})
    for (int outlier_filtering : {0, 1}) {
      SCOPED_TRACE(mode_name(monthly_input, outlier_filtering));
      Stage st;
      st.monthly_input = monthly_input;
      st.outlier_filtering = outlier_filtering;
      st.seasonal = &seasonal_;
      st.run();
      const AsRead as_read = read_input(st);
      const Ranking first_rk = ranking_of(st, as_read.monthly_series, as_read.month_flags);
      const int first = expect_months_filled(st, st.monthly_series, as_read.month_flags, first_rk,
                                             st.first_filled_series);
      EXPECT_GT(first, 10);

      const MonthFlags flags = flags_before_second_fill(st);
      const Ranking second_rk = ranking_of(st, st.first_filled_series, flags);
      const int second = expect_months_filled(st, st.first_filled_series, flags, second_rk,
                                              st.final_filled_series);
      EXPECT_GT(second, first);
    }
}

// Months 9 and 10 keep their flags; a valid month ends as 1 or 2 (2 from a
// short-term inhomogeneity, or examined by the outlier filter), 7 or 8 only
// with outlier filtering; nothing is left at 3 to 6. The planted stretches
// and the outlier month end as the filtering decides.
TEST_F(InputStage, FlagsLeftByTheOutlierAndShortTermStage) {
  for (int outlier_filtering : {0, 1}) {
    SCOPED_TRACE(mode_name(0, outlier_filtering));
    Stage st;
    st.outlier_filtering = outlier_filtering;
    st.seasonal = &seasonal_;
    st.run();
    const AsRead as_read = read_input(st);
    int counts[12] = {};
    Findings f;
    for (int s = 1; s <= kStations; ++s)
      for (int y = 1; y <= kYears; ++y)
        for (int m = 1; m <= 12; ++m) {
          const int read = as_read.month_flags(s, y, m);
          const int flag = st.month_flags(s, y, m);
          ++counts[flag];
          const bool allowed = read != 1 ? flag == read
                               : outlier_filtering == 1 ? flag == 1 || flag == 2 || flag == 7 || flag == 8
                                                        : flag == 1 || flag == 2;
          if (!allowed) {
            std::ostringstream o;
            o << at(s, y, m) << ": flag " << flag << " after " << read;
            f.add(o);
          }
        }
    EXPECT_EQ(f.count(), 0) << f.text();

    const auto& flags = st.month_flags;
    const auto changed = [&](int s, int y, int m) {
      return st.final_filled_series(s, y, m) != st.first_filled_series(s, y, m);
    };
    // The outlier month: flag 8 and filled with filtering; kept as read without.
    if (outlier_filtering == 1) {
      EXPECT_EQ(flags(1, kOutlierYear, kOutlierMonth), 8);
      EXPECT_TRUE(changed(1, kOutlierYear, kOutlierMonth));
      EXPECT_GT(counts[8], 0);
    } else {
      EXPECT_NE(flags(1, kOutlierYear, kOutlierMonth), 8);
      EXPECT_FALSE(changed(1, kOutlierYear, kOutlierMonth));
      EXPECT_EQ(st.final_filled_series(1, kOutlierYear, kOutlierMonth),
                st.monthly_series(1, kOutlierYear, kOutlierMonth));
      EXPECT_EQ(counts[7] + counts[8], 0);
    }
    // The 12 raised months of station 4: a short-term inhomogeneity, filled.
    for (int i = 0; i < 12; ++i) {
      const int y = i < 9 ? 20 : 21;
      const int m = i < 9 ? 4 + i : i - 8;
      EXPECT_EQ(flags(4, y, m), 2) << at(4, y, m);
      EXPECT_TRUE(changed(4, y, m)) << at(4, y, m);
    }
    // The 3 raised months of station 8: a short outlier run with filtering,
    // untouched without.
    for (int m = 6; m <= 8; ++m) {
      if (outlier_filtering == 1) {
        EXPECT_GE(flags(8, 30, m), 7) << at(8, 30, m);
        EXPECT_TRUE(changed(8, 30, m)) << at(8, 30, m);
      } else {
        EXPECT_EQ(flags(8, 30, m), 1) << at(8, 30, m);
        EXPECT_FALSE(changed(8, 30, m)) << at(8, 30, m);
      }
    }
  }
}

// Elements 13 and 14 of both filled tables: -999.9 in every year outside a
// station's period (all years of a station without one), inside it the mean of
// the 12 filled months and the seasonality index. The level-only form (no
// seasonal tables) of the minimum temperature writes element 13 alike and
// leaves 14 as it was, in both input modes.
TEST_F(InputStage, AnnualElementsOfTheFilledTables) {
  struct Form {
    bool level_only;
    int monthly_input;
  };
  for (const Form form : {Form{false, 0}, Form{true, 0}, Form{true, 1}}) {
    const bool level_only = form.level_only;
    SCOPED_TRACE((level_only ? "level only, " : "with the seasonality index, ") +
                 mode_name(form.monthly_input, 1));
    Stage st;
    st.outlier_filtering = 1;
    st.monthly_input = form.monthly_input;
    st.seasonal = level_only ? nullptr : &seasonal_;
    st.minimum_temperature = level_only;
    if (level_only) st.tuning = kMinimumTemperatureTuning;
    st.first_filled_series.fill(55.0f);
    st.final_filled_series.fill(55.0f);
    st.run();
    ASSERT_EQ(st.period_end(3), 0);  // no period
    ASSERT_EQ(st.period_start(1), 15);
    for (const StationYearTable* table : {&st.first_filled_series, &st.final_filled_series}) {
      const StationYearTable& t = *table;
      Findings f;
      for (int s = 1; s <= kStations; ++s)
        for (int y = 1; y <= kYears; ++y) {
          float mean = kMissing;
          float index = kMissing;
          if (st.in_period(s, y)) {
            float sum = 0.0f;
            float weighted = 0.0f;
            for (int m = 1; m <= 12; ++m) sum += t(s, y, m);
            for (int m = 1; m <= 12; ++m) weighted += seasonal_.seasonality_weights(m) * t(s, y, m);
            mean = sum / 12.0f;
            index = weighted / seasonal_.seasonality_weight_sum;
          }
          if (level_only) index = 55.0f;
          if (t(s, y, 13) != mean || t(s, y, 14) != index) {
            std::ostringstream o;
            o << "station " << s << " year " << y << ": " << t(s, y, 13) << " " << t(s, y, 14) << " instead of "
              << mean << " " << index;
            f.add(o);
          }
        }
      EXPECT_EQ(f.count(), 0) << (table == &st.first_filled_series ? "first" : "final") << " filled\n"
                              << f.text();
    }
  }
}

}  // namespace
}  // namespace homog
