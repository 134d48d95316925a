// The screening of a precipitation network, in-process: the listing record by
// record, the reading of "names.dat" and the station files with their
// validity rule and messages, the names that are refused, the stages that do
// not reach the listing, the write errors, and the screening correlation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core.h"
#include "precipitation.h"
#include "precscreen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using test::read_file;
using test::run_until_end;
using test::write_file;

constexpr int kOffset = 1950;  // year index 1 is 1951
constexpr float kGap = -99.9f;

// A station file: the name record, then year index 1..years with the values
// of value(y, m), written with two decimals.
std::string station_text(const std::string& name, int years, const std::function<float(int y, int m)>& value) {
  std::string t = name + "\n";
  for (int y = 1; y <= years; ++y) {
    t += std::to_string(kOffset + y);
    for (int m = 1; m <= 12; ++m) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %.2f", value(y, m));
      t += buf;
    }
    t += "\n";
  }
  return t;
}

void write_names(std::initializer_list<std::string> names) {
  std::string t;
  for (const std::string& n : names) t += n + "\n";
  write_file("names.dat", t);
}

std::string padded(const std::string& text, std::size_t width = 40) {
  return text + std::string(width - text.size(), ' ');
}

// prefix, the number, suffix.
std::string numbered(const char* prefix, int i, const char* suffix = "") {
  return std::string(prefix).append(std::to_string(i)).append(suffix);
}

// A varied wet series (37 to 93) and two that follow it: twice its amounts
// (the same changes of the transformed values) and 10000 over them (the
// opposite changes).
float wet(int y, int m) { return 65.0f + 20.0f * std::sin(0.7f * y + 1.3f * m) + 8.0f * std::cos(2.1f * m * y); }
float twice_wet(int y, int m) { return 2.0f * wet(y, m); }
float against_wet(int y, int m) { return 10000.0f / wet(y, m); }

int screen(int station_count, int years) {
  return run_until_end([&] { rrcalc(station_count, years, kScreeningTuning, kOffset); });
}

// ------------------------------------------------------------ the listing

std::string header_record(int i, int first, int last, const std::string& name) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%3d%5d-%4d  ", i, first, last);
  return std::string(buf).append(padded(name));
}
std::string correlation_record(int j, const char* r, const std::string& name) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%3d%7s  ", j, r);
  return std::string(buf).append(padded(name));
}
// The listing of the given headers and correlations (row by row).
std::string listing(const std::vector<std::pair<int, int>>& years, const std::vector<std::string>& names,
                    const std::vector<std::vector<const char*>>& r) {
  std::string t;
  for (std::size_t i = 0; i < names.size(); ++i) {
    t += '\n';
    t += header_record(static_cast<int>(i + 1), years[i].first, years[i].second, names[i]);
    t += '\n';
    for (std::size_t j = 0; j < names.size(); ++j) {
      t += correlation_record(static_cast<int>(j + 1), r[i][j], names[j]);
      t += '\n';
    }
  }
  return t;
}

// Four stations over 20 years: one, twice it, its opposite, and one without a
// treatable period, whose header shows the last year and the year before the
// first.
TEST(ScreeningListing, RecordsOfAFourStationNetwork) {
  test::ScratchDir dir;
  write_names({"one.txt", "twice.txt", "against.txt", "empty.txt"});
  write_file("one.txt", station_text("One", 20, wet));
  write_file("twice.txt", station_text("Twice", 20, twice_wet));
  write_file("against.txt", station_text("Against", 20, against_wet));
  write_file("empty.txt", station_text("Empty", 20, [](int, int) { return kGap; }));
  ASSERT_EQ(screen(4, 20), -1) << read_file("Error message.txt");
  const std::string text = read_file("r1precip.dat");
  EXPECT_EQ(text, listing({{1951, 1970}, {1951, 1970}, {1951, 1970}, {1970, 1950}},
                          {"One", "Twice", "Against", "Empty"},
                          {{"9.999", "1.000", "0.000", "9.999"},
                           {"1.000", "9.999", "0.000", "9.999"},
                           {"0.000", "0.000", "9.999", "9.999"},
                           {"9.999", "9.999", "9.999", "9.999"}}));
  // 4 blocks of 6 records; correlation records of 52 characters.
  std::istringstream in(text);
  int records = 0;
  for (std::string line; std::getline(in, line); ++records) {
    if (records % 6 >= 2) {
      EXPECT_EQ(line.size(), 52u) << line;
    }
  }
  EXPECT_EQ(records, 24);
  EXPECT_FALSE(test::file_exists("Error message.txt"));
  EXPECT_FALSE(test::file_exists("Control message.txt"));
}

// The counts of differences: "one" is complete in years 1..10 and holds only
// January to June from year 11 on, so with a station of years 11..20 it has
// five differences a year: 50. "short" lacks June of year 20: 49, too few. A
// station whose values never change correlates with 0, not 9.999.
TEST(ScreeningListing, FiftyDifferencesCorrelateFortyNineDoNot) {
  test::ScratchDir dir;
  write_names({"one.txt", "late.txt", "short.txt", "flat.txt"});
  write_file("one.txt", station_text("One", 20, [](int y, int m) { return y <= 10 || m <= 6 ? wet(y, m) : kGap; }));
  auto late = [](int y, int m) { return y <= 10 ? kGap : twice_wet(y, m); };
  write_file("late.txt", station_text("Late", 20, late));
  write_file("short.txt", station_text("Short", 20, [&](int y, int m) { return y == 20 && m == 6 ? kGap : late(y, m); }));
  write_file("flat.txt", station_text("Flat", 20, [](int, int) { return 50.0f; }));
  ASSERT_EQ(screen(4, 20), -1) << read_file("Error message.txt");
  EXPECT_EQ(read_file("r1precip.dat"), listing({{1951, 1970}, {1961, 1970}, {1961, 1970}, {1951, 1970}},
                                               {"One", "Late", "Short", "Flat"},
                                               {{"9.999", "1.000", "9.999", "0.000"},
                                                {"1.000", "9.999", "1.000", "0.000"},
                                                {"9.999", "1.000", "9.999", "0.000"},
                                                {"0.000", "0.000", "0.000", "9.999"}}));
}

// Each block: the empty record (1), the header (55 + 1), four correlation
// records (52 + 1): 269 characters.
TEST(ScreeningListing, WriteErrorNamesTheBlockAndKeepsTheEarlierOnes) {
  IntVector start(dim(4)), end(dim(4));
  RealTable r(dim(4), dim(4));
  StationNames names(dim(4));
  for (int i = 1; i <= 4; ++i) {
    start(i) = 1;
    end(i) = 20;
    names(i) = make_station_name(numbered("S", i));
    for (int j = 1; j <= 4; ++j) r(i, j) = 9.999f;
  }
  const struct {
    std::size_t limit;
    int station;
  } cases[] = {{0, 1}, {269 + 100, 2}, {269 * 3, 4}, {269 * 4 - 1, 4}};
  for (const auto& c : cases) {
    test::ScratchDir dir;
    test::FailingBuffer buffer(c.limit);
    std::ostream out(&buffer);
    EXPECT_EQ(run_until_end([&] { correlation_listing(out, 4, start, end, r, names, kOffset, kScreeningListing); }),
              kStatusFailed)
        << c.limit;
    EXPECT_EQ(read_file("Error message.txt"),
              "  I/O error in writing the correlations, series:  " + std::to_string(c.station) + "\n")
        << c.limit;
    // Every block before the failing one was handed to the device whole.
    EXPECT_GE(buffer.text().size(), static_cast<std::size_t>(269 * (c.station - 1))) << c.limit;
  }
}

// A listing that cannot be opened fails in block 1; a run that stops on its
// input leaves an earlier listing as it was.
TEST(ScreeningListing, FailedOpenAndInputStop) {
  auto network = [] {
    write_names({"a.txt", "b.txt", "c.txt", "d.txt"});
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt"}) write_file(f, station_text(f, 12, wet));
  };
  {
    test::ScratchDir dir;
    network();
    std::filesystem::create_directory("r1precip.dat");
    EXPECT_EQ(screen(4, 12), kStatusFailed);
    EXPECT_EQ(read_file("Error message.txt"), "  I/O error in writing the correlations, series:  1\n");
  }
  {
    test::ScratchDir dir;
    network();
    write_file("r1precip.dat", "an earlier listing\n");
    std::remove("c.txt");
    EXPECT_EQ(screen(4, 12), kStatusFailed);
    EXPECT_EQ(read_file("r1precip.dat"), "an earlier listing\n");
  }
}

// The months that intpt1pa fills keep flag 9: the listing is that of the
// difference correlations on the transformed values as read.
TEST(ScreeningListing, FilledMonthsDoNotReachTheListing) {
  test::ScratchDir dir;
  constexpr int S = 5, Y = 30;
  std::vector<std::string> files;
  for (int s = 1; s <= S; ++s) {
    const std::string f = numbered("s", s, ".txt");
    files.push_back(f);
    write_file(f, station_text(numbered("Station ", s), Y, [s](int y, int m) {
                 if ((y * 7 + m * 3 + s * 5) % 23 == 0) return kGap;  // scattered gaps
                 return wet(y + s, m) + 5.0f * s + 3.0f * std::sin(0.9f * y * m + s);
               }));
  }
  write_file("names.dat", files[0] + "\n" + files[1] + "\n" + files[2] + "\n" + files[3] + "\n" + files[4] + "\n");
  ASSERT_EQ(screen(S, Y), -1) << read_file("Error message.txt");
  const std::string screened = read_file("r1precip.dat");

  IntVector start(dim(S)), end(dim(S));
  StationYearTable raw(dim(S), dim(Y), dim(12)), transformed_raw(dim(S), dim(Y), dim(12));
  MonthFlags flags(dim(S), dim(Y), dim(12));
  StationNames names(dim(S));
  ASSERT_EQ(run_until_end([&] {
              elokep1(S, Y, start, end, raw, transformed_raw, flags, kScreeningTuning, names, kOffset);
            }),
            -1);
  // The gaps are filled, and then differ from what the plain table holds.
  IntTable index(dim(S), dim(S));
  RealTable corr(dim(S), dim(S));
  spatra(S, start, end, transformed_raw, flags, index, corr);
  StationYearTable filled(dim(S), dim(Y), dim(12));
  intpt1pa(S, Y, start, end, index, corr, raw, filled, flags);
  int gaps = 0;
  for (int s = 1; s <= S; ++s)
    for (int y = start(s); y <= end(s); ++y)
      for (int m = 1; m <= 12; ++m)
        if (flags(s, y, m) == 9) {
          ++gaps;
          EXPECT_GT(filled(s, y, m), 30.0f) << s << " " << y << " " << m;
          EXPECT_EQ(flags(s, y, m), 9);
        }
  EXPECT_GT(gaps, 20);

  RealTable weights(dim(S), dim(S)), difference_corr(dim(S), dim(S));
  tkulba(S, flags, start, end, transformed_raw, weights, difference_corr);
  std::ostringstream plain;
  correlation_listing(plain, S, start, end, difference_corr, names, kOffset, kScreeningListing);
  EXPECT_EQ(screened, plain.str());
}

// ------------------------------------------------------------- the input

struct Screened {
  static constexpr int S = 4;
  explicit Screened(int years) : Y(years) { transformed.fill(777.0f); }
  int Y;
  IntVector start{dim(S)}, end{dim(S)};
  StationYearTable raw{dim(S), dim(Y), dim(12)}, transformed{dim(S), dim(Y), dim(12)};
  MonthFlags flags{dim(S), dim(Y), dim(12)};
  StationNames names{dim(S)};
  int read() {
    return run_until_end(
        [&] { elokep1(S, Y, start, end, raw, transformed, flags, kScreeningTuning, names, kOffset); });
  }
};

void write_plain_network(int years) {
  write_names({"st1.txt", "st2.txt", "st3.txt", "st4.txt"});
  for (int s = 1; s <= 4; ++s)
    write_file(numbered("st", s, ".txt"), station_text(numbered("Station ", s), years, wet));
}

TEST(ScreeningInput, ValidityRule) {
  test::ScratchDir dir;
  write_plain_network(12);
  const struct {
    const char* text;
    float raw;
    int flag;  // 1 valid (inside the period), 9 missing
  } months[] = {{"0.0", 0.0f, 1}, {"0.05", 0.05f, 1}, {"-0.09", -0.09f, 1}, {"-0.1", -0.1f, 9},
                {"-99.9", -99.9f, 9}, {"-999.9", -999.9f, 9}};
  std::string t = "Station 2\n";
  for (int y = 1; y <= 12; ++y) {
    t += std::to_string(kOffset + y);
    for (int m = 1; m <= 12; ++m) {
      t += ' ';
      t += y == 6 && m <= 6 ? months[m - 1].text : "45.5";
    }
    t += "\n";
  }
  write_file("st2.txt", t);
  Screened r(12);
  ASSERT_EQ(r.read(), -1) << read_file("Error message.txt");
  EXPECT_EQ(r.start(2), 1);
  EXPECT_EQ(r.end(2), 12);
  for (int m = 1; m <= 6; ++m) {
    const auto& c = months[m - 1];
    EXPECT_EQ(r.raw(2, 6, m), c.raw) << c.text;
    EXPECT_EQ(r.flags(2, 6, m), c.flag) << c.text;
    // A missing month keeps its raw value in the transformed table.
    const float expected = c.flag == 1 ? precipitation_transform(c.raw, TransformOrder::nine_first) : c.raw;
    EXPECT_EQ(r.transformed(2, 6, m), expected) << c.text;
  }
  EXPECT_EQ(r.transformed(2, 6, 1), std::log(9.0f));
  EXPECT_EQ(std::string(name_text(r.names(2))), padded("Station 2"));
}

TEST(ScreeningInput, TwoCandidatePeriodsKeepTheLaterWithOneWarning) {
  test::ScratchDir dir;
  constexpr int Y = 120;
  write_plain_network(Y);
  write_file("st3.txt", station_text("Station 3", Y, [](int y, int m) { return y > 40 && y < 71 ? kGap : wet(y, m); }));
  Screened r(Y);
  ASSERT_EQ(r.read(), -1) << read_file("Error message.txt");
  EXPECT_EQ(r.start(3), 71);
  EXPECT_EQ(r.end(3), 120);
  EXPECT_EQ(r.flags(3, 20, 5), 10);  // the earlier candidate is not marked
  EXPECT_EQ(r.transformed(3, 20, 5), 777.0f);
  EXPECT_EQ(r.flags(3, 80, 5), 1);
  EXPECT_EQ(read_file("Control message.txt"),
            "\n  More than one treatable periods could be constructed with long data gap between them, for "
            "series:  3\n" +
                padded("Station 3") + "\n");
}

std::string replace_first(std::string t, const std::string& from, const std::string& to) {
  t.replace(t.find(from), from.size(), to);
  return t;
}

TEST(ScreeningInput, EachFatalMessageWithItsItems) {
  const std::string st3 = station_text("Station 3", 12, wet);
  const std::string nul_name = std::string("a\0b.txt", 7);
  const struct {
    const char* name;
    std::function<void()> spoil;
    std::string message;
  } cases[] = {
      {"no names.dat", [] { std::remove("names.dat"); }, "  Unexpected EOF in reading names  1\n"},
      {"names.dat one record short", [] { write_names({"st1.txt", "st2.txt", "st3.txt"}); },
       "  Unexpected EOF in reading names  4\n"},
      {"names.dat unreadable",
       [] {
         std::remove("names.dat");
         std::filesystem::create_directory("names.dat");
       },
       "  Error when the names are read 1\n"},
      {"station file missing", [] { std::remove("st3.txt"); }, "  Unexpected EOF in series:  3 0\n"},
      {"a year other than expected", [&] { write_file("st3.txt", replace_first(st3, "1954 ", "1955 ")); },
       "  Error when the input file is read st3.txt     3 4\n"},
      {"an unreadable value", [&] { write_file("st3.txt", replace_first(st3, "1952 ", "1952 x")); },
       "  Error when the input file is read st3.txt     3 2\n"},
      {"the file ends early", [] { write_file("st3.txt", station_text("Station 3", 11, wet)); },
       "  Unexpected EOF in series:  3 12\n"},
      {"a year too many", [] { write_file("st3.txt", station_text("Station 3", 13, wet)); },
       "  Longer file than expected, series : 3\n"},
      {"text after the last year", [&] { write_file("st3.txt", st3 + "end\n"); },
       "  Error when the input file is read st3.txt     3 13\n"},
      // Names that would open a file elsewhere, or none: refused before any
      // open, with the name as read and year index 0.
      {"a name with a slash", [] { write_names({"st1.txt", "st2.txt", "/x", "st4.txt"}); },
       "  Error when the input file is read /x          3 0\n"},
      {"a name with a backslash", [] { write_names({"st1.txt", "st2.txt", "a\\b", "st4.txt"}); },
       "  Error when the input file is read a\\b         3 0\n"},
      {"the name .", [] { write_names({"st1.txt", "st2.txt", ".", "st4.txt"}); },
       "  Error when the input file is read .           3 0\n"},
      {"the name ..", [] { write_names({"st1.txt", "st2.txt", "..", "st4.txt"}); },
       "  Error when the input file is read ..          3 0\n"},
      {"a blank name", [] { write_names({"st1.txt", "st2.txt", "   ", "st4.txt"}); },
       "  Error when the input file is read             3 0\n"},
      {"a name with NUL", [&] { write_names({"st1.txt", "st2.txt", nul_name, "st4.txt"}); },
       "  Error when the input file is read " + nul_name + "     3 0\n"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    write_plain_network(12);
    c.spoil();
    const std::set<std::string> before = test::files_here();
    std::vector<std::string> opened;
    set_open_observer([&](std::string_view name, OpenMode mode) {
      opened.push_back(std::string(name) + (mode == OpenMode::read ? " read" : " written"));
    });
    Screened r(12);
    const int status = r.read();
    set_open_observer(nullptr);
    EXPECT_EQ(status, kStatusFailed) << c.name;
    EXPECT_EQ(read_file("Error message.txt"), c.message) << c.name;
    // Reading creates no file: only the message is new.
    std::set<std::string> after = test::files_here();
    after.erase("Error message.txt");
    EXPECT_EQ(after, before) << c.name;
    for (const std::string& o : opened)
      EXPECT_TRUE(o == "names.dat read" || o == "Error message.txt written" || o.rfind("st", 0) == 0)
          << c.name << ": " << o;
  }
}

// Plain names of any length up to 11 characters, dots inside a name, and one
// file listed twice, which is read twice; a longer name is cut to its first
// 11 characters.
TEST(ScreeningInput, AcceptedNamesAndTheFilesOpened) {
  test::ScratchDir dir;
  write_names({"a..b.txt", "seven.t", "eleven_char.txt", "a..b.txt   "});
  write_file("a..b.txt", station_text("Twice read", 12, wet));
  write_file("seven.t", station_text("Seven", 12, twice_wet));
  write_file("eleven_char", station_text("Eleven", 12, against_wet));
  std::vector<std::string> opened;
  set_open_observer([&](std::string_view name, OpenMode) { opened.emplace_back(name); });
  Screened r(12);
  const int status = r.read();
  set_open_observer(nullptr);
  ASSERT_EQ(status, -1) << read_file("Error message.txt");
  EXPECT_EQ(opened, (std::vector<std::string>{"names.dat", "a..b.txt", "seven.t", "eleven_char", "a..b.txt"}));
  EXPECT_EQ(std::string(name_text(r.names(3))), padded("Eleven"));
  for (int y = 1; y <= 12; ++y)
    for (int m = 1; m <= 12; ++m) {
      ASSERT_EQ(r.raw(4, y, m), r.raw(1, y, m));
      ASSERT_EQ(r.transformed(4, y, m), r.transformed(1, y, m));
    }
  EXPECT_EQ(std::string(name_text(r.names(4))), padded("Twice read"));
}

// --------------------------------------------------- screening correlation

TEST(ScreeningCorrelation, DeviationWithoutFloor) {
  const struct {
    const char* what;
    std::vector<float> values;
    float sd;          // the screening deviation
    float floored_sd;  // that of the homogenisation programs
  } cases[] = {
      {"one value", {2.5f}, 0.0f, 0.001f},
      {"constant", std::vector<float>(20, 7.25f), 0.0f, 0.001f},
      // s2 / n - mean^2 comes out below 0: no square root without a value.
      {"variance below 0 by rounding", std::vector<float>(10, 1.1f), 0.0f, 0.001f},
      {"small spread", {0.0f, 0.0002f}, 0.0001f, 0.001f},
      {"1 2 3 4", {1, 2, 3, 4}, 1.1180340f, 1.1180340f},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.values.size());
    float mean = 0.0f, sd = -1.0f, floored = -1.0f;
    screening::atlszor1(c.values.data(), n, mean, sd);
    EXPECT_NEAR(sd, c.sd, 2e-6f) << c.what;
    EXPECT_FALSE(std::isnan(sd)) << c.what;
    atlszor1(c.values.data(), n, mean, floored);
    EXPECT_FLOAT_EQ(floored, c.floored_sd) << c.what;
  }
}

TEST(ScreeningCorrelation, ConstantAndNearlyConstantSeries) {
  const int n = 120;
  std::vector<float> varying(n), same(n), constant(n, 3.7f), tiny(n), below(n), products(n);
  for (int i = 0; i < n; ++i) {
    varying[i] = std::sin(0.37f * i) * 2.0f;
    same[i] = varying[i] + 10.0f;
    tiny[i] = 2e-4f * std::sin(0.37f * i);  // deviation about 1.4e-4
    below[i] = i % 2 ? 4e-6f : -4e-6f;       // deviation 4e-6
  }
  const struct {
    const char* what;
    const std::vector<float>& x;
    const std::vector<float>& y;
    float r;  // the screening r
    float base_r;
  } cases[] = {
      {"the same changes", varying, same, 1.0f, 1.0f},
      {"a constant series", constant, varying, 0.0f, 0.0f},
      {"the constant on the other side", varying, constant, 0.0f, 0.0f},
      // Variance 2e-8: below the floor of the homogenisation programs, which
      // gives 0, but a deviation above 0.00001 for the screening.
      {"a nearly constant series", tiny, varying, 1.0f, 0.0f},
      {"a deviation below 0.00001", below, varying, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    float r = -5.0f, base_r = -5.0f;
    screening::korrel(c.x.data(), c.y.data(), products.data(), n, r);
    EXPECT_NEAR(r, c.r, 2e-3f) << c.what;
    EXPECT_EQ(products[7], c.x[7] * c.y[7]) << c.what;
    korrel(c.x.data(), c.y.data(), products.data(), n, base_r);
    EXPECT_NEAR(base_r, c.base_r, 2e-3f) << c.what;
    // The form on the moments gives the same value.
    float moments_r = screening::korrel_moments(pair_moments(c.x.data(), c.y.data(), products.data(), n));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(moments_r), std::bit_cast<std::uint32_t>(r)) << c.what;
  }
}

}  // namespace
}  // namespace homog
