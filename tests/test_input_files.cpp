// "attab.dat" and the temperature station readers: values, flags, periods and
// every fatal message, on small files written into a scratch directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "daily_station_file.h"
#include "dailytemp.h"
#include "run.h"
#include "station_file.h"
#include "support.h"
#include "tables.h"

namespace homog {
namespace {

using test::read_file;
using test::run_until_end;
using test::write_file;

// ------------------------------------------------------------ attab.dat

TEST(SignificanceTable, Reading) {
  // The table is shared by both reads in this test, so the second one also has to overwrite what
  // the first left in it, including the blank third record, which must become 0.
  test::ScratchDir dir;
  RealVector table;

  write_file("attab.dat", test::example_attab());
  // A callable that returns normally gives -1 here, while one that ends in a fatal message gives
  // kStatusFailed; the tests below rely on the same pair of values.
  EXPECT_EQ(run_until_end([&] { read_significance_table(table); }), -1);
  EXPECT_FLOAT_EQ(table(1), 0.079f);
  EXPECT_FLOAT_EQ(table(200), 0.507f);

  // Implied decimals, blanks inside the field, an all-blank field, columns
  // after 7 ignored, CRLF line ends, a 201st record ignored.
  std::string text = " 1960  \r\n 1 . 5  \r\n       \r\n  0.250xx\r\n";
  // Four records are in `text` already, so 5 to 201 adds 197 more and leaves exactly one beyond
  // the 200 that the reader uses.
  for (int i = 5; i <= 201; ++i) text += "  0.500\r\n";
  write_file("attab.dat", text);
  EXPECT_EQ(run_until_end([&] { read_significance_table(table); }), -1);
  // " 1960  " has no decimal point, so its last three digits count as decimals: 1960 / 1000 =
  // 1.960. A point in the field takes precedence, as the next record shows with 1.5.
  EXPECT_FLOAT_EQ(table(1), 1.960f);
  EXPECT_FLOAT_EQ(table(2), 1.5f);
  EXPECT_FLOAT_EQ(table(3), 0.0f);
  EXPECT_FLOAT_EQ(table(4), 0.25f);
  EXPECT_FLOAT_EQ(table(200), 0.5f);
}

TEST(SignificanceTable, Failures) {
  struct Case {
    const char* name;
    bool create;
    std::string text;
    const char* message;
  };
  std::string short_table;
  // One record less than the 200 needed, so the end of the file is met on the very last read and
  // not at the start as in the empty file.
  for (int i = 1; i <= 199; ++i) short_table += "  0.500\n";
  const Case cases[] = {
      {"missing", false, "", "  Unexpected EOF in reading attab.dat\n"},
      {"empty", true, "", "  Unexpected EOF in reading attab.dat\n"},
      {"199 records", true, short_table, "  Unexpected EOF in reading attab.dat\n"},
      {"letters", true, "  0.500\n  abc\n", "  Error when attab.dat is read\n"},
      {"NaN", true, "    NaN\n", "  Error when attab.dat is read\n"},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps the table and "Error message.txt" of the case before
    // from being found by this one.
    test::ScratchDir dir;
    if (c.create) write_file("attab.dat", c.text);
    RealVector table;
    EXPECT_EQ(run_until_end([&] { read_significance_table(table); }), kStatusFailed) << c.name;
    EXPECT_EQ(read_file("Error message.txt"), c.message) << c.name;
    EXPECT_EQ(test::file_exists("attab.dat"), c.create) << c.name;  // a missing file stays missing
  }
}

// --------------------------------------------------------- station files

constexpr int kYears = 12;
// With 12 years the last one is 1961, so a record for 1962 lies just past the end. The leap years
// are index 3, 7 and 11.
constexpr int kOffset = 1949;  // year index 1 is 1950

std::string name_line(int s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Station %d", s);
  return buf;
}

// A monthly file: value = s + month / 100 + year index / 1000, or -999.9
// where `missing(y, m)` says so.
template <class Missing>
std::string monthly_text(int s, Missing missing, int years = kYears) {
  std::string t = name_line(s) + "\n";
  for (int y = 1; y <= years; ++y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", kOffset + y);
    t += buf;
    for (int m = 1; m <= 12; ++m) {
      // Three decimals hold the value exactly as built: station 2, January, year index 1 gives 2 +
      // 0.01 + 0.001 = 2.011. Values are not unique, because January of year index 11 and February
      // of year index 1 both end in .021; tests that edit the text by value depend on the first
      // match being the early one.
      std::snprintf(buf, sizeof buf, " %.3f", missing(y, m) ? -999.9 : s + m / 100.0 + y / 1000.0);
      t += buf;
    }
    t += "\n";
  }
  return t;
}
std::string monthly_text(int s) {
  return monthly_text(s, [](int, int) { return false; });
}

// A daily file: day d of month m is 10 + d / 100, `missing_days(y, m)` days
// of each month set to -99.9.
template <class MissingDays>
std::string daily_text(int, MissingDays missing_days, const std::string& name, int years = kYears) {
  // The day table covers one year more than kYears, so `years` may be at most kYears + 1. The
  // station number is not used: all stations get the same values, and the name line is passed
  // separately so that a file can carry a name that does not belong to its station.
  const IntTable days = make_days_in_month(kOffset, kYears + 1);
  std::string t = name + "\n";
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%d %d", kOffset + y, m);
      t += buf;
      for (int d = 1; d <= days(y, m); ++d) {
        // Missing days come first in the month, so a count of 7 leaves days 8 to the end valid.
        std::snprintf(buf, sizeof buf, " %.2f", d <= missing_days(y, m) ? -99.9 : 10 + d / 100.0);
        t += buf;
      }
      t += "\n";
    }
  return t;
}
std::string daily_text(int s) {
  return daily_text(s, [](int, int) { return 0; }, name_line(s));
}

// Holds the arguments of the three readers for a network of four stations. What one reader stores
// stays here for the next: eloked1_run needs the names and periods that eloke_run has filled in,
// so it has to come second on the same object.
struct Readers {
  int S = 4;
  IntVector quality{dim(4)}, start{dim(4)}, end{dim(4)};
  StationYearTable monthly{dim(4), dim(kYears), dim(14)};
  MonthFlags flags{dim(4), dim(kYears), dim(12)};
  // Kept apart from `flags` so that the result of eloked1 on the daily files does not overwrite
  // the monthly flags set by eloke.
  MonthFlags completeness{dim(4), dim(kYears), dim(12)};
  RealTable means{dim(4), dim(12)};
  StationNames names{dim(4)};
  DailyTable daily{dim(4), dim(kYears), dim(12), dim(31)};
  IntTable days = make_days_in_month(kOffset, kYears);
  Tuning tuning;

  int eloke_run() {
    return run_until_end([&] { eloke(S, kYears, "tnet_", quality, start, end, monthly, flags, means, tuning, names, kOffset); });
  }
  int eloked_run() {
    // Unlike eloke, this reader gets both `monthly` and `daily`: it reads the days and derives the
    // monthly values and flags from them.
    return run_until_end(
        [&] { eloked(S, kYears, "tnet_", quality, start, end, monthly, daily, flags, tuning, names, days, kOffset); });
  }
  int eloked1_run() {
    return run_until_end(
        [&] { eloked1(S, kYears, "tnet_", start, end, daily, completeness, names, days, kOffset); });
  }
};

// Tests call this first and then overwrite or remove single files, so that one station differs
// from an otherwise complete network. Station 2 is "tnet_02.txt" here and "tnet_02d.txt" in the
// daily network.
void write_monthly_network() {
  for (int s = 1; s <= 4; ++s) write_file(station_file_name("tnet_", s, ""), monthly_text(s));
}
void write_daily_network() {
  for (int s = 1; s <= 4; ++s) write_file(station_file_name("tnet_", s, "d"), daily_text(s));
}

TEST(MonthlyReader, ValuesFlagsAndAnomalies) {
  test::ScratchDir dir;
  write_monthly_network();
  // Station 2: the first year holds only 3 valid months and is trimmed off;
  // -100.0 is missing, -99.9 valid.
  write_file("tnet_02.txt", monthly_text(2, [](int y, int m) { return y == 1 && m > 3; }));
  std::string t3 = monthly_text(3);
  // The first match of 3.011 is January 1950 and that of 3.021 is February 1950, which are the two
  // flags of station 3 checked below.
  t3.replace(t3.find("3.011"), 5, "-100.0");
  t3.replace(t3.find("3.021"), 5, "-99.9");
  write_file("tnet_03.txt", t3);
  Readers r;
  ASSERT_EQ(r.eloke_run(), -1);
  // Names are padded with blanks to 40 characters: 9 for "Station 1" and 31 blanks.
  EXPECT_EQ(std::string(name_text(r.names(1))), "Station 1" + std::string(31, ' '));
  EXPECT_EQ(r.quality(1), 2);  // 12 complete years
  EXPECT_EQ(r.start(1), 1);
  EXPECT_EQ(r.end(1), 12);
  EXPECT_EQ(r.start(2), 2);
  EXPECT_EQ(r.flags(2, 1, 1), 10);  // valid outside the period
  // A missing month is 9 whether it lies inside the period or not; only valid months are told
  // apart, as 1 inside and 10 outside.
  EXPECT_EQ(r.flags(2, 1, 4), 9);
  EXPECT_FLOAT_EQ(r.monthly(2, 1, 1), 2.011f);  // as read outside the period
  EXPECT_EQ(r.flags(2, 2, 1), 1);
  EXPECT_EQ(r.flags(3, 1, 1), 9);
  EXPECT_EQ(r.flags(3, 1, 2), 1);
  // The mean of January of station 1 over years 1..12 is 1.01 + 6.5 / 1000.
  float sum = 0.0f;
  for (int y = 1; y <= 12; ++y) sum += static_cast<float>(1 + 0.01 + y / 1000.0);
  EXPECT_FLOAT_EQ(r.means(1, 1), sum / 12.0f);
  // The anomaly is about 1.011 - 1.0165 = -0.0055. It is formed from the stored mean and a value
  // already rounded to float, because the difference of two close numbers keeps rounding errors
  // that are large beside the few units in the last place that EXPECT_FLOAT_EQ allows.
  EXPECT_FLOAT_EQ(r.monthly(1, 1, 1), static_cast<float>(1.011) - r.means(1, 1));
}

TEST(MonthlyReader, NoPeriodForNineYears) {
  test::ScratchDir dir;
  write_monthly_network();
  write_file("tnet_04.txt", monthly_text(4, [](int y, int) { return y > 9; }));
  Readers r;
  ASSERT_EQ(r.eloke_run(), -1);
  EXPECT_EQ(r.quality(4), 0);
  // Nine complete years are too few for a period, and the empty period is stored as start 12 and
  // end 0. A loop from start to end then does nothing, and valid months keep flag 10.
  EXPECT_EQ(r.start(4), kYears);
  EXPECT_EQ(r.end(4), 0);
  EXPECT_EQ(r.flags(4, 1, 1), 10);
}

TEST(MonthlyReader, CrlfMonthlyBesideLfDaily) {
  test::ScratchDir dir;
  for (int s = 1; s <= 4; ++s) {
    std::string t = monthly_text(s);
    std::string crlf;
    for (char c : t) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    write_file(station_file_name("tnet_", s, ""), crlf);
  }
  write_daily_network();
  Readers r;
  ASSERT_EQ(r.eloke_run(), -1);
  // eloked1 compares the name line of each daily file with the name eloke stored. The run succeeds
  // only if the carriage return of the monthly file has not become part of that name.
  ASSERT_EQ(r.eloked1_run(), -1);
  EXPECT_EQ(r.completeness(1, 1, 1), 1);
  EXPECT_FLOAT_EQ(r.daily(1, 2, 2, 28), 10.28f);
}

TEST(DailyReader, CompleteMonthsAndMonthlyValues) {
  test::ScratchDir dir;
  write_daily_network();
  // Station 2: 7 missing days in every January, 8 in February of year index 3.
  write_file("tnet_02d.txt",
             daily_text(2, [](int y, int m) { return m == 1 ? 7 : (m == 2 && y == 3) ? 8 : 0; }, name_line(2)));
  Readers r;
  ASSERT_EQ(r.eloked_run(), -1);
  // Seven missing days still make a usable month, eight do not: February of the same year gets
  // flag 9 and the value -999.9.
  EXPECT_EQ(r.flags(2, 3, 1), 1);
  EXPECT_EQ(r.flags(2, 3, 2), 9);
  EXPECT_FLOAT_EQ(r.monthly(2, 3, 2), -999.9f);
  // January: the mean of days 8..31.
  float sum = 0.0f;
  for (int d = 8; d <= 31; ++d) sum += static_cast<float>(10 + d / 100.0);
  // 31 - 7 = 24 days enter the mean. eloked leaves this plain mean in `monthly`, whereas eloke
  // leaves the difference from the mean of the calendar month.
  EXPECT_FLOAT_EQ(r.monthly(2, 3, 1), sum / 24.0f);
  EXPECT_FLOAT_EQ(r.daily(2, 3, 1, 1), -99.9f);
  // February 1952 (year index 3) has 29 days, 1950 has 28.
  EXPECT_FLOAT_EQ(r.daily(1, 3, 2, 29), 10.29f);
  // The line for February 1950 has only 28 values, so element 29 keeps 0 and not a missing value;
  // loops over days must stop at the length of the month.
  EXPECT_FLOAT_EQ(r.daily(1, 1, 2, 29), 0.0f);
}

TEST(DailyReader, DayOfExactlyMinus99) {
  test::ScratchDir dir;
  write_daily_network();
  std::string t = daily_text(1);
  // January 1950: the first day becomes -99.0, neither missing nor in the mean.
  t.replace(t.find("1950 1 10.01"), 12, "1950 1 -99.0");
  write_file("tnet_01d.txt", t);
  Readers r;
  ASSERT_EQ(r.eloked_run(), -1);
  float sum = 0.0f;
  for (int d = 2; d <= 31; ++d) sum += static_cast<float>(10 + d / 100.0);
  // Both the sum and the divisor leave out the first day. With -99.0 included the result would be
  // 205.95 / 31 = 6.64 instead of 304.95 / 30 = 10.165.
  EXPECT_FLOAT_EQ(r.monthly(1, 1, 1), sum / 30.0f);
  EXPECT_EQ(r.flags(1, 1, 1), 1);
}

// One case per fatal message: the file that breaks it, the reader, the record.
struct FailureCase {
  const char* name;
  char reader;  // 'm' eloke, 'd' eloked, '1' eloked1
  // Runs after both complete networks have been written, so it only has to damage one file.
  std::function<void()> setup;
  // The complete text of "Error message.txt". Where numbers follow the station, they are the year
  // index and, for daily files, the month: "2 4" is station 2 in 1953, since 1953 - 1949 = 4.
  // Zeros mean that the failure came at the name line, and 13 means a record after the last year.
  const char* message;
};

// `from` must occur in `t`, otherwise std::string::replace throws std::out_of_range. Only the
// first match changes, so "10.05" in a daily file is 5 January 1950. The text is taken by value,
// which leaves the caller's copy intact for other cases.
std::string replace_first(std::string t, const std::string& from, const std::string& to) {
  t.replace(t.find(from), from.size(), to);
  return t;
}

TEST(StationReaders, FatalMessages) {
  const std::string daily2 = daily_text(2);
  const FailureCase cases[] = {
      {"monthly file missing", 'm', [] { std::remove("tnet_03.txt"); }, "  Unexpected EOF in series:  3 0\n"},
      {"monthly wrong year", 'm', [] { write_file("tnet_02.txt", replace_first(monthly_text(2), "1953", "1954")); },
       "  Error when the input file is readtnet_02.txt 2 4\n"},
      {"monthly short", 'm', [] { write_file("tnet_02.txt", monthly_text(2, [](int, int) { return false; }, 11)); },
       "  Unexpected EOF in series:  2 12\n"},
      {"monthly longer", 'm', [] { write_file("tnet_04.txt", monthly_text(4, [](int, int) { return false; }, 13)); },
       "  Longer file than expected, series : 4\n"},
      {"monthly unreadable value", 'm',
       [] { write_file("tnet_01.txt", replace_first(monthly_text(1), "1.052", "1.o52")); },
       "  Error when the input file is readtnet_01.txt 1 2\n"},
      {"monthly NaN", 'm', [] { write_file("tnet_01.txt", replace_first(monthly_text(1), "1.052", "NaN")); },
       "  Error when the input file is readtnet_01.txt 1 2\n"},
      {"monthly junk after the end", 'm', [] { write_file("tnet_01.txt", monthly_text(1) + "end\n"); },
       "  Error when the input file is readtnet_01.txt 1 13\n"},
      {"daily missing", 'd', [] { std::remove("tnet_02d.txt"); }, "  Unexpected EOF in series:  2 0 0\n"},
      {"daily wrong month", 'd', [daily2] { write_file("tnet_02d.txt", replace_first(daily2, "1950 3 ", "1950 4 ")); },
       "  Error when the input file is readtnet_02d.txt 2 1 3\n"},
      {"daily wrong year", 'd', [daily2] { write_file("tnet_02d.txt", replace_first(daily2, "1951 1 ", "1952 1 ")); },
       "  Error when the input file is readtnet_02d.txt 2 2 1\n"},
      {"daily short", 'd', [] { write_file("tnet_01d.txt", daily_text(1, [](int, int) { return 0; }, name_line(1), 11)); },
       "  Unexpected EOF in series:  1 12 1\n"},
      {"daily longer", 'd', [] { write_file("tnet_01d.txt", daily_text(1) + "1962 1 5.0\n"); },
       "  Longer file than expected, series : 1\n"},
      {"daily unreadable", 'd', [daily2] { write_file("tnet_02d.txt", replace_first(daily2, "10.05", "10,,5")); },
       "  Error when the input file is readtnet_02d.txt 2 1 1\n"},
      {"beside monthly: other name", '1',
       [] { write_file("tnet_03d.txt", daily_text(3, [](int, int) { return 0; }, "Station 3x")); },
       "  Error when daily data is readtnet_03d.txt 3 0 0\n"},
      {"beside monthly: missing", '1', [] { std::remove("tnet_04d.txt"); },
       "  Unexpected EOF in daily series:  4 0 0\n"},
      {"beside monthly: wrong month", '1',
       [daily2] { write_file("tnet_02d.txt", replace_first(daily2, "1955 7 ", "1955 8 ")); },
       "  Error when daily data is readtnet_02d.txt 2 6 7\n"},
      {"beside monthly: short", '1',
       [] { write_file("tnet_02d.txt", daily_text(2, [](int, int) { return 0; }, name_line(2), 10)); },
       "  Unexpected EOF in daily series:  2 11 1\n"},
      {"beside monthly: longer", '1', [daily2] { write_file("tnet_02d.txt", daily2 + "1962 1 1.0\n"); },
       "  Longer file than expected, series : 2\n"},
      {"beside monthly: junk after the end", '1', [daily2] { write_file("tnet_02d.txt", daily2 + "/\n"); },
       "  Error when daily data is readtnet_02d.txt 2 13 13\n"},
  };
  for (const FailureCase& c : cases) {
    test::ScratchDir dir;
    write_monthly_network();
    write_daily_network();
    c.setup();
    Readers r;
    int status = -1;
    if (c.reader == 'm') status = r.eloke_run();
    if (c.reader == 'd') status = r.eloked_run();
    if (c.reader == '1') {
      // The monthly files are intact in these cases, so eloke has to succeed; the assertion keeps
      // its failure from being taken for the one expected of eloked1.
      ASSERT_EQ(r.eloke_run(), -1) << c.name;
      status = r.eloked1_run();
    }
    EXPECT_EQ(status, kStatusFailed) << c.name;
    EXPECT_EQ(read_file("Error message.txt"), c.message) << c.name;
  }
  // A missing station file is not created by the failed read.
  test::ScratchDir dir;
  write_monthly_network();
  std::remove("tnet_03.txt");
  Readers r;
  EXPECT_EQ(r.eloke_run(), kStatusFailed);
  EXPECT_FALSE(test::file_exists("tnet_03.txt"));
}

// ------------------------------------------- the shared readers' parameters

TEST(StationFileReaders, ValidityRulesAtTheirLimits) {
  const struct {
    const char* name;
    ValidityRule rule;
    float value;
    // The limit itself can fall on either side: -99.0 is valid as a daily temperature but not as
    // monthly precipitation.
    bool valid;
  } cases[] = {
      {"monthly temperature", kMonthlyTemperatureRule, -100.0f, false},
      {"monthly temperature", kMonthlyTemperatureRule, -99.9f, true},
      {"daily temperature", kDailyTemperatureRule, -99.0f, true},  // neither missing nor in a mean
      {"daily temperature", kDailyTemperatureRule, -99.01f, false},
      {"monthly precipitation", kMonthlyPrecipitationRule, -99.0f, false},
      {"monthly precipitation", kMonthlyPrecipitationRule, -98.9f, true},
      {"daily precipitation", kDailyPrecipitationRule, -0.1f, false},
      {"daily precipitation", kDailyPrecipitationRule, -0.09f, true},
      {"screened precipitation", kScreenedPrecipitationRule, -0.1f, false},
      {"screened precipitation", kScreenedPrecipitationRule, 0.0f, true},
      {"screened precipitation", kScreenedPrecipitationRule, 0.05f, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule.valid(c.value), c.valid) << c.name << " " << c.value;
}

TEST(StationFileReaders, MonthlyLoopTakesNameTextAndRule) {
  // Station 7 of a 13-element table, read from a file of any name with the
  // precipitation-screening rule (valid above -0.1) and its own error text.
  test::ScratchDir dir;
  std::string text = monthly_text(7);
  // January 1950 becomes the highest value that the rule still rejects and February 1950 a dry
  // month, which has to count as valid.
  text = replace_first(text, "7.011", "-0.1");
  text = replace_first(text, "7.021", "0.0");
  write_file("scr7.txt", text);
  const MonthlyFileReading file{"scr7.txt", " Error when the input file is read ", kScreenedPrecipitationRule};
  // The tables are larger than the data, with room for station 7 and for an element 13 that shows
  // whether the loop writes beyond December.
  StationYearTable values(dim(8), dim(kYears), dim(13));
  MonthFlags flags(dim(8), dim(kYears), dim(12));
  StationName name;
  ASSERT_EQ(run_until_end([&] { read_monthly_station_file(file, 7, kYears, kOffset, name, values, flags); }), -1);
  EXPECT_EQ(std::string(name_text(name)), "Station 7" + std::string(31, ' '));
  EXPECT_EQ(flags(7, 1, 1), 9);
  // A rejected value stays in the table as read; only the flag tells that it is missing.
  EXPECT_FLOAT_EQ(values(7, 1, 1), -0.1f);
  // This loop gives every valid month checked here the flag 10, as no period has been determined
  // yet. After eloke the months inside the period have 1.
  EXPECT_EQ(flags(7, 1, 2), 10);
  EXPECT_FLOAT_EQ(values(7, 1, 2), 0.0f);
  EXPECT_FLOAT_EQ(values(7, 12, 12), 7.132f);
  EXPECT_EQ(values(7, 12, 13), 0.0f);  // element 13 is not written

  write_file("scr7.txt", replace_first(text, "1953", "1954"));
  EXPECT_EQ(run_until_end([&] { read_monthly_station_file(file, 7, kYears, kOffset, name, values, flags); }),
            kStatusFailed);
  // The file name follows the error text directly, so the blank between them comes from the end of
  // the text given above. The temperature reader's text has none, hence "readtnet_02.txt" in its
  // messages.
  EXPECT_EQ(read_file("Error message.txt"), "  Error when the input file is read scr7.txt 7 4\n");
}

TEST(StationFileReaders, DailyReaderWithAnotherRuleAndStationOnlyMessages) {
  // The form of a later re-read of the daily files: its two messages carry the
  // station alone, and the precipitation rule counts the days at or below -0.1.
  const DailyFileMessages messages{" Unexpected EOF in reading daily data, series: ",
                                   " I/O error in reading daily data, series: ", false};
  test::ScratchDir dir;
  std::string text = daily_text(3);
  text = replace_first(text, "1950 1 10.01 10.02 10.03", "1950 1 -0.1 -0.09 -5");
  write_file("tnet_03d.txt", text);
  const IntTable days = make_days_in_month(kOffset, kYears);
  // A plain array counted from 0, unlike the tables: day d is buffer[d - 1], so buffer[1] below is
  // 2 January.
  float buffer[31];
  // Starts at a value that no count can have, so a read that never happened cannot pass for a
  // result.
  int missing = -1;
  StationName name;
  ASSERT_EQ(run_until_end([&] {
              DailyStationFile file("tnet_", 3, kOffset, messages, kDailyPrecipitationRule);
              // The file is read in sequence, so the name line has to be taken before the first
              // month, and the months in calendar order.
              file.read_name(name);
              missing = file.read_month(1, 1, buffer, days(1, 1));
            }),
            -1);
  // -0.1 and -5 are counted as missing, while -0.09 lies just above the limit and is not.
  EXPECT_EQ(missing, 2);
  EXPECT_FLOAT_EQ(buffer[1], -0.09f);

  const struct {
    const char* name;
    std::string text;
    // Here the test itself reports the error after reading the name, in the way a caller that
    // finds a wrong name would.
    bool other_name;
    const char* message;
  } cases[] = {
      {"missing file", "", false, "  Unexpected EOF in reading daily data, series:  3\n"},
      {"short", daily_text(3, [](int, int) { return 0; }, name_line(3), 1), false,
       "  Unexpected EOF in reading daily data, series:  3\n"},
      {"wrong month", replace_first(daily_text(3), "1950 2 ", "1950 3 "), false,
       "  I/O error in reading daily data, series:  3\n"},
      {"other name", daily_text(3), true, "  I/O error in reading daily data, series:  3\n"},
  };
  for (const auto& c : cases) {
    // The tnet_03d.txt written in the first part is still in `dir`; without a directory of its own
    // the missing file case would find it.
    test::ScratchDir case_dir;
    if (!c.text.empty()) write_file("tnet_03d.txt", c.text);
    const int status = run_until_end([&] {
      DailyStationFile file("tnet_", 3, kOffset, messages, kDailyPrecipitationRule);
      file.read_name(name);
      // The call ends the run, so the months of this intact file are not read. The zeros for year
      // and month do not show up, because these messages carry the station alone.
      if (c.other_name) file.error(0, 0);
      // Two years are enough for every case: the short file ends after 1950 and fails at January
      // 1951, and the wrong month is already the second record.
      for (int y = 1; y <= 2; ++y)
        for (int m = 1; m <= 12; ++m) file.read_month(y, m, buffer, days(y, m));
    });
    EXPECT_EQ(status, kStatusFailed) << c.name;
    EXPECT_EQ(read_file("Error message.txt"), c.message) << c.name;
  }
}

}  // namespace
}  // namespace homog
