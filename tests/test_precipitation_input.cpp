// The precipitation input stage: the transform, the two readers with their
// validity rules, treatable periods and messages, the ratio gap filling, the
// seasonal transform, and the two drivers on a generated network.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "dailyprec.h"
#include "netgen.h"
#include "run.h"
#include "seasons.h"
#include "station_file.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

using test::read_file;
using test::run_until_end;
using test::write_file;

float T(float x) { return precipitation_transform(x, TransformOrder::nine_first); }

// ------------------------------------------------------------ transform

TEST(PrecipitationTransform, Values) {
  const struct {
    float x;
    double expected;
  } cases[] = {
      {30.0f, std::log(30.0)},  // the logarithm from 30 on
      {412.5f, std::log(412.5)},
      {29.9f, std::log(29.9001)},  // ln(9 + 11.96 + 8.9401)
      {1.0f, std::log(9.41)},
      {0.0f, std::log(9.0)},
      {-0.5f, std::log(8.8025)},
      {-98.9f, std::log(9.0 - 39.56 + 97.8121)},  // the quadratic is positive everywhere
  };
  for (const auto& c : cases) {
    for (const TransformOrder order : {TransformOrder::nine_first, TransformOrder::nine_last}) {
      const float t = precipitation_transform(c.x, order);
      EXPECT_NEAR(t, c.expected, 5e-7) << c.x;
    }
  }
  EXPECT_EQ(T(0.0f), std::log(9.0f));
  EXPECT_EQ(T(30.0f), std::log(30.0f));
}

TEST(PrecipitationTransform, OrderOfTerms) {
  // 9 + 0.4 x 0.2 + 0.01 x 0.04 = 9.0804: the 32-bit value nearest to it is
  // what (0.08 + 0.0004) + 9 gives, while (9 + 0.08) + 0.0004 ends one below.
  const float q = 9.0804f;
  EXPECT_EQ(precipitation_transform(0.2f, TransformOrder::nine_last), std::log(q));
  EXPECT_EQ(precipitation_transform(0.2f, TransformOrder::nine_first), std::log(std::nextafter(q, 0.0f)));
  // From 30 on the order does not enter.
  EXPECT_EQ(precipitation_transform(31.7f, TransformOrder::nine_first),
            precipitation_transform(31.7f, TransformOrder::nine_last));
}

// --------------------------------------------------------------- readers

constexpr int kStations = 4;
constexpr int kYears = 12;
constexpr int kOffset = 1949;  // year index 1 is 1950
constexpr float kUntouched = 777.0f;

std::string name_line(int s) { return "Station " + std::to_string(s); }

// The text of the value of year index y and month m (monthly), or of day d
// (daily); an empty text keeps the default.
using MonthText = std::function<std::string(int y, int m)>;
using DayText = std::function<std::string(int y, int m, int d)>;

// A monthly file: 40 + s + m + y / 10 in month m of year index y.
std::string monthly_text(int s, const MonthText& value = {}, int years = kYears) {
  std::string t = name_line(s) + "\n";
  for (int y = 1; y <= years; ++y) {
    t += std::to_string(kOffset + y);
    for (int m = 1; m <= 12; ++m) {
      std::string v = value ? value(y, m) : "";
      if (v.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", 40 + s + m + y / 10.0);
        v = buf;
      }
      t += " " + v;
    }
    t += "\n";
  }
  return t;
}

// A daily file: day d holds d / 2, so that a month's sum is exact.
std::string daily_text(int s, const DayText& value = {}, int years = kYears) {
  const IntTable days = make_days_in_month(kOffset, years);
  std::string t = name_line(s) + "\n";
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m) {
      t += std::to_string(kOffset + y) + " " + std::to_string(m);
      for (int d = 1; d <= days(y, m); ++d) {
        std::string v = value ? value(y, m, d) : "";
        if (v.empty()) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.1f", d / 2.0);
          v = buf;
        }
        t += " " + v;
      }
      t += "\n";
    }
  return t;
}
float half_days_sum(int day_count) { return 0.25f * static_cast<float>(day_count * (day_count + 1)); }

void write_monthly_network(int years = kYears) {
  for (int s = 1; s <= kStations; ++s) write_file(station_file_name("pnet_", s, ""), monthly_text(s, {}, years));
}
void write_daily_network(int years = kYears) {
  for (int s = 1; s <= kStations; ++s) write_file(station_file_name("pnet_", s, "d"), daily_text(s, {}, years));
}

struct Readers {
  explicit Readers(int years = kYears) : Y(years) { transformed.fill(kUntouched); }
  int Y;
  IntVector quality{dim(kStations)}, start{dim(kStations)}, end{dim(kStations)};
  StationYearTable raw{dim(kStations), dim(Y), dim(12)};
  StationYearTable transformed{dim(kStations), dim(Y), dim(12)};
  MonthFlags flags{dim(kStations), dim(Y), dim(12)};
  StationNames names{dim(kStations)};

  int run(const PrecipitationReader& reader) {
    return run_until_end([&] {
      reader(kStations, Y, "pnet_", quality, start, end, raw, transformed, flags, kPrecipitationOneSeasonTuning,
             names, kOffset);
    });
  }
};

struct MonthExpected {
  int m;
  float raw;
  int flag;
  float transformed;
};
void expect_months(const Readers& r, int s, int y, std::initializer_list<MonthExpected> months, const char* what) {
  for (const MonthExpected& e : months) {
    EXPECT_EQ(r.raw(s, y, e.m), e.raw) << what << " month " << e.m;
    EXPECT_EQ(r.flags(s, y, e.m), e.flag) << what << " month " << e.m;
    EXPECT_EQ(r.transformed(s, y, e.m), e.transformed) << what << " month " << e.m;
  }
}

TEST(PrecipitationReaders, MonthlyValidityAndTransform) {
  test::ScratchDir dir;
  write_monthly_network();
  // Station 1, year index 5: -99.0 and below are missing, and a missing month
  // keeps its code in the transformed table; -98.9, 0.0 and -0.5 are valid.
  write_file("pnet_01.txt", monthly_text(1, [](int y, int m) -> std::string {
               if (y != 5) return "";
               const char* v[] = {"-99.0", "-98.9", "0.0", "-0.5", "-99.9", "-1000"};
               return m <= 6 ? v[m - 1] : "";
             }));
  // Station 2: a first year of 3 valid months is trimmed off, and stays
  // untransformed.
  write_file("pnet_02.txt", monthly_text(2, [](int y, int m) { return y == 1 && m > 3 ? "-99.9" : ""; }));
  Readers r;
  ASSERT_EQ(r.run(elokep), -1);
  EXPECT_EQ(std::string(name_text(r.names(1))), "Station 1" + std::string(31, ' '));
  EXPECT_EQ(r.quality(1), 2);
  EXPECT_EQ(r.start(1), 1);
  EXPECT_EQ(r.end(1), 12);
  expect_months(r, 1, 5,
                {{1, -99.0f, 9, -99.0f},
                 {2, -98.9f, 1, T(-98.9f)},
                 {3, 0.0f, 1, std::log(9.0f)},
                 {4, -0.5f, 1, T(-0.5f)},
                 {5, -99.9f, 9, -99.9f},
                 {6, -1000.0f, 9, -1000.0f},
                 {7, 48.5f, 1, std::log(48.5f)}},
                "station 1");
  EXPECT_EQ(r.start(2), 2);
  expect_months(r, 2, 1, {{1, 43.1f, 10, kUntouched}, {4, -99.9f, 9, kUntouched}}, "station 2, year 1");
  expect_months(r, 2, 2, {{1, 43.2f, 1, std::log(43.2f)}}, "station 2, year 2");
  EXPECT_FALSE(test::file_exists("Control message.txt"));
}

TEST(PrecipitationReaders, DailySumsAndMissingDays) {
  test::ScratchDir dir;
  write_daily_network();
  // Station 1, year index 5 (1954): one day of -0.1 makes January missing as
  // a whole, and so does a -99.9; a day of -0.09 enters February's sum; a
  // month of dry days sums to 0.
  write_file("pnet_01d.txt", daily_text(1, [](int y, int m, int d) -> std::string {
               if (y != 5) return "";
               if (m == 1 && d == 10) return "-0.1";
               if (m == 2 && d == 28) return "-0.09";
               if (m == 3 && d == 1) return "-99.9";
               if (m == 4) return "0";
               return "";
             }));
  // Station 3: no period (nine years of days), nothing transformed.
  write_file("pnet_03d.txt", daily_text(3, [](int y, int, int) { return y > 9 ? "-99.9" : ""; }));
  Readers r;
  ASSERT_EQ(r.run(elokepd), -1);
  const float february = half_days_sum(27) + -0.09f;  // the exact sum of 27 days, then one rounding
  expect_months(r, 1, 5,
                {{1, -999.9f, 9, -999.9f},
                 {2, february, 1, std::log(february)},
                 {3, -999.9f, 9, -999.9f},
                 {4, 0.0f, 1, std::log(9.0f)},
                 {5, half_days_sum(31), 1, std::log(half_days_sum(31))}},
                "station 1");
  // February 1952 has 29 days, 1950 has 28.
  EXPECT_EQ(r.raw(2, 3, 2), half_days_sum(29));
  EXPECT_EQ(r.raw(2, 1, 2), half_days_sum(28));
  EXPECT_EQ(r.quality(3), 0);
  EXPECT_EQ(r.start(3), kYears);
  EXPECT_EQ(r.end(3), 0);
  expect_months(r, 3, 1, {{1, half_days_sum(31), 10, kUntouched}}, "station 3");
}

TEST(PrecipitationReaders, TwoCandidatesKeepTheLaterWithOneWarning) {
  // Complete in year indices 1..40 and 71..120, empty between: 71..120 is
  // accepted first; 1..40 passes too and raises the warning.
  constexpr int kLong = 120;
  const auto gap_years = [](int y) { return y > 40 && y < 71; };
  const struct {
    const char* name;
    PrecipitationReader reader;
    std::function<void()> write;
  } cases[] = {
      {"monthly", elokep,
       [&] {
         write_monthly_network(kLong);
         write_file("pnet_03.txt", monthly_text(3, [&](int y, int) { return gap_years(y) ? "-99.9" : ""; }, kLong));
       }},
      {"daily", elokepd,
       [&] {
         write_daily_network(kLong);
         write_file("pnet_03d.txt",
                    daily_text(3, [&](int y, int, int) { return gap_years(y) ? "-99.9" : ""; }, kLong));
       }},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    write_file("Control message.txt", "earlier run\n");
    c.write();
    Readers r(kLong);
    ASSERT_EQ(r.run(c.reader), -1) << c.name;
    EXPECT_EQ(r.quality(3), 10) << c.name;
    EXPECT_EQ(r.start(3), 71) << c.name;
    EXPECT_EQ(r.end(3), 120) << c.name;
    for (int y = 1; y <= kLong; ++y) {
      const int expected_flag = gap_years(y) ? 9 : y < 71 ? 10 : 1;
      EXPECT_EQ(r.flags(3, y, 6), expected_flag) << c.name << " year " << y;
      const float expected_transformed = y < 71 ? kUntouched : std::log(r.raw(3, y, 6));
      EXPECT_EQ(r.transformed(3, y, 6), expected_transformed) << c.name << " year " << y;
    }
    EXPECT_EQ(read_file("Control message.txt"),
              "earlier run\n\n  More than one treatable periods could be constructed with long data gap between "
              "them, for series:  3\nStation 3                               \n")
        << c.name;
  }
}

std::string replace_first(std::string t, const std::string& from, const std::string& to) {
  t.replace(t.find(from), from.size(), to);
  return t;
}

TEST(PrecipitationReaders, FatalMessages) {
  const std::string monthly2 = monthly_text(2);
  const std::string daily2 = daily_text(2);
  const struct {
    const char* name;
    bool daily;
    std::function<void()> spoil;
    const char* message;
  } cases[] = {
      {"monthly file missing", false, [] { std::remove("pnet_03.txt"); }, "  Unexpected EOF in series:  3 0\n"},
      {"monthly wrong year", false, [&] { write_file("pnet_02.txt", replace_first(monthly2, "1953", "1954")); },
       "  Error when the input file is readpnet_02.txt 2 4\n"},
      {"monthly short", false, [] { write_file("pnet_02.txt", monthly_text(2, {}, kYears - 1)); },
       "  Unexpected EOF in series:  2 12\n"},
      {"monthly longer", false, [] { write_file("pnet_04.txt", monthly_text(4, {}, kYears + 1)); },
       "  Longer file than expected, series : 4\n"},
      {"monthly unreadable", false, [&] { write_file("pnet_02.txt", replace_first(monthly2, "44.2", "44,,2")); },
       "  Error when the input file is readpnet_02.txt 2 2\n"},
      {"monthly junk after the end", false, [&] { write_file("pnet_02.txt", monthly2 + "x\n"); },
       "  Error when the input file is readpnet_02.txt 2 13\n"},
      {"daily file missing", true, [] { std::remove("pnet_03d.txt"); }, "  Unexpected EOF in series:  3 0 0\n"},
      {"daily wrong year", true, [&] { write_file("pnet_02d.txt", replace_first(daily2, "1951 1 ", "1952 1 ")); },
       "  Error when the input file is readpnet_02d.txt 2 2 1\n"},
      {"daily wrong month", true, [&] { write_file("pnet_02d.txt", replace_first(daily2, "1950 3 ", "1950 4 ")); },
       "  Error when the input file is readpnet_02d.txt 2 1 3\n"},
      {"daily short", true, [] { write_file("pnet_02d.txt", daily_text(2, {}, kYears - 1)); },
       "  Unexpected EOF in series:  2 12 1\n"},
      {"daily longer", true, [&] { write_file("pnet_02d.txt", daily2 + "1962 1 5.0\n"); },
       "  Longer file than expected, series : 2\n"},
      {"daily unreadable", true, [&] { write_file("pnet_02d.txt", replace_first(daily2, "1950 2 0.5", "1950 2 O.5")); },
       "  Error when the input file is readpnet_02d.txt 2 1 2\n"},
      {"daily junk after the end", true, [&] { write_file("pnet_02d.txt", daily2 + "end\n"); },
       "  Error when the input file is readpnet_02d.txt 2 13 13\n"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    write_monthly_network();
    write_daily_network();
    c.spoil();
    Readers r;
    EXPECT_EQ(r.run(c.daily ? PrecipitationReader(elokepd) : PrecipitationReader(elokep)), kStatusFailed) << c.name;
    EXPECT_EQ(read_file("Error message.txt"), c.message) << c.name;
  }
  // A missing station file is not created by the failed read.
  for (const bool daily : {false, true}) {
    test::ScratchDir dir;
    write_monthly_network();
    write_daily_network();
    const std::string missing = station_file_name("pnet_", 3, daily ? "d" : "");
    std::remove(missing.c_str());
    Readers r;
    EXPECT_EQ(r.run(daily ? PrecipitationReader(elokepd) : PrecipitationReader(elokep)), kStatusFailed);
    EXPECT_FALSE(test::file_exists(missing));
  }
}

// ------------------------------------------------------ ratio gap filling

// Stations 1 and 2 over 10 years, every month valid (flag 1) with its
// station's level, but for a gap of station 1 in June of year index 5, where
// station 2 holds x; station 2's May of year 5 holds 2 x level - x, so that
// its local level stays the level. The tables have a 13th element and room
// for a third station, which the filling leaves alone.
struct RatioNetwork {
  static constexpr int S = 2, Y = 10;
  IntVector start{dim(3)}, end{dim(3)};
  IntTable index{dim(3), dim(3)};
  RealTable corr{dim(3), dim(3)};
  StationYearTable raw{dim(3), dim(Y), dim(13)};
  StationYearTable filled{dim(3), dim(Y), dim(13)};
  MonthFlags flags{dim(3), dim(Y), dim(12)};

  RatioNetwork(float own_level, float neighbour_level, float x, float r) {
    for (int s = 1; s <= S; ++s) {
      start(s) = 1;
      end(s) = Y;
      for (int y = 1; y <= Y; ++y)
        for (int m = 1; m <= 12; ++m) {
          raw(s, y, m) = s == 1 ? own_level : neighbour_level;
          flags(s, y, m) = kFlagValid;
        }
    }
    raw(1, 5, 6) = kMissing;
    flags(1, 5, 6) = kFlagMissing;
    raw(2, 5, 6) = x;
    raw(2, 5, 5) = 2.0f * neighbour_level - x;
    // Each station ranks itself first.
    for (int s = 1; s <= S; ++s) {
      index(s, 1) = s;
      corr(s, 1) = 1.0f;
      index(s, 2) = 3 - s;
      corr(s, 2) = r;
    }
    filled.fill(kUntouched);
  }
  void fill() { intpt1p(S, Y, start, end, index, corr, raw, filled, flags); }
};

TEST(RatioGapFilling, Estimates) {
  const struct {
    const char* name;
    float own_level, neighbour_level, x, r;
    float expected;
  } cases[] = {
      {"level 40, neighbour twice its level 50", 40.0f, 50.0f, 100.0f, 0.8f, 80.0f},
      {"the only neighbour below r = 0.4: no neighbour, 0", 40.0f, 50.0f, 100.0f, 0.39f, 0.0f},
      {"own level 0.3 taken as 1.0", 0.3f, 50.0f, 100.0f, 0.8f, 2.0f},
      {"neighbour level 0.3 taken as 1.0", 40.0f, 0.3f, 0.9f, 0.8f, 36.0f},
      {"r = 0.5: W raised to 0.64 pulls towards 0", 40.0f, 50.0f, 100.0f, 0.5f, 31.25f},
  };
  for (const auto& c : cases) {
    RatioNetwork net(c.own_level, c.neighbour_level, c.x, c.r);
    const MonthFlags flags_before = net.flags.clone();
    net.fill();
    EXPECT_FLOAT_EQ(net.filled(1, 5, 6), c.expected) << c.name;
    // Everything else is copied, months 1..12 only; no flag changes (the
    // filled month keeps 9).
    for (int s = 1; s <= 3; ++s)
      for (int y = 1; y <= RatioNetwork::Y; ++y)
        for (int e = 1; e <= 13; ++e) {
          if (s == 1 && y == 5 && e == 6) continue;
          const float expected = (s <= 2 && e <= 12) ? net.raw(s, y, e) : kUntouched;
          ASSERT_EQ(net.filled(s, y, e), expected) << c.name << " " << s << " " << y << " " << e;
          if (e <= 12) {
            ASSERT_EQ(net.flags(s, y, e), flags_before(s, y, e)) << c.name;
          }
        }
  }
}

TEST(RatioGapFilling, OnlyInsideThePeriod) {
  RatioNetwork net(40.0f, 50.0f, 100.0f, 0.8f);
  net.end(1) = 4;  // the gap of year index 5 lies after station 1's period
  net.fill();
  EXPECT_EQ(net.filled(1, 5, 6), kMissing);
  EXPECT_EQ(net.flags(1, 5, 6), kFlagMissing);
}

// ----------------------------------------------------- seasonal transform

TEST(SeasonalTransform, OneSeasonAndNovemberToMarch) {
  // Month m holds m: the year sums to 78, November to March to 29 (below 30,
  // where T is no plain logarithm) and April to October to 49. Station 1's
  // period is year indices 2..3 of 4.
  const struct {
    const char* name;
    Seasons seasons;
    float element_1;
    float element_2;
  } cases[] = {
      {"one season", derive_seasons(13, 14), std::log(78.0f), kUntouched},
      {"November to March", derive_seasons(11, 3), std::log(49.0f), T(29.0f)},
  };
  for (const auto& c : cases) {
    IntVector start(dim(1)), end(dim(1));
    start(1) = 2;
    end(1) = 3;
    StationYearTable filled(dim(1), dim(4), dim(12)), transformed(dim(1), dim(4), dim(12)),
        seasonal(dim(1), dim(4), dim(2));
    for (int y = 1; y <= 4; ++y)
      for (int m = 1; m <= 12; ++m) filled(1, y, m) = static_cast<float>(m);
    transformed.fill(kUntouched);
    seasonal.fill(kUntouched);
    transz1(1, start, end, &c.seasons, filled, transformed, &seasonal);
    for (int y = 1; y <= 4; ++y) {
      const bool inside = y == 2 || y == 3;
      EXPECT_EQ(seasonal(1, y, 1), inside ? c.element_1 : kUntouched) << c.name << " year " << y;
      EXPECT_EQ(seasonal(1, y, 2), inside ? c.element_2 : kUntouched) << c.name << " year " << y;
      for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(transformed(1, y, m), inside ? T(static_cast<float>(m)) : kUntouched) << c.name;
    }
    // Without seasons only the months are transformed.
    transformed.fill(kUntouched);
    transz1(1, start, end, nullptr, filled, transformed, nullptr);
    EXPECT_EQ(transformed(1, 2, 12), T(12.0f)) << c.name;
    EXPECT_EQ(transformed(1, 1, 12), kUntouched) << c.name;
  }
}

// --------------------------------------------------------------- drivers

// The outputs of one driver run.
struct DriverRun {
  static constexpr int S = 8, Y = 40;
  IntVector quality{dim(S)}, start{dim(S)}, end{dim(S)};
  StationYearTable filled{dim(S), dim(Y), dim(12)};
  StationYearTable transformed{dim(S), dim(Y), dim(12)};
  StationYearTable seasonal{dim(S), dim(Y), dim(2)};
  MonthFlags flags{dim(S), dim(Y), dim(12)};
  StationNames names{dim(S)};
};

netgen::NetworkPlan driver_network() {
  netgen::NetworkPlan plan;
  plan.element = netgen::Element::precipitation;
  plan.network_name = "pdriv";
  plan.station_count = DriverRun::S;
  plan.start_year = 1951;
  plan.year_count = DriverRun::Y;
  plan.seed = 17;
  plan.missing_day_rate = 0.002;
  plan.missing_month_rate = 0.02;
  plan.stagger_years = 5;
  plan.dry_months = netgen::dry_season_months();
  netgen::plant_steps(plan, 1, netgen::snowy_season_months());
  return plan;
}

TEST(PrecipitationDrivers, MonthlyAndDailyFilesGiveTheSameSeries) {
  // Each driver runs in a directory holding only its own kind of file: the
  // monthly files (the sums of the written days) or the daily files.
  const netgen::NetworkPlan plan = driver_network();
  const Seasons seasons = derive_seasons(11, 3);
  const Tuning tuning = precipitation_tuning(seasons);
  DriverRun monthly, daily;
  {
    test::ScratchDir dir;
    netgen::write_network(plan);
    for (int s = 1; s <= plan.station_count; ++s) std::filesystem::remove(netgen::daily_file_name(plan, s));
    ASSERT_EQ(run_until_end([&] {
                prepap1(DriverRun::S, DriverRun::Y, plan.network_name, monthly.quality, monthly.start, monthly.end,
                        monthly.filled, monthly.transformed, monthly.seasonal, monthly.flags, tuning, seasons,
                        monthly.names, plan.start_year - 1);
              }),
              -1);
  }
  {
    test::ScratchDir dir;
    netgen::write_network(plan);
    for (int s = 1; s <= plan.station_count; ++s) std::filesystem::remove(netgen::monthly_file_name(plan, s));
    ASSERT_EQ(run_until_end([&] {
                prepapd1(DriverRun::S, DriverRun::Y, plan.network_name, daily.quality, daily.start, daily.end,
                         daily.filled, daily.transformed, daily.seasonal, daily.flags, tuning, seasons, daily.names,
                         plan.start_year - 1);
              }),
              -1);
  }
  int gaps_filled = 0;
  for (int s = 1; s <= DriverRun::S; ++s) {
    EXPECT_EQ(daily.quality(s), monthly.quality(s)) << s;
    EXPECT_EQ(daily.start(s), monthly.start(s)) << s;
    EXPECT_EQ(daily.end(s), monthly.end(s)) << s;
    ASSERT_GT(monthly.quality(s), 0) << s;
    for (int y = monthly.start(s); y <= monthly.end(s); ++y) {
      float sums[3] = {};
      for (int m = 1; m <= 12; ++m) {
        ASSERT_EQ(daily.flags(s, y, m), monthly.flags(s, y, m)) << s << " " << y << " " << m;
        // A month of the file is read as its decimal sum; from the days it is
        // summed in 32 bits: the two agree to a few units of the last bit.
        const float a = monthly.filled(s, y, m);
        EXPECT_NEAR(daily.filled(s, y, m), a, 1e-5f * std::fabs(a) + 1e-5f) << s << " " << y << " " << m;
        if (monthly.flags(s, y, m) == kFlagMissing) {
          // Filled from neighbours whose amounts are never negative.
          EXPECT_GE(a, 0.0f) << s << " " << y << " " << m;
          ++gaps_filled;
        } else {
          EXPECT_EQ(monthly.flags(s, y, m), kFlagValid);
        }
        EXPECT_EQ(monthly.transformed(s, y, m), T(a));
        sums[seasons.season_of_month(m)] += a;
      }
      EXPECT_EQ(monthly.seasonal(s, y, 1), T(sums[1]));
      EXPECT_EQ(monthly.seasonal(s, y, 2), T(sums[2]));
    }
  }
  EXPECT_GT(gaps_filled, 0);
}

TEST(PrecipitationDrivers, AGapIsFilledNearTheAmountItHides) {
  // One complete month of a well-covered station blanked: the ratio estimate
  // from its neighbours comes close to the amount the file held.
  const netgen::NetworkPlan plan = driver_network();
  const Seasons seasons = derive_seasons(13, 14);
  const Tuning tuning = precipitation_tuning(seasons);
  constexpr int kStation = 2, kYear = 30, kMonth = 10;
  float truth = 0.0f;
  DriverRun run;
  test::ScratchDir dir;
  netgen::write_network(plan);
  const std::string file = netgen::monthly_file_name(plan, kStation);
  {
    StationYearTable values(dim(DriverRun::S), dim(DriverRun::Y), dim(12));
    MonthFlags flags(dim(DriverRun::S), dim(DriverRun::Y), dim(12));
    StationName name;
    read_monthly_station_file({file, kInputReadErrorText, kMonthlyPrecipitationRule}, kStation, DriverRun::Y,
                              plan.start_year - 1, name, values, flags);
    ASSERT_EQ(flags(kStation, kYear, kMonth), kFlagValidOutside);
    truth = values(kStation, kYear, kMonth);
  }
  char amount[32];
  std::snprintf(amount, sizeof amount, " %.1f", truth);
  std::string text = read_file(file);
  const std::size_t line = text.find("\n" + std::to_string(plan.start_year + kYear - 1) + " ");
  std::size_t at = line + 1;
  for (int field = 0; field < kMonth; ++field) at = text.find(' ', at + 1);
  ASSERT_EQ(text.compare(at, std::strlen(amount), amount), 0);
  text.replace(at, std::strlen(amount), " -99.9");
  write_file(file, text);

  ASSERT_EQ(run_until_end([&] {
              prepap1(DriverRun::S, DriverRun::Y, plan.network_name, run.quality, run.start, run.end, run.filled,
                      run.transformed, run.seasonal, run.flags, tuning, seasons, run.names, plan.start_year - 1);
            }),
            -1);
  EXPECT_EQ(run.flags(kStation, kYear, kMonth), kFlagMissing);
  EXPECT_NEAR(run.filled(kStation, kYear, kMonth), truth, 0.15f * truth);
}

}  // namespace
}  // namespace homog
