// Final output, daily adjustment and anomaly files on small hand-made states.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "dailytemp.h"
#include "run.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

using test::read_file;

constexpr int kS = 2;
constexpr int kY = 12;
constexpr int kOffset = 1949;

using test::lines_of;

// A state after the correction loop: station 1 treated in years 2..11 and
// homogenised in 3..11 with one break; station 2 without a period.
struct FinalState {
  IntVector period_start{dim(kS)}, period_end{dim(kS)}, homog_start{dim(kS)}, homog_end{dim(kS)};
  WorkingBreaks breaks{kS};
  RealTable level_jump{dim(kS), dim(kBreakSlots)}, amplitude_jump{dim(kS), dim(kBreakSlots)};
  StationYearTable homogenised{dim(kS), dim(kY), dim(14)};
  DailyTable daily{dim(kS), dim(kY), dim(12), dim(31)}, filled_daily{dim(kS), dim(kY), dim(12), dim(31)};
  MonthFlags flags{dim(kS), dim(kY), dim(12)};
  RealTable means{dim(kS), dim(12)};
  IntTable days = make_days_in_month(kOffset, kY);
  StationNames names{dim(kS)};
  int items[9] = {0, 1, 1, 1, 1, 1, 1, 1, 0};

  FinalState() {
    period_start(1) = 2;
    period_end(1) = 11;
    homog_start(1) = 3;
    homog_end(1) = 11;
    period_start(2) = kY;
    period_end(2) = 0;
    homog_start(2) = kY;
    homog_end(2) = 0;
    breaks.break_count(1) = 1;
    breaks.break_year(1, 1) = 6;
    breaks.break_month(1, 1) = 7;
    breaks.break_count(2) = -1;
    level_jump(1, 1) = -0.734f;
    amplitude_jump(1, 1) = 0.25f;
    for (int s = 1; s <= kS; ++s) {
      names(s) = make_station_name("Station " + std::to_string(s));
      for (int m = 1; m <= 12; ++m) means(s, m) = 10.0f + m;
      for (int y = 1; y <= kY; ++y)
        for (int m = 1; m <= 12; ++m) {
          homogenised(s, y, m) = 0.5f;
          flags(s, y, m) = (y >= period_start(s) && y <= period_end(s)) ? 3 : 10;
          for (int d = 1; d <= days(y, m); ++d) daily(s, y, m, d) = filled_daily(s, y, m, d) = 1.0f;
        }
    }
  }

  int run(int one_column = 0) {
    return test::run_until_end([&] {
      finalod(kS, kY, "fnet_", period_start, period_end, breaks, homog_start, homog_end, level_jump, &amplitude_jump,
              homogenised, &daily, &filled_daily, flags, means, &days, names, kOffset, items, one_column);
    });
  }
};

TEST(FinalOutput, BreakListLayout) {
  test::ScratchDir dir;
  FinalState st;
  // Flag-7 runs: three in a row (March-May of year 4), two pairs, a run over
  // the turn of the year (November 7 to January 8), a run followed by an outlier.
  for (int m : {3, 4, 5}) st.flags(1, 4, m) = 7;
  for (int m : {1, 2, 5, 6}) st.flags(1, 5, m) = 7;
  st.flags(1, 7, 11) = st.flags(1, 7, 12) = st.flags(1, 8, 1) = 7;
  st.flags(1, 9, 3) = 7;
  st.flags(1, 9, 4) = 8;
  ASSERT_EQ(st.run(), -1);
  const std::vector<std::string> expected = {
      "  1  1951-1960  1952-1960   1  6  Station 1                               ",
      " 1  1955  7  -0.73   0.25",
      " 1  1953  3  3",
      " 2  1954  1  2",
      " 3  1954  5  2",
      " 4  1956 11  3",
      " 5  1958  3  1",
      " 6  1958  4  1",
      "",
      "  2     0-   0     0-   0  -1  0  Station 2                               ",
      "",
  };
  EXPECT_EQ(lines_of(read_file("fnet_brk.txt")), expected);
}

TEST(FinalOutput, BlankingAndIndicators) {
  test::ScratchDir dir;
  FinalState st;
  st.flags(1, 5, 2) = 8;   // outlier inside the homogenised period
  st.flags(1, 2, 6) = 9;   // missing in the treated period before homog_start
  st.flags(1, 1, 3) = 11;  // walked year before the period
  ASSERT_EQ(st.run(), -1);
  const auto s = lines_of(read_file("fnet_01s.txt"));
  const auto t = lines_of(read_file("fnet_01t.txt"));
  const auto h = lines_of(read_file("fnet_01h.txt"));
  const auto i = lines_of(read_file("fnet_01i.txt"));
  ASSERT_EQ(s.size(), 13u);
  EXPECT_EQ(s[0], "Station 1                               ");
  // Year index 1 is outside the treated period: values as they stand.
  EXPECT_EQ(s[1], "1950      0.5    0.5    0.5    0.5    0.5    0.5    0.5    0.5    0.5    0.5    0.5    0.5");
  EXPECT_EQ(s[5].substr(0, 20), "1954     11.5 -999.9");
  EXPECT_EQ(t[5].substr(0, 20), "1954     11.5   12.5");
  EXPECT_EQ(h[5].substr(0, 20), "1954     11.5   12.5");
  EXPECT_EQ(s[2].substr(41, 7), " -999.9");
  EXPECT_EQ(t[2].substr(41, 7), " -999.9");
  EXPECT_EQ(h[2].substr(41, 7), "   16.5");
  EXPECT_EQ(i[1], "1950   0   0   1   0   0   0   0   0   0   0   0   0");
  EXPECT_EQ(i[2], "1951   3   3   3   3   3   5   3   3   3   3   3   3");
  EXPECT_EQ(i[5].substr(0, 12), "1954   3   4");
  // A station without a period: files with its values unchanged, codes 10 as 0.
  const auto s2 = lines_of(read_file("fnet_02s.txt"));
  EXPECT_EQ(s2[1].substr(0, 13), "1950      0.5");
  EXPECT_EQ(lines_of(read_file("fnet_02i.txt"))[1].substr(0, 8), "1950   0");
}

TEST(FinalOutput, DailyAndOneColumnFiles) {
  test::ScratchDir dir;
  FinalState st;
  // A raw missing code: the v file keeps it, the k file writes -99.9.
  st.filled_daily(1, 4, 2, 10) = -999.0f;
  st.daily(1, 4, 2, 10) = -999.0f;
  ASSERT_EQ(st.run(1), -1);
  const auto u = lines_of(read_file("fnet_01u.txt"));
  ASSERT_EQ(u.size(), 1u + 12 * kY);
  EXPECT_EQ(u[2].size(), 7u + 28 * 7);  // February 1950: 28 days
  EXPECT_EQ(u[26].size(), 7u + 29 * 7);  // February 1952: 29 days
  const auto v = lines_of(read_file("fnet_01v.txt"));
  EXPECT_EQ(v[38].substr(7 + 9 * 7, 7), " -999.0");  // February 1953, day 10
  EXPECT_EQ(u[38].substr(7 + 9 * 7, 7), " -999.0");
  const auto j = lines_of(read_file("fnet_01j.txt"));
  ASSERT_EQ(j.size(), 1u + 12 * 9);  // homogenised years 3..11
  EXPECT_EQ(j[1], "1952  1   11.5");
  const auto k = lines_of(read_file("fnet_01k.txt"));
  EXPECT_EQ(k[1], "1952  1  1    1.0");
  // After the 366 days of 1952, January and February 10 of 1953.
  EXPECT_EQ(k[1 + 366 + 31 + 9], "1953  2 10  -99.9");
  // The station without a period gets name records only.
  EXPECT_EQ(lines_of(read_file("fnet_02j.txt")).size(), 1u);
  EXPECT_EQ(lines_of(read_file("fnet_02k.txt")).size(), 1u);
}

TEST(FinalOutput, MoreThan300Outliers) {
  // Station 2 alternates one-month runs (7) and outliers (8): 12 entries a
  // year, so the 301st entry falls in its 26th year.
  auto run = [](int years) {
    test::ScratchDir dir;
    const int S = 2;
    IntVector ps(dim(S)), pe(dim(S)), hs(dim(S)), he(dim(S));
    WorkingBreaks breaks(S);
    RealTable jump(dim(S), dim(kBreakSlots));
    StationYearTable series(dim(S), dim(years), dim(14));
    MonthFlags flags(dim(S), dim(years), dim(12));
    RealTable means(dim(S), dim(12));
    StationNames names(dim(S));
    int items[9] = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int s = 1; s <= S; ++s) {
      ps(s) = hs(s) = 1;
      pe(s) = he(s) = years;
      for (int y = 1; y <= years; ++y)
        for (int m = 1; m <= 12; ++m) flags(s, y, m) = s == 1 ? 3 : (m % 2 ? 7 : 8);
    }
    const int status = test::run_until_end([&] {
      finalod(S, years, "onet_", ps, pe, breaks, hs, he, jump, nullptr, series, nullptr, nullptr, flags, means,
              nullptr, names, 1900, items, 0);
    });
    return std::make_tuple(status, test::file_exists("Error message.txt") ? read_file("Error message.txt") : "",
                           lines_of(read_file("onet_brk.txt")).size(), test::file_exists("onet_02t.txt"));
  };
  auto [ok_status, ok_message, ok_lines, ok_t] = run(25);  // 300 entries pass
  EXPECT_EQ(ok_status, -1);
  EXPECT_EQ(ok_lines, 2u + 2u + 300u);
  auto [status, message, lines, t2] = run(26);
  EXPECT_EQ(status, kStatusFailed);
  EXPECT_EQ(message, "  More than 300 outliers(?) in series:  2\n");
  EXPECT_EQ(lines, 2u);  // station 1's block only
  EXPECT_FALSE(t2);
}

TEST(FinalOutput, WriteErrorAndReplacedFiles) {
  test::ScratchDir dir;
  test::write_file("fnet_01s.txt", std::string(100000, 'x'));  // an older, longer file
  std::filesystem::create_directory("fnet_02t.txt");           // cannot be written
  FinalState st;
  EXPECT_EQ(st.run(), kStatusFailed);
  EXPECT_EQ(read_file("Error message.txt"), "  I/O error in writing the results, series:  2\n");
  EXPECT_EQ(lines_of(read_file("fnet_01s.txt")).size(), 13u);  // fully replaced
  // The break list holds both blocks: station 2's block is written before its files.
  EXPECT_EQ(lines_of(read_file("fnet_brk.txt")).size(), 5u);
}

TEST(FinalOutput, LevelOnlyBreakRecord) {
  test::ScratchDir dir;
  FinalState st;
  st.breaks.break_year(1, 1) = 40 - 1949 + 1947;  // year index 38 -> 1987 with the offset below
  ASSERT_EQ(test::run_until_end([&] {
              finalod(kS, kY, "fnet_", st.period_start, st.period_end, st.breaks, st.homog_start, st.homog_end,
                      st.level_jump, nullptr, st.homogenised, nullptr, nullptr, st.flags, st.means, nullptr, st.names,
                      kOffset, st.items, 1);
            }),
            -1);
  const auto brk = lines_of(read_file("fnet_brk.txt"));
  EXPECT_EQ(brk[1], " 1  1987  7  -0.73");
  EXPECT_FALSE(test::file_exists("fnet_01u.txt"));
  EXPECT_FALSE(test::file_exists("fnet_01k.txt"));
  EXPECT_TRUE(test::file_exists("fnet_01j.txt"));
}

TEST(DailyAdjustment, InterpolatedCorrection) {
  const int Y = 3;
  const IntTable days = make_days_in_month(1999, Y);  // 2000 is a leap year
  const SeasonalTables seasonal = build_seasonal_tables();
  const MidMonthTables mid = build_mid_month_tables();
  IntVector ps(dim(1)), hs(dim(1)), he(dim(1));
  ps(1) = 2;
  hs(1) = 3;
  he(1) = 3;
  DailyTable daily(dim(1), dim(Y), dim(12), dim(31)), filled(dim(1), dim(Y), dim(12), dim(31));
  DailyTable hd(dim(1), dim(Y), dim(12), dim(31)), hfd(dim(1), dim(Y), dim(12), dim(31));
  Array<float, 3> level(dim(1), dim(Y), dim(12)), amplitude(dim(1), dim(Y), dim(12));
  MonthFlags flags(dim(1), dim(Y), dim(12));
  StationYearTable prehom(dim(1), dim(Y), dim(14)), subtracted(dim(1), dim(Y), dim(14));
  for (int y = 1; y <= Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      level(1, y, m) = 0.5f;
      amplitude(1, y, m) = 1.0f;
      flags(1, y, m) = 1;
      for (int d = 1; d <= days(y, m); ++d) daily(1, y, m, d) = filled(1, y, m, d) = 2.0f;
    }
  daily(1, 1, 3, 3) = -99.9f;   // year before homog_start: a missing raw day stays
  daily(1, 3, 3, 3) = -99.9f;   // from homog_start on: the filled value is corrected
  daily(1, 3, 3, 4) = -99.0f;   // exactly -99.0: corrected in the filled table only
  filled(1, 3, 3, 5) = -99.0f;  // a filled -99.0 is not adjusted
  flags(1, 3, 5) = 8;
  prehom(1, 3, 5) = 1.0f;
  subtracted(1, 3, 5) = 0.25f;
  dayadj(1, Y, ps, hs, he, daily, filled, level, &amplitude, flags, prehom, subtracted, days,
         &seasonal.seasonal_profile, &mid, hd, hfd);
  const RealVector& p = seasonal.seasonal_profile;
  // January 15: January's profile; February 14: February's; January 1 (day
  // 366): 16/30 of January and 14/30 of December.
  EXPECT_FLOAT_EQ(hfd(1, 3, 1, 15), 2.0f + (0.5f + p(1)));
  EXPECT_FLOAT_EQ(hfd(1, 3, 2, 14), 2.0f + (0.5f + p(2)));
  const float w = 16.0f / 30.0f;
  EXPECT_FLOAT_EQ(hfd(1, 3, 1, 1), 2.0f + (0.5f + (w * p(1) + (1.0f - w) * p(12))));
  // 2000 (index 1, adjusted as the year before the period) has a 29-day
  // February: March 15 is day 75, the mid-March day.
  EXPECT_FLOAT_EQ(hfd(1, 1, 3, 15), 2.0f + (0.5f + p(3)));
  EXPECT_FLOAT_EQ(hd(1, 1, 3, 3), -99.9f);
  EXPECT_FLOAT_EQ(hfd(1, 1, 3, 3), -99.9f);
  EXPECT_NE(hfd(1, 3, 3, 3), -99.9f);
  EXPECT_FLOAT_EQ(hd(1, 3, 3, 3), -99.9f);
  EXPECT_NE(hfd(1, 3, 3, 4), -99.0f);
  EXPECT_FLOAT_EQ(hd(1, 3, 3, 4), -99.0f);
  EXPECT_FLOAT_EQ(hfd(1, 3, 3, 5), 2.0f);  // keeps the raw day
  // An outlier month: shifted by prehom - subtracted (May 16 is mid-May).
  const float c = 0.5f + p(5) * 1.0f;
  EXPECT_FLOAT_EQ(hfd(1, 3, 5, 16), (2.0f + c + 1.0f) - 0.25f);
  // Years outside max(1, period_start - 1)..homog_end keep the raw days: none here
  // before year 1; the level-only form gives every day the month's level.
  dayadj(1, Y, ps, hs, he, daily, filled, level, nullptr, flags, prehom, subtracted, days, nullptr, nullptr, hd, hfd);
  EXPECT_FLOAT_EQ(hfd(1, 3, 1, 1), 2.5f);
}

// The level-only form, month by month of one year: every day the month's
// level correction, and in a month of flag 7 to 9 prehom_filled_series less
// the subtracted table on top; the years outside max(1, period_start - 1) to
// homog_end keep their raw days.
TEST(DailyAdjustment, LevelOnlyCorrectionPerMonthFlag) {
  const int Y = 4;
  const IntTable days = make_days_in_month(1999, Y);
  IntVector ps(dim(1)), hs(dim(1)), he(dim(1));
  ps(1) = 2;  // adjusted from year 1 (the year before the period) to 3
  hs(1) = 2;
  he(1) = 3;
  DailyTable daily(dim(1), dim(Y), dim(12), dim(31)), filled(dim(1), dim(Y), dim(12), dim(31));
  DailyTable hd(dim(1), dim(Y), dim(12), dim(31)), hfd(dim(1), dim(Y), dim(12), dim(31));
  Array<float, 3> level(dim(1), dim(Y), dim(12));
  MonthFlags flags(dim(1), dim(Y), dim(12));
  StationYearTable prehom(dim(1), dim(Y), dim(14)), subtracted(dim(1), dim(Y), dim(14));
  const int flag_of_month[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 9};
  for (int y = 1; y <= Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      level(1, y, m) = 0.25f * m;
      flags(1, y, m) = flag_of_month[m - 1];
      prehom(1, y, m) = 3.0f;
      subtracted(1, y, m) = 1.0f + 0.5f * m;
      for (int d = 1; d <= days(y, m); ++d) daily(1, y, m, d) = filled(1, y, m, d) = 0.125f * d;
    }
  dayadj(1, Y, ps, hs, he, daily, filled, level, nullptr, flags, prehom, subtracted, days, nullptr, nullptr, hd, hfd);
  for (int y = 1; y <= Y; ++y)
    for (int m = 1; m <= 12; ++m) {
      SCOPED_TRACE(std::to_string(y) + "/" + std::to_string(m));
      const bool shifted = flag_of_month[m - 1] >= 7 && flag_of_month[m - 1] <= 9;
      for (int d = 1; d <= days(y, m); ++d) {
        float expected = 0.125f * d;
        if (y <= 3) {
          expected = expected + level(1, y, m);
          if (shifted) expected = (expected + prehom(1, y, m)) - subtracted(1, y, m);
        }
        EXPECT_EQ(hfd(1, y, m, d), expected) << d;
        EXPECT_EQ(hd(1, y, m, d), expected) << d;
      }
    }
}

// The daily programs write the homogenised days over the days as read and
// filled: each day must be read before it is written. Three stations (one
// not homogenised), days missing as -99.9 and -99.0 in either table, months
// of every flag, with and without the amplitude correction.
TEST(DailyAdjustment, ResultsOverTheDaysThemselvesAreTheSame) {
  const int S = 3, Y = 6;
  const IntTable days = make_days_in_month(1999, Y);
  const SeasonalTables seasonal = build_seasonal_tables();
  const MidMonthTables mid = build_mid_month_tables();
  IntVector ps(dim(S)), hs(dim(S)), he(dim(S));
  const int period[S][3] = {{2, 3, 5}, {1, 1, 6}, {3, 4, 0}};
  for (int s = 1; s <= S; ++s) {
    ps(s) = period[s - 1][0];
    hs(s) = period[s - 1][1];
    he(s) = period[s - 1][2];
  }
  DailyTable daily(dim(S), dim(Y), dim(12), dim(31)), filled(dim(S), dim(Y), dim(12), dim(31));
  Array<float, 3> level(dim(S), dim(Y), dim(12)), amplitude(dim(S), dim(Y), dim(12));
  MonthFlags flags(dim(S), dim(Y), dim(12));
  StationYearTable prehom(dim(S), dim(Y), dim(14)), subtracted(dim(S), dim(Y), dim(14));
  std::uint32_t state = 12345u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 8);
  };
  for (int s = 1; s <= S; ++s)
    for (int y = 1; y <= Y; ++y)
      for (int m = 1; m <= 12; ++m) {
        level(s, y, m) = 0.01f * static_cast<float>(next() % 200 - 100);
        amplitude(s, y, m) = 0.01f * static_cast<float>(next() % 100);
        flags(s, y, m) = 1 + next() % 11;
        prehom(s, y, m) = 0.1f * static_cast<float>(next() % 50);
        subtracted(s, y, m) = 0.1f * static_cast<float>(next() % 50);
        for (int d = 1; d <= days(y, m); ++d) {
          const float missing[] = {-99.9f, -99.0f};
          const float x = 0.1f * static_cast<float>(next() % 400 - 200);
          daily(s, y, m, d) = next() % 10 == 0 ? missing[next() % 2] : x;
          filled(s, y, m, d) = next() % 20 == 0 ? missing[next() % 2] : x + 0.05f;
        }
      }
  for (bool with_amplitude : {true, false}) {
    SCOPED_TRACE(with_amplitude ? "amplitude" : "level only");
    const Array<float, 3>* amp = with_amplitude ? &amplitude : nullptr;
    const RealVector* profile = with_amplitude ? &seasonal.seasonal_profile : nullptr;
    const MidMonthTables* mid_month = with_amplitude ? &mid : nullptr;
    DailyTable hd(dim(S), dim(Y), dim(12), dim(31)), hfd(dim(S), dim(Y), dim(12), dim(31));
    dayadj(S, Y, ps, hs, he, daily, filled, level, amp, flags, prehom, subtracted, days, profile, mid_month, hd, hfd);
    DailyTable in_place = daily.clone(), in_place_filled = filled.clone();
    dayadj(S, Y, ps, hs, he, in_place, in_place_filled, level, amp, flags, prehom, subtracted, days, profile,
           mid_month, in_place, in_place_filled);
    int corrected = 0;
    for (int s = 1; s <= S; ++s)
      for (int y = 1; y <= Y; ++y)
        for (int m = 1; m <= 12; ++m)
          for (int d = 1; d <= days(y, m); ++d) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(in_place(s, y, m, d)), std::bit_cast<std::uint32_t>(hd(s, y, m, d)))
                << s << " " << y << "/" << m << "/" << d;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(in_place_filled(s, y, m, d)),
                      std::bit_cast<std::uint32_t>(hfd(s, y, m, d)))
                << s << " " << y << "/" << m << "/" << d;
            corrected += hfd(s, y, m, d) != daily(s, y, m, d);
          }
    EXPECT_GT(corrected, 1000);
  }
}

TEST(AnomalyFiles, AnnualValues) {
  test::ScratchDir dir;
  const int Y = 3;
  StationYearTable series(dim(1), dim(Y), dim(14));
  MonthFlags flags(dim(1), dim(Y), dim(12));
  IntVector hs(dim(1)), he(dim(1));
  hs(1) = 2;
  he(1) = 3;
  StationNames names(dim(1));
  names(1) = make_station_name("Anomaly");
  for (int y = 1; y <= Y; ++y) {
    for (int m = 1; m <= 12; ++m) series(1, y, m) = 0.1f * m;
    series(1, y, 13) = 7.25f;
  }
  for (int m = 1; m <= 3; ++m) flags(1, 1, m) = 8;  // 9 usable months: no annual value
  for (int m = 1; m <= 2; ++m) flags(1, 2, m) = 9;  // 10 usable months
  anomaly_files(1, Y, "anet_", AnomalyKind::raw, series, flags, hs, he, names, 1999);
  anomaly_files(1, Y, "anet_", AnomalyKind::homogenised, series, flags, hs, he, names, 1999);
  const auto b = lines_of(read_file("anet_01b.txt"));
  const auto f = lines_of(read_file("anet_01f.txt"));
  EXPECT_EQ(b[0], "Anomaly                                 ");
  EXPECT_EQ(b[1].substr(0, 13), "2000  -999.90");
  EXPECT_EQ(b[2].substr(0, 13), "2001     7.25");
  EXPECT_EQ(f[1].substr(0, 13), "2000  -999.90");
  EXPECT_EQ(f[2].substr(0, 13), "2001     0.65");
  EXPECT_EQ(b[1], "2000  -999.90      0.1    0.2    0.3    0.4    0.5    0.6    0.7    0.8    0.9    1.0    1.1    1.2");
}

TEST(AnomalyFiles, WriteError) {
  test::ScratchDir dir;
  std::filesystem::create_directory("anet_02b.txt");
  StationYearTable series(dim(2), dim(10), dim(14));
  MonthFlags flags(dim(2), dim(10), dim(12));
  IntVector hs(dim(2)), he(dim(2));
  StationNames names(dim(2));
  EXPECT_EQ(test::run_until_end([&] {
              anomaly_files(2, 10, "anet_", AnomalyKind::raw, series, flags, hs, he, names, 1999);
            }),
            kStatusFailed);
  EXPECT_EQ(read_file("Error message.txt"), "  I/O error in writing the results, series:  2\n");
  EXPECT_EQ(lines_of(read_file("anet_01b.txt")).size(), 11u);
}

}  // namespace
}  // namespace homog
