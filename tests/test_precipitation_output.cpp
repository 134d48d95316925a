// Final output of the precipitation programs on a small hand-made network:
// the records of every file, the daily files read again, the ways the output
// can fail, and the monthly program's calls without the daily part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "dailyprec.h"
#include "monthlyprec.h"
#include "run.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

using test::file_exists;
using test::read_file;

constexpr int kS = 4;
constexpr int kY = 3;
constexpr int kOffset = 1999;  // years 2000 (a leap year) to 2002

using test::lines_of;
using test::padded;

// The t values of station 1 in 2001 and their x values.
struct XCase {
  float t;
  const char* x;  // the I7 field
};
const XCase kXCases[12] = {
    {0.98f, "      0"},      {0.99f, "    100"},    {12.34f, "   1200"},   {-999.9f, " -99900"},
    {1.0e30f, "*******"},    {std::numeric_limits<float>::quiet_NaN(), "*******"},
    {99999.0f, "9999900"},   {100000.0f, "*******"}, {-9999.5f, "-999900"}, {-10000.5f, "*******"},
    {-0.5f, "      0"},      {0.0f, "      0"},
};

// The first eight days of every month of station 1 (the others 1.0).
const char* const kStationOneDays[8] = {"0.0", "-0.05", "-0.1", "-99.9", "4.0", "-0.04", "-0.2", "0.04"};

// The state the pipeline hands to the final output. Station 1: treated
// 2000-2002, homogenised 2001-2002, two breaks, its daily values corrected by
// a factor of 2 in the homogenised years; station 2: no treated period;
// stations 3 and 4: treated and homogenised 2000-2002, one break.
struct PrecState {
  IntVector period_start{dim(kS)}, period_end{dim(kS)}, homog_start{dim(kS)}, homog_end{dim(kS)};
  IntVector break_count{dim(kS)};
  IntTable break_year{dim(kS), dim(0, kBreakSlots)}, break_month{dim(kS), dim(0, kBreakSlots)};
  RealTable jump_1{dim(kS), dim(kBreakSlots)}, jump_2{dim(kS), dim(kBreakSlots)};
  StationYearTable level_correction{dim(kS), dim(kY), dim(12)};
  StationYearTable unfilled{dim(kS), dim(kY), dim(12)}, homog_filled{dim(kS), dim(kY), dim(12)},
      corrected{dim(kS), dim(kY), dim(12)};
  MonthFlags flags{dim(kS), dim(kY), dim(12)};
  StationNames names{dim(kS)};
  int items[kItemSlots + 1] = {0, 1, 1, 1, 1, 1, 1, 0, 0};
  int one_column = 1;

  PrecState() {
    for (int s = 1; s <= kS; ++s) {
      names(s) = make_station_name("Station " + std::to_string(s));
      period_start(s) = homog_start(s) = 1;
      period_end(s) = homog_end(s) = kY;
      break_count(s) = 1;
      break_year(s, 1) = 2;
      break_month(s, 1) = 7;
      jump_1(s, 1) = 0.2f;
      jump_2(s, 1) = 0.2f;
      for (int y = 1; y <= kY; ++y)
        for (int m = 1; m <= 12; ++m) {
          unfilled(s, y, m) = 1.5f;
          homog_filled(s, y, m) = 2.5f;
          corrected(s, y, m) = 3.5f;
          flags(s, y, m) = 3;
        }
    }
    homog_start(1) = 2;
    break_count(1) = 2;
    break_year(1, 1) = 2;
    break_month(1, 1) = 5;
    jump_1(1, 1) = 0.0f;  // dropped by season 1
    jump_2(1, 1) = 0.693147f;
    break_year(1, 2) = 3;
    break_month(1, 2) = 1;
    jump_1(1, 2) = -0.5f;
    jump_2(1, 2) = 0.2f;
    jump_1(4, 1) = 0.695644081f;  // 2.71828^c is just below 2.005, e^c just above
    for (int y = 2; y <= kY; ++y)
      for (int m = 1; m <= 12; ++m) level_correction(1, y, m) = 0.693147f;
    for (int m = 1; m <= 12; ++m) homog_filled(1, 2, m) = kXCases[m - 1].t;
    unfilled(1, 1, 2) = homog_filled(1, 1, 2) = kMissing;  // a blanked month stays as it is
    flags(1, 1, 2) = 5;
    flags(1, 1, 3) = 11;
    flags(1, 1, 4) = 10;
    period_start(2) = homog_start(2) = kY;
    period_end(2) = homog_end(2) = 0;
    break_count(2) = -1;
    for (int m = 1; m <= 12; ++m) flags(2, 1, m) = flags(2, 2, m) = flags(2, 3, m) = 10;
  }

  // The daily files of the network.
  static std::string daily_text(int s) {
    const IntTable days = make_days_in_month(kOffset, kY);
    std::ostringstream out;
    out << "Station " << s << "\n";
    for (int y = 1; y <= kY; ++y)
      for (int m = 1; m <= 12; ++m) {
        out << kOffset + y << ' ' << m;
        for (int d = 1; d <= days(y, m); ++d) out << ' ' << (s == 1 && d <= 8 ? kStationOneDays[d - 1] : "1.0");
        out << '\n';
      }
    return out.str();
  }
  static void write_daily_files() {
    for (int s = 1; s <= kS; ++s) test::write_file(station_file_name("pnet_", s, "d"), daily_text(s));
  }

  int two_seasons() {
    return test::run_until_end([&] {
      finalodp(kS, kY, "pnet_", period_start, period_end, break_count, homog_start, homog_end, break_year,
               break_month, jump_1, &jump_2, &level_correction, unfilled, homog_filled, corrected, flags, names,
               kOffset, items, one_column, kPrecipitationItemIndicators);
    });
  }
  int one_season() {
    return test::run_until_end([&] {
      finaludp(kS, kY, "pnet_", period_start, period_end, break_count, homog_start, homog_end, break_year,
               break_month, jump_1, level_correction, unfilled, homog_filled, corrected, flags, names, kOffset,
               items, one_column);
    });
  }
  int monthly_two_seasons() {
    return test::run_until_end([&] {
      finaloup(kS, kY, "pnet_", period_start, period_end, break_count, homog_start, homog_end, break_year,
               break_month, jump_1, jump_2, unfilled, homog_filled, corrected, flags, names, kOffset, items,
               one_column);
    });
  }
  int monthly_one_season() {
    return test::run_until_end([&] {
      finaluup(kS, kY, "pnet_", period_start, period_end, break_count, homog_start, homog_end, break_year,
               break_month, jump_1, unfilled, homog_filled, corrected, flags, names, kOffset, items, one_column);
    });
  }
};

TEST(PrecipitationOutput, BreakList) {
  test::ScratchDir dir;
  PrecState::write_daily_files();
  PrecState two;
  ASSERT_EQ(two.two_seasons(), -1);
  const std::vector<std::string> expected = {
      "  1  2000-2002  2001-2002   2  " + padded("Station 1"),
      " 1  2001  5   1.00   2.00",  // a break that season 1 dropped: factor 1.00
      " 2  2002  1   0.61   1.22",
      "",
      "  2     0-   0     0-   0  -1  " + padded("Station 2"),
      "",
      "  3  2000-2002  2000-2002   1  " + padded("Station 3"),
      " 1  2001  7   1.22   1.22",
      "",
      "  4  2000-2002  2000-2002   1  " + padded("Station 4"),
      " 1  2001  7   2.00   1.22",
      "",
  };
  EXPECT_EQ(lines_of(read_file("pnet_brk.txt")), expected);

  // One season: the record ends after the one factor.
  PrecState one;
  ASSERT_EQ(one.one_season(), -1);
  const auto brk = lines_of(read_file("pnet_brk.txt"));
  ASSERT_EQ(brk.size(), expected.size());
  EXPECT_EQ(brk[1], " 1  2001  5   1.00");
  EXPECT_EQ(brk[2], " 2  2002  1   0.61");
  EXPECT_EQ(brk[7], " 1  2001  7   1.22");
}

// One two-season run with every file chosen.
class PrecipitationRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    PrecState::write_daily_files();
    ASSERT_EQ(st.two_seasons(), -1);
  }
  test::ScratchDir dir;
  PrecState st;
};

TEST_F(PrecipitationRecords, MonthlyFiles) {
  const auto s = lines_of(read_file("pnet_01s.txt"));
  const auto t = lines_of(read_file("pnet_01t.txt"));
  const auto h = lines_of(read_file("pnet_01h.txt"));
  const auto i = lines_of(read_file("pnet_01i.txt"));
  ASSERT_EQ(s.size(), 1u + kY);
  EXPECT_EQ(s[0], padded("Station 1"));
  // The values as they stand: no means added, nothing blanked here.
  EXPECT_EQ(s[1], "2000      1.5 -999.9    1.5    1.5    1.5    1.5    1.5    1.5    1.5    1.5    1.5    1.5");
  EXPECT_EQ(t[1].substr(0, 20), "2000      2.5 -999.9");
  EXPECT_EQ(h[1], "2000      3.5    3.5    3.5    3.5    3.5    3.5    3.5    3.5    3.5    3.5    3.5    3.5");
  EXPECT_EQ(i[1], "2000   3   5   1   0   3   3   3   3   3   3   3   3");
  EXPECT_EQ(st.flags(1, 1, 3), 1);  // the flags are changed in place
  // A station without a treated period: the name and one record per year in
  // every monthly file, only the name in j and x.
  for (const char* letter : {"s", "t", "h", "i"})
    EXPECT_EQ(lines_of(read_file(station_file_name("pnet_", 2, letter))).size(), 1u + kY) << letter;
  EXPECT_EQ(lines_of(read_file("pnet_02i.txt"))[3], "2002   0   0   0   0   0   0   0   0   0   0   0   0");
  EXPECT_EQ(lines_of(read_file("pnet_02j.txt")), std::vector<std::string>{padded("Station 2")});
  EXPECT_EQ(lines_of(read_file("pnet_02x.txt")), std::vector<std::string>{padded("Station 2")});
}

TEST_F(PrecipitationRecords, OneColumnMonthlyFiles) {
  const auto j = lines_of(read_file("pnet_01j.txt"));
  const auto x = lines_of(read_file("pnet_01x.txt"));
  ASSERT_EQ(j.size(), 1u + 24);  // the homogenised years 2001 and 2002
  ASSERT_EQ(x.size(), 1u + 24);
  EXPECT_EQ(x[0], padded("Station 1"));
  EXPECT_EQ(j[3], "2001  3   12.3");
  for (int m = 1; m <= 12; ++m) {
    const std::string key = (m < 10 ? "2001  " : "2001 ") + std::to_string(m);
    EXPECT_EQ(x[m], key + kXCases[m - 1].x) << "t = " << kXCases[m - 1].t;
  }
  EXPECT_EQ(j[13], "2002  1    2.5");
  EXPECT_EQ(x[13], "2002  1    200");
}

TEST_F(PrecipitationRecords, CorrectedDailyFiles) {
  const auto z = lines_of(read_file("pnet_01z.txt"));
  ASSERT_EQ(z.size(), 1u + 12 * kY);  // every year
  EXPECT_EQ(z[0], padded("Station 1"));
  const std::string rest_2000 = [] {
    std::string r;
    for (int d = 9; d <= 31; ++d) r += "    1.0";
    return r;
  }();
  // 2000 has no correction; from 2001 on a factor of 2: only the wet days
  // change (4.0 and 0.04), zero, the small negative values and the missing
  // code stay as read.
  EXPECT_EQ(z[1], "2000  1    0.0   -0.1   -0.1  -99.9    4.0    0.0   -0.2    0.0" + rest_2000);
  EXPECT_EQ(z[13].substr(0, 7 + 9 * 7), "2001  1    0.0   -0.1   -0.1  -99.9    8.0    0.0   -0.2    0.1    2.0");
  EXPECT_EQ(z[2].size(), 7u + 29 * 7);   // February 2000
  EXPECT_EQ(z[14].size(), 7u + 28 * 7);  // February 2001
  const auto k = lines_of(read_file("pnet_01k.txt"));
  ASSERT_EQ(k.size(), 1u + 365 + 365);  // the homogenised years only
  const std::vector<std::string> first_days = {
      "2001  1  1    0.0", "2001  1  2   -0.1",  // -0.05 is not below -0.1
      "2001  1  3   -0.1",                         // nor is -0.1 itself
      "2001  1  4  -99.9", "2001  1  5    8.0", "2001  1  6    0.0",
      "2001  1  7  -99.9",  // -0.2 is
      "2001  1  8    0.1", "2001  1  9    2.0",
  };
  EXPECT_EQ(std::vector<std::string>(k.begin() + 1, k.begin() + 10), first_days);
  EXPECT_EQ(k.back(), "2002 12 31    2.0");
  // Without a treated period: z over every year, k the name only.
  EXPECT_EQ(lines_of(read_file("pnet_02z.txt")).size(), 1u + 12 * kY);
  EXPECT_EQ(lines_of(read_file("pnet_02k.txt")).size(), 1u);
}

TEST(PrecipitationOutput, ChosenFiles) {
  // Each slot opens its own file; without z and one-column files no daily
  // file is read, so a network without daily files completes.
  test::ScratchDir dir;
  PrecState st;
  st.items[kPrecipitationItemDaily] = 0;
  st.items[kItemFilledTreated] = 0;
  st.one_column = 0;
  std::vector<std::string> opened;
  set_open_observer([&](std::string_view name, OpenMode) { opened.emplace_back(name); });
  const int status = st.two_seasons();
  set_open_observer(nullptr);
  ASSERT_EQ(status, -1);
  const std::vector<std::string> expected_first = {"pnet_brk.txt", "pnet_01s.txt", "pnet_01t.txt", "pnet_01i.txt",
                                                   "pnet_02s.txt"};
  ASSERT_GE(opened.size(), expected_first.size());
  EXPECT_EQ(std::vector<std::string>(opened.begin(), opened.begin() + 5), expected_first);
  EXPECT_EQ(opened.size(), 1u + 3 * kS);
  // The k file alone still reads the daily files.
  PrecState k_only;
  k_only.items[kPrecipitationItemDaily] = 0;
  EXPECT_EQ(k_only.two_seasons(), kStatusFailed);
  EXPECT_EQ(read_file("Error message.txt"), "  Unexpected EOF in reading daily data, series:  1\n");
}

// One station's daily file spoilt (station 3 of 4) or one of its result files
// unwritable.
struct FailureCase {
  const char* what;
  std::function<void()> spoil;
  std::string message;  // empty: the run completes without one
};

std::string station_three_daily() { return PrecState::daily_text(3); }

void replace_first(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

const std::string kDaily3 = "pnet_03d.txt";
const std::string kEof = "  Unexpected EOF in reading daily data, series:  3\n";
const std::string kReadError = "  I/O error in reading daily data, series:  3\n";
const std::string kWriteError = "  I/O error in writing the results, series:  3\n";

TEST(PrecipitationOutput, FailuresKeepTheResultsBefore) {
  const std::vector<FailureCase> cases = {
      {"first character of the name",
       [] {
         std::string text = station_three_daily();
         text[0] = 'X';
         test::write_file(kDaily3, text);
       },
       kReadError},
      {"last of the 40 characters of the name",
       [] {
         std::string text = station_three_daily();
         replace_first(text, "Station 3\n", padded("Station 3").substr(0, 39) + "x\n");
         test::write_file(kDaily3, text);
       },
       kReadError},
      {"one record short",
       [] {
         std::string text = station_three_daily();
         text.erase(text.rfind("2002 12"));
         test::write_file(kDaily3, text);
       },
       kEof},
      {"name only", [] { test::write_file(kDaily3, "Station 3\n"); }, kEof},
      {"missing daily file", [] { std::filesystem::remove(kDaily3); }, kEof},
      {"wrong year",
       [] {
         std::string text = station_three_daily();
         replace_first(text, "2001 3 ", "2002 3 ");
         test::write_file(kDaily3, text);
       },
       kReadError},
      {"wrong month",
       [] {
         std::string text = station_three_daily();
         replace_first(text, "2001 3 ", "2001 4 ");
         test::write_file(kDaily3, text);
       },
       kReadError},
      {"unreadable day value",
       [] {
         std::string text = station_three_daily();
         replace_first(text, "2001 3 1.0", "2001 3 1.0x");
         test::write_file(kDaily3, text);
       },
       kReadError},
      {"a directory in place of x", [] { std::filesystem::create_directory("pnet_03x.txt"); }, kWriteError},
      {"a directory in place of z", [] { std::filesystem::create_directory("pnet_03z.txt"); }, kWriteError},
      {"a record after the last month",
       [] { test::write_file(kDaily3, station_three_daily() + "2003 1 1.0 1.0\n"); }, ""},
      {"a name line longer than 40 characters",
       [] {
         std::string text = station_three_daily();
         replace_first(text, "Station 3\n", padded("Station 3") + "beyond\n");
         test::write_file(kDaily3, text);
       },
       ""},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    PrecState::write_daily_files();
    c.spoil();
    PrecState st;
    const int status = st.two_seasons();
    const auto brk = lines_of(read_file("pnet_brk.txt"));
    if (c.message.empty()) {
      EXPECT_EQ(status, -1);
      EXPECT_FALSE(file_exists("Error message.txt"));
      EXPECT_EQ(brk.size(), 12u);
      continue;
    }
    EXPECT_EQ(status, kStatusFailed);
    EXPECT_EQ(read_file("Error message.txt"), c.message);
    // The break list up to and including station 3's block, its monthly
    // files, and nothing of station 4.
    ASSERT_EQ(brk.size(), 9u);
    EXPECT_EQ(brk[6].substr(0, 3), "  3");
    EXPECT_EQ(lines_of(read_file("pnet_03s.txt")).size(), 1u + kY);
    EXPECT_EQ(lines_of(read_file("pnet_03i.txt")).size(), 1u + kY);
    EXPECT_FALSE(file_exists("pnet_04s.txt"));
    if (c.message != kWriteError) {
      // The one-column monthly files are complete; reading created nothing.
      EXPECT_EQ(lines_of(read_file("pnet_03j.txt")).size(), 1u + 12 * kY);
      EXPECT_EQ(lines_of(read_file("pnet_03x.txt")).size(), 1u + 12 * kY);
      EXPECT_EQ(file_exists(kDaily3), c.what != std::string("missing daily file"));
    }
  }
}

TEST(PrecipitationOutput, UnwritableBreakList) {
  test::ScratchDir dir;
  PrecState::write_daily_files();
  std::filesystem::create_directory("pnet_brk.txt");
  PrecState st;
  EXPECT_EQ(st.two_seasons(), kStatusFailed);
  EXPECT_EQ(read_file("Error message.txt"), "  I/O error in writing the results, series:  1\n");
  EXPECT_FALSE(file_exists("pnet_01s.txt"));
}

TEST(PrecipitationOutput, MonthlyProgramWithoutDailyPart) {
  // The same state through dailyprec's output and through monthlyprec's: the
  // break list, s, t, h, i, j and x are byte-identical; monthlyprec reads no
  // daily file, writes no z or k, and takes i from slot 5 alone.
  const std::vector<std::string> shared = {"brk", "01s", "01t", "01h", "01i", "01j", "01x", "02i", "02x", "04x"};
  auto files_of = [&](auto run) {
    test::ScratchDir dir;
    PrecState::write_daily_files();
    std::vector<std::string> opened;
    set_open_observer([&](std::string_view name, OpenMode) { opened.emplace_back(name); });
    const int status = run();
    set_open_observer(nullptr);
    EXPECT_EQ(status, -1);
    std::vector<std::string> texts;
    for (const std::string& f : shared) texts.push_back(read_file("pnet_" + f + ".txt"));
    return std::make_pair(texts, opened);
  };
  for (bool two : {true, false}) {
    SCOPED_TRACE(two ? "two seasons" : "one season");
    PrecState daily, monthly;
    monthly.items[kMonthlyPrecipitationItemIndicators] = 1;  // i
    monthly.items[kPrecipitationItemIndicators] = 0;         // not a slot of monthlyprec
    const auto [daily_files, daily_opened] =
        files_of([&] { return two ? daily.two_seasons() : daily.one_season(); });
    const auto [monthly_files, monthly_opened] =
        files_of([&] { return two ? monthly.monthly_two_seasons() : monthly.monthly_one_season(); });
    for (std::size_t f = 0; f < shared.size(); ++f) EXPECT_EQ(monthly_files[f], daily_files[f]) << shared[f];
    std::vector<std::string> expected = {"pnet_brk.txt"};
    for (int s = 1; s <= kS; ++s)
      for (const char* letter : {"s", "t", "h", "i", "j", "x"})
        expected.push_back(station_file_name("pnet_", s, letter));
    EXPECT_EQ(monthly_opened, expected);
  }
  // Slot 6 does not choose i in monthlyprec.
  test::ScratchDir dir;
  PrecState st;
  st.items[kMonthlyPrecipitationItemIndicators] = 0;
  st.items[kPrecipitationItemIndicators] = 1;
  ASSERT_EQ(st.monthly_two_seasons(), -1);
  EXPECT_FALSE(file_exists("pnet_01i.txt"));
  EXPECT_TRUE(file_exists("pnet_01h.txt"));
}

}  // namespace
}  // namespace homog
