// The benchmark verification routines, run on generated test-file pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "network.h"
#include "run.h"
#include "support.h"
#include "verification.h"

namespace homog {
namespace {

using test::run_until_end;
using test::ScratchDir;
using test::write_file;

constexpr float kGap = -999.9f;

// The value of a test file in year y (1-based) and month m (1..12).
using Series = std::function<float(int y, int m)>;

std::string series_text(int years, const Series& value) {
  std::string text;
  char buf[32];
  for (int y = 1; y <= years; ++y) {
    text += std::to_string(1900 + y);
    for (int m = 1; m <= 12; ++m) {
      std::snprintf(buf, sizeof buf, " %.9g", value(y, m));
      text += buf;
    }
    text += '\n';
  }
  return text;
}

void write_pair(int network, int station, int years, const Series& first, const Series& second) {
  write_file(test_file_name("er", network, station), series_text(years, first));
  write_file(test_file_name("fr", network, station), series_text(years, second));
}

Series constant(float v) {
  return [v](int, int) { return v; };
}

// Least-squares slope against 1..n, in double: the oracle for the trends.
double slope_of(const std::vector<double>& x) {
  const double n = static_cast<double>(x.size());
  const double c = (n + 1) / 2;
  double mean = 0;
  for (double v : x) mean += v / n;
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (static_cast<double>(i + 1) - c) * (x[i] - mean);
    sxx += (static_cast<double>(i + 1) - c) * (static_cast<double>(i + 1) - c);
  }
  return sxy / sxx;
}

// The last `years` values of f(1..n).
std::vector<double> tail(int n, int years, const std::function<double(int)>& f) {
  std::vector<double> x;
  for (int y = n - years + 1; y <= n; ++y) x.push_back(f(y));
  return x;
}

struct Versur {
  float mean_errors[3] = {};
  float improvement[3] = {};
  Versur(int networks, int stations, int years, std::initializer_list<float> refs = {1.0f, 1.0f, 1.0f}) {
    float r[3];
    std::copy(refs.begin(), refs.end(), r);
    versur(networks, stations, years, r, mean_errors, improvement);
  }
};

struct Versut {
  float trend_errors[6] = {};
  float improvement[6] = {};
  Versut(int networks, int stations, int years,
         std::initializer_list<float> refs = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}) {
    float r[6];
    std::copy(refs.begin(), refs.end(), r);
    versut(networks, stations, years, r, trend_errors, improvement);
  }
};

// ------------------------------------------------------------------- trends

struct TrendCase {
  const char* what;
  std::vector<float> values;
  float slope;
  int sign;
};

template <std::size_t N>
void check_trends(void (*routine)(const float*, int, float&, int&), const TrendCase (&cases)[N]) {
  for (const TrendCase& c : cases) {
    float slope = 99.0f;
    int sign = 99;
    routine(c.values.data(), static_cast<int>(c.values.size()), slope, sign);
    EXPECT_NEAR(slope, c.slope, 1e-5f) << c.what;
    EXPECT_EQ(sign, c.sign) << c.what;
  }
}

TEST(Lintre, Cases) {
  const TrendCase cases[] = {
      {"1..10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1.0f, 1},
      {"10..1", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, -1.0f, -1},
      {"constant", std::vector<float>(10, 3.7f), 0.0f, 0},
      // mean 2, Sxx 2, Sxy 1; limit sqrt(1.5 / 2 / 1) x 1.99 exceeds the slope
      {"within its error", {1, 3, 2}, 0.5f, 0},
      {"two values: no sign", {1, 2}, 1.0f, 0},
      {"one value", {5}, 0.0f, 0},
      {"none", {}, 0.0f, 0},
  };
  check_trends(lintre, cases);
}

TEST(Lintrf, SkipsMissingValues) {
  std::vector<float> ramp_with_gaps = {1, 2, kGap, 4, 5, 6, kGap, 8, 9, 10};
  std::vector<float> late_ramp = {kGap, kGap, kGap, kGap, kGap, 6, 7, 8, 9, 10};
  const TrendCase cases[] = {
      {"1..10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1.0f, 1},
      {"gaps inside", ramp_with_gaps, 1.0f, 1},
      {"-100.0 is valid", {-100.0f, -99.0f, -98.0f}, 1.0f, 1},
      {"-100.1 is missing: two values, no sign", {-100.1f, -99.0f, -98.0f}, 1.0f, 0},
      // The residuals are taken about the centre of all ten indices, not of
      // the valid ones, so an exact line after a long gap is not significant.
      {"leading gap", late_ramp, 1.0f, 0},
      {"one valid value", {kGap, 5, kGap}, 0.0f, 0},
      {"all missing", {kGap, kGap, kGap}, 0.0f, 0},
  };
  check_trends(lintrf, cases);
}

// ------------------------------------------------------------------ verif1a

TEST(Verif1a, StatisticsOfOneStation) {
  // Month pairs: d = 1, 0, (skipped: first missing), -104 (-100.0 is valid).
  const float first_monthly[] = {1, 2, kGap, 4};
  const float second_monthly[] = {2, 2, 5, -100.0f};
  const float first_annual[] = {1, 2, 3, kGap};
  const float second_annual[] = {1.5f, 3, 4.5f, 7};  // slope 1.5 against 1
  float monthly_rms, annual_rms, trend_error;
  verif1a(first_monthly, second_monthly, first_annual, second_annual, 4, 4, monthly_rms, annual_rms,
          trend_error);
  EXPECT_FLOAT_EQ(monthly_rms, static_cast<float>(std::sqrt((1.0 + 0.0 + 104.0 * 104.0) / 3)));
  EXPECT_FLOAT_EQ(annual_rms, static_cast<float>(std::sqrt((0.25 + 1.0 + 2.25) / 3)));
  // first: slope 1 over years 1..3; second: 1.5, 3, 4.5, 7 over 1..4
  EXPECT_NEAR(trend_error, 100.0 * std::fabs(slope_of({1.5, 3, 4.5, 7}) - 1.0), 1e-4);
}

TEST(Verif1a, NoValidPairGivesMissingErrors) {
  const float first[] = {kGap, 1, kGap};
  const float second[] = {2, kGap, kGap};
  float monthly_rms, annual_rms, trend_error;
  verif1a(first, second, first, second, 3, 3, monthly_rms, annual_rms, trend_error);
  EXPECT_EQ(monthly_rms, kMissing);
  EXPECT_EQ(annual_rms, kMissing);
  EXPECT_EQ(trend_error, 0.0f);  // a single valid value has no slope
}

// ------------------------------------------------------------------- versur

TEST(TestFiles, Names) {
  EXPECT_EQ(test_file_name("er", 1, 1), "er00101.txt");
  EXPECT_EQ(test_file_name("fr", 42, 7), "fr04207.txt");
  EXPECT_EQ(test_file_name("er", 999, 99), "er99999.txt");
}

std::vector<std::string> g_opened;
void record_open(std::string_view name, OpenMode) { g_opened.emplace_back(name); }

TEST(Versur, ReadsThePairsNetworkByNetwork) {
  ScratchDir dir;
  for (int n = 1; n <= 2; ++n)
    for (int s = 1; s <= 2; ++s) write_pair(n, s, 3, constant(1), constant(1));
  g_opened.clear();
  set_open_observer(record_open);
  Versur run(2, 2, 3);
  set_open_observer(nullptr);
  const std::vector<std::string> expected = {"er00101.txt", "fr00101.txt", "er00102.txt", "fr00102.txt",
                                             "er00201.txt", "fr00201.txt", "er00202.txt", "fr00202.txt"};
  EXPECT_EQ(g_opened, expected);
}

TEST(Versur, IdenticalFilesGiveZeroErrors) {
  ScratchDir dir;
  for (int n = 1; n <= 2; ++n)
    for (int s = 1; s <= 3; ++s) {
      const Series values = [n, s](int y, int m) {
        if (y == 4 && m == s) return kGap;
        return static_cast<float>(std::sin(0.1 * (n * 1000 + s * 100 + y * 12 + m))) * 5.0f + 0.02f * y;
      };
      write_pair(n, s, 12, values, values);
    }
  Versur run(2, 3, 12, {0.5f, -0.2f, 0.0f});
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.mean_errors[k], 0.0f) << k;
  EXPECT_FLOAT_EQ(run.improvement[0], 100.0f);
  EXPECT_FLOAT_EQ(run.improvement[1], 100.0f);
  EXPECT_EQ(run.improvement[2], 0.0f);  // no improvement over a zero reference
}

// One station, ten years. The second file is 1 higher than the first in
// every month of year 3 but May, whose two values the case gives.
TEST(Versur, MissingMonthBlanksTheYear) {
  struct Case {
    const char* what;
    float first_may, second_may;
    bool may_pair_valid;
  };
  const Case cases[] = {
      {"second missing", 0.0f, kGap, false},
      {"first missing", kGap, 0.0f, false},
      {"-100.1 is missing", -100.1f, -100.0f, false},
      {"-100.0 is valid", -100.0f, -100.0f, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const Series first = [&](int y, int m) { return y == 3 && m == 5 ? c.first_may : 0.0f; };
    const Series second = [&](int y, int m) { return y == 3 ? (m == 5 ? c.second_may : 1.0f) : 0.0f; };
    write_pair(1, 1, 10, first, second);
    Versur run(1, 1, 10);
    // The year's other months enter the monthly errors either way.
    const double monthly = c.may_pair_valid ? std::sqrt(11.0 / 120) : std::sqrt(11.0 / 119);
    // A blanked year leaves nine equal annual pairs; a valid one differs by 11/12.
    const double annual = c.may_pair_valid ? (11.0 / 12) / std::sqrt(10.0) : 0.0;
    EXPECT_NEAR(run.mean_errors[0], monthly, 1e-6) << c.what;
    EXPECT_NEAR(run.mean_errors[1], annual, 1e-5) << c.what;
  }
}

TEST(Versur, MeansOverStations) {
  ScratchDir dir;
  // Station 1: 1 higher throughout, no trend error.
  write_pair(1, 1, 10, constant(0), constant(1));
  // Station 2: the second file wholly missing: no valid pair, left out of the
  // monthly and annual means; its trend error is 0 and counts.
  write_pair(1, 2, 10, constant(0), constant(kGap));
  // Station 3: a trend of 0.01 a year added: trend error 1.
  write_pair(1, 3, 10, constant(0), [](int y, int) { return 0.01f * y; });
  Versur run(1, 3, 10, {2.0f, 0.0f, 1.0f});
  const double trend_rms = 0.01 * std::sqrt(385.0 / 10);  // rms of 0.01 y over y = 1..10
  EXPECT_NEAR(run.mean_errors[0], (1.0 + trend_rms) / 2, 1e-6);
  EXPECT_NEAR(run.mean_errors[1], (1.0 + trend_rms) / 2, 1e-6);
  EXPECT_NEAR(run.mean_errors[2], std::sqrt(1.0 / 3), 1e-5);
  EXPECT_NEAR(run.improvement[0], (2.0 - (1.0 + trend_rms) / 2) * 100 / 2.0, 1e-4);
  EXPECT_EQ(run.improvement[1], 0.0f);
  EXPECT_NEAR(run.improvement[2], (1.0 - std::sqrt(1.0 / 3)) * 100, 1e-3);
}

TEST(Versur, NothingToAverageGivesZero) {
  ScratchDir dir;
  write_pair(1, 1, 10, constant(kGap), constant(0));
  Versur run(1, 1, 10);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(run.mean_errors[k], 0.0f) << k;
}

// ----------------------------------------------------------- console stops

class CoutCapture {
 public:
  CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(old_); }
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* old_;
};

TEST(TestFiles, ReadFailuresStopOnTheConsole) {
  const std::string year1 = series_text(1, constant(1));
  const std::string year2 = series_text(2, constant(1));
  struct Case {
    const char* what;
    std::string er, fr;  // "-" for no file
    const char* output;
  };
  const Case cases[] = {
      {"first file short", year1, year2, "  koraveg\n"},
      {"second file missing", year2, "-", "  koraveg\n"},
      {"record cut short", year2, year1 + "1902 1 1 1\n", "  koraveg\n"},
      {"unreadable value", year2, year1 + "1902 1 1 x 1 1 1 1 1 1 1 1 1\n", "  I/O hiba\n"},
      // A year's record of the first file is read before that of the second,
      // and the second file's first record before the first file's second.
      {"first file first", "1901 x 1 1 1 1 1 1 1 1 1 1 1\n", "-", "  I/O hiba\n"},
      {"files read in turn", year1, "1901 1 1 1 1 1 1 1 1 1 1 1 1.2.3\n", "  I/O hiba\n"},
  };
  for (const Case& c : cases) {
    for (int routine = 0; routine < 2; ++routine) {
      ScratchDir dir;
      write_file("er00101.txt", c.er);
      if (c.fr != "-") write_file("fr00101.txt", c.fr);
      CoutCapture out;
      const int status = run_until_end([&] {
        if (routine == 0)
          Versur(1, 1, 2);
        else
          Versut(1, 1, 2);
      });
      EXPECT_EQ(status, kStatusFailed) << c.what << " routine " << routine;
      EXPECT_EQ(out.text(), c.output) << c.what << " routine " << routine;
    }
  }
}

// ------------------------------------------------------------------- versut

TEST(Versut, IdenticalFilesGiveZeroErrors) {
  ScratchDir dir;
  for (int s = 1; s <= 3; ++s) {
    const Series values = [s](int y, int m) {
      if (y % 7 == s) return kGap;
      return static_cast<float>(std::cos(0.3 * (s * 50 + y * 12 + m))) * 4.0f + 0.01f * y;
    };
    write_pair(1, s, 100, values, values);
  }
  Versut run(1, 3, 100, {1.0f, 0.5f, 0.001f, 0.0005f, 0.0f, -1.0f});
  for (int k = 0; k < 6; ++k) EXPECT_EQ(run.trend_errors[k], 0.0f) << k;
  const float improvement[6] = {100, 100, 100, 0, 0, 0};  // only references of at least 0.001
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(run.improvement[k], improvement[k]) << k;
}

// Two networks of two stations; in network 1 the second file has a curved
// trend: 0.0002 y^2 in June to August, 0 in the other months. Network 2 is
// unchanged. Each trend error is that of network 1 over sqrt(2), in the
// windows that fit into the network's years, and 0 in the others.
TEST(Versut, TrendWindows) {
  for (int years : {60, 75, 99, 100}) {
    ScratchDir dir;
    const Series curved = [](int y, int m) { return m >= 6 && m <= 8 ? 0.0002f * y * y : 0.0f; };
    for (int s = 1; s <= 2; ++s) {
      write_pair(1, s, years, constant(0), curved);
      write_pair(2, s, years, constant(0), constant(0));
    }
    Versut run(2, 2, years);
    const auto summer = [](int y) { return 0.0002 * y * y; };
    const auto annual = [](int y) { return 0.0002 * y * y * 3 / 12; };
    const int spans[6] = {years, 100, 75, 50, years, 50};
    for (int k = 0; k < 6; ++k) {
      double expected = 0.0;
      if (years >= spans[k])
        expected = 100.0 * std::fabs(slope_of(tail(years, spans[k], k < 4 ? annual : summer))) / std::sqrt(2.0);
      EXPECT_NEAR(run.trend_errors[k], expected, 1e-4 * std::max(1.0, expected)) << years << " years, k " << k + 1;
    }
  }
}

// Stations at 10 and 20; the second files add 0.01 a year. Station 2 lacks a
// month in year 5: the year's network mean (station 1 alone) is raised by the
// stations' mean offset in the complete years, so the trend stays exact.
TEST(Versut, IncompleteYearBroughtToNetworkLevel) {
  ScratchDir dir;
  write_pair(1, 1, 40, constant(10), [](int y, int) { return 10 + 0.01f * y; });
  write_pair(1, 2, 40, constant(20), [](int y, int m) { return y == 5 && m == 1 ? kGap : 20 + 0.01f * y; });
  Versut run(1, 2, 40);
  EXPECT_NEAR(run.trend_errors[0], 1.0, 1e-3);
  EXPECT_NEAR(run.trend_errors[4], 1.0, 1e-3);
}

// Stations at 10, 20 and 30 in the first files, all at 20 in the second;
// station 3 is missing in years 1..K. With K = 10 thirty years are complete
// and the ten others are brought to the network level: no trend. With K = 11
// only 29 are, so years with two stations count as complete too and the
// first network mean steps from 15 to 20.
TEST(Versut, FewCompleteYearsLowerTheRequiredCount) {
  for (int gap_years : {10, 11}) {
    ScratchDir dir;
    write_pair(1, 1, 40, constant(10), constant(20));
    write_pair(1, 2, 40, constant(20), constant(20));
    write_pair(1, 3, 40, [&](int y, int m) { return y <= gap_years && m == 2 ? kGap : 30.0f; }, constant(20));
    Versut run(1, 3, 40);
    double expected = 0.0;
    if (gap_years == 11) expected = 100.0 * slope_of(tail(40, 40, [](int y) { return y <= 11 ? 15.0 : 20.0; }));
    EXPECT_NEAR(run.trend_errors[0], expected, 1e-4) << gap_years;
    EXPECT_NEAR(run.trend_errors[4], expected, 1e-4) << gap_years;
  }
}

// Four stations at 10, 20, 30 and 40 (second files all 0). Stations 3 and 4
// are missing in years 1..5, station 4 in years 6..20, station 2 in years
// 31..35: fifteen years have all four, so three are enough, and years 1..5
// (stations 1 and 2) are the incomplete ones. In years 31..35 station 1 alone
// of them has a value; only it enters their mean there.
TEST(Versut, IncompleteYearOffsetsUseStationsWithValues) {
  ScratchDir dir;
  const auto missing = [](int station, int y) {
    return (station >= 3 && y <= 5) || (station == 4 && y <= 20) || (station == 2 && y >= 31 && y <= 35);
  };
  for (int s = 1; s <= 4; ++s)
    write_pair(1, s, 40, [&, s](int y, int) { return missing(s, y) ? kGap : 10.0f * s; }, constant(0));
  Versut run(1, 4, 40);
  const auto network_mean = [](int y) {
    if (y <= 5) {
      const double offsets = 15 * (15.0 - 20) + 10 * (15.0 - 25) + 5 * (10 - 80.0 / 3) + 5 * (15.0 - 25);
      return 15.0 - offsets / 35;
    }
    if (y <= 20) return 20.0;
    if (y >= 31 && y <= 35) return 80.0 / 3;
    return 25.0;
  };
  const double expected = 100.0 * std::fabs(slope_of(tail(40, 40, network_mean)));
  EXPECT_NEAR(run.trend_errors[0], expected, 1e-3);
}

// Network 1 has no valid station-year at all: no complete year, it adds 0.
// Network 2 has one of its two stations wholly missing: one station is
// enough there, and its trend error is 1.
TEST(Versut, NetworksWithoutCompleteYears) {
  ScratchDir dir;
  for (int s = 1; s <= 2; ++s) write_pair(1, s, 40, constant(kGap), constant(0));
  write_pair(2, 1, 40, constant(0), [](int y, int) { return 0.01f * y; });
  write_pair(2, 2, 40, constant(0), constant(kGap));
  Versut run(2, 2, 40);
  EXPECT_NEAR(run.trend_errors[0], std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(run.trend_errors[4], std::sqrt(0.5), 1e-4);
  EXPECT_EQ(run.trend_errors[1], 0.0f);

  Versut none(0, 2, 40);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(none.trend_errors[k], 0.0f) << k;
}

TEST(Versut, NinetyNineStations) {
  ScratchDir dir;
  for (int s = 1; s <= 98; ++s) write_pair(1, s, 30, constant(0), constant(0));
  write_pair(1, 99, 30, constant(0), [](int y, int) { return 0.99f * y; });  // network mean 0.01 y
  Versut run(1, 99, 30);
  EXPECT_NEAR(run.trend_errors[0], 1.0, 1e-3);
}

}  // namespace
}  // namespace homog
