// The network generator: the files of each element and their properties, the
// planted steps, the file options, make_network's command line, and digests
// that pin today's output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dialogue.h"
#include "netgen.h"
#include "support.h"

namespace homog {
namespace {

using netgen::Element;
using netgen::NetworkPlan;
using test::read_file;
namespace fs = std::filesystem;

constexpr long kMissingTenths = -999;  // -99.9

using test::lines_of;

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// An amount with one decimal, exactly, in tenths: "12.3" is 123.
long tenths_of(const std::string& word) {
  const std::size_t dot = word.find('.');
  EXPECT_TRUE(dot != std::string::npos && dot + 2 == word.size()) << word;
  const long whole = std::stol(word.substr(0, dot));
  const long tenth = word[dot + 1] - '0';
  return word[0] == '-' ? whole * 10 - tenth : whole * 10 + tenth;
}

int days_in(int year, int month) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && year % 4 == 0 && year != 1900) ? 29 : d[month - 1];
}

std::set<std::string> files_here() {
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(".")) made.insert(e.path().filename().string());
  return made;
}

// Writes the plan in a scratch directory; the files it wrote, by name.
std::map<std::string, std::string> files_written(const NetworkPlan& plan) {
  test::ScratchDir dir;
  netgen::write_network(plan);
  std::map<std::string, std::string> files;
  for (const auto& f : files_here()) files[f] = read_file(f);
  return files;
}

NetworkPlan plan_of(Element element, const char* name, int stations, int years, std::uint32_t seed) {
  NetworkPlan plan;
  plan.element = element;
  plan.network_name = name;
  plan.station_count = stations;
  plan.year_count = years;
  plan.seed = seed;
  return plan;
}

// Runs make_network in the working directory; returns its exit status.
int run_make_network(const std::string& arguments) {
  const std::string command =
      std::string(HOMOG_BINARY_DIR) + "/tools/make_network " + arguments + " > planted.out 2> make.err";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// One station's precipitation files, checked for their layout on the way in:
// a station name of 40 characters in both, then in the daily file one record
// per year and month with the month's days, in the monthly file one record
// per year. Amounts in tenths, -999 for -99.9.
struct PrecipitationStation {
  std::vector<std::array<std::vector<long>, 12>> days;  // [year index - 1][month - 1][day - 1]
  std::vector<std::array<long, 12>> months;             // [year index - 1][month - 1]
};

PrecipitationStation read_precipitation(const NetworkPlan& plan, int s) {
  PrecipitationStation st;
  const auto monthly = lines_of(read_file(netgen::monthly_file_name(plan, s)));
  const auto daily = lines_of(read_file(netgen::daily_file_name(plan, s)));
  EXPECT_EQ(monthly.size(), 1u + plan.year_count);
  EXPECT_EQ(daily.size(), 1u + 12 * plan.year_count);
  if (monthly.size() != 1u + plan.year_count || daily.size() != 1u + 12 * plan.year_count) return st;
  EXPECT_EQ(monthly[0].size(), 40u);
  EXPECT_EQ(daily[0], monthly[0]);
  st.days.resize(plan.year_count);
  st.months.resize(plan.year_count);
  for (int y = 1; y <= plan.year_count; ++y) {
    const int year = plan.start_year + y - 1;
    const auto mw = words_of(monthly[y]);
    EXPECT_EQ(mw.size(), 13u);
    EXPECT_EQ(mw.at(0), std::to_string(year));
    for (int m = 1; m <= 12; ++m) {
      st.months[y - 1][m - 1] = tenths_of(mw.at(m));
      const auto dw = words_of(daily[(y - 1) * 12 + m]);
      EXPECT_EQ(dw.size(), 2u + days_in(year, m));
      EXPECT_EQ(dw.at(0), std::to_string(year));
      EXPECT_EQ(dw.at(1), std::to_string(m));
      for (std::size_t d = 2; d < dw.size(); ++d) st.days[y - 1][m - 1].push_back(tenths_of(dw[d]));
    }
  }
  return st;
}

NetworkPlan precipitation_network(std::uint32_t seed) {
  NetworkPlan plan = plan_of(Element::precipitation, "pnet", 9, 30, seed);
  plan.start_year = 1951;
  return plan;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
  ma /= a.size();
  mb /= b.size();
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// The transform the precipitation programs work on.
double transformed(double x) { return x >= 30 ? std::log(x) : std::log(9 + 0.4 * x + 0.01 * x * x); }

// Daily amounts are at least 0 or the missing code; a monthly value is the sum
// of its written days, or -99.9 exactly when one of them is missing; missing
// days, missing months and the late starts of the staggered stations are
// there. Without a dry season every complete month holds 30 or more, also
// after a planted factor of 0.7; with one, the dry months stay below 30 and
// some hold nothing, while the other months keep 30 or more.
TEST(NetgenPrecipitation, DailyAmountsAndMonthlySums) {
  for (const bool dry_season : {false, true}) {
    SCOPED_TRACE(dry_season ? "dry season" : "no dry season");
    test::ScratchDir dir;
    NetworkPlan plan = precipitation_network(7);
    plan.missing_day_rate = 0.004;
    plan.missing_month_rate = 0.01;
    plan.stagger_years = 3;
    plan.factor_steps = {{3, 150, 0.7f, {}}, {6, 100, 1.45f, netgen::snowy_season_months()}};
    if (dry_season) plan.dry_months = netgen::dry_season_months();
    netgen::write_network(plan);

    int missing_days = 0, missing_months = 0, dry_zero = 0, dry_months = 0;
    for (int s = 1; s <= plan.station_count; ++s) {
      SCOPED_TRACE("station " + std::to_string(s));
      const PrecipitationStation st = read_precipitation(plan, s);
      ASSERT_EQ(st.months.size(), static_cast<std::size_t>(plan.year_count));
      const int first_year = (s % 4) * plan.stagger_years;
      for (int y = 1; y <= plan.year_count; ++y)
        for (int m = 1; m <= 12; ++m) {
          const auto& days = st.days[y - 1][m - 1];
          long sum = 0;
          int missing = 0;
          for (long d : days) {
            EXPECT_TRUE(d >= 0 || d == kMissingTenths) << d;
            if (d == kMissingTenths)
              ++missing;
            else
              sum += d;
          }
          const long month = st.months[y - 1][m - 1];
          if (y <= first_year) {
            EXPECT_EQ(missing, static_cast<int>(days.size())) << y;
          }
          if (missing > 0) {
            EXPECT_EQ(month, kMissingTenths) << y << " " << m;
            missing_days += missing;
            missing_months += missing == static_cast<int>(days.size());
            continue;
          }
          EXPECT_EQ(month, sum) << y << " " << m;
          const bool dry = dry_season && m >= 6 && m <= 8;
          if (dry) {
            EXPECT_LT(month, 300) << y << " " << m;
            ++dry_months;
            dry_zero += month == 0;
          } else {
            EXPECT_GE(month, 300) << y << " " << m;
          }
        }
    }
    EXPECT_GT(missing_days, 0);
    EXPECT_GT(missing_months, 0);
    if (dry_season) {
      EXPECT_GT(dry_zero, 0);
      EXPECT_LT(dry_zero, dry_months);
    }
  }
}

// Neighbours share the regional weather: every pair of stations correlates
// well above 0.4 in its monthly sums and in the month-to-month changes of the
// transformed sums, the correlations the programs rank neighbours by; the
// station noise keeps every pair apart.
TEST(NetgenPrecipitation, NeighboursCorrelate) {
  test::ScratchDir dir;
  NetworkPlan plan = precipitation_network(11);
  plan.missing_day_rate = 0.0;
  plan.missing_month_rate = 0.0;
  netgen::write_network(plan);
  std::vector<std::vector<double>> sums(plan.station_count + 1), changes(plan.station_count + 1);
  for (int s = 1; s <= plan.station_count; ++s) {
    const PrecipitationStation st = read_precipitation(plan, s);
    for (const auto& year : st.months)
      for (long month : year) {
        if (!sums[s].empty()) changes[s].push_back(transformed(month / 10.0) - transformed(sums[s].back()));
        sums[s].push_back(month / 10.0);
      }
  }
  for (int a = 1; a <= plan.station_count; ++a)
    for (int b = a + 1; b <= plan.station_count; ++b) {
      SCOPED_TRACE("stations " + std::to_string(a) + " and " + std::to_string(b));
      EXPECT_GT(correlation(sums[a], sums[b]), 0.55);
      EXPECT_GT(correlation(changes[a], changes[b]), 0.5);
      EXPECT_LT(correlation(sums[a], sums[b]), 0.95);
    }
}

// The mean of the chosen months after a step over their mean before, for one
// station against the same ratio of the total of the reference stations
// (other than itself).
double relative_ratio(const std::vector<PrecipitationStation>& net, int station, int step_month_index,
                      const std::vector<int>& months, const std::vector<int>& reference) {
  auto ratio = [&](auto&& value) {
    double before = 0, after = 0;
    int n_before = 0, n_after = 0;
    for (std::size_t y = 0; y < net[1].months.size(); ++y)
      for (int m = 1; m <= 12; ++m) {
        if (std::find(months.begin(), months.end(), m) == months.end()) continue;
        const long month_index = static_cast<long>(y) * 12 + m;
        (month_index > step_month_index ? after : before) += value(y, m);
        ++(month_index > step_month_index ? n_after : n_before);
      }
    return (after / n_after) / (before / n_before);
  };
  const double own = ratio([&](std::size_t y, int m) { return net[station].months[y][m - 1] / 10.0; });
  const double others = ratio([&](std::size_t y, int m) {
    double sum = 0;
    for (int s : reference)
      if (s != station) sum += net[s].months[y][m - 1] / 10.0;
    return sum;
  });
  return own / others;
}

// A planted factor shows as the ratio of the station's means after and before
// the step, against its neighbours; a snowy-season factor only in November to
// March; the unstepped stations show none.
TEST(NetgenPrecipitation, FactorStepsShowAsRatiosOfMeans) {
  test::ScratchDir dir;
  NetworkPlan plan = precipitation_network(13);
  plan.year_count = 40;
  plan.missing_day_rate = 0.0;
  plan.missing_month_rate = 0.0;
  plan.factor_steps = {{2, 200, 1.4f, {}}, {5, 260, 0.7f, {}}, {8, 180, 1.5f, netgen::snowy_season_months()}};
  netgen::write_network(plan);
  std::vector<PrecipitationStation> net(1);
  for (int s = 1; s <= plan.station_count; ++s) net.push_back(read_precipitation(plan, s));
  const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<int> snowy = netgen::snowy_season_months();
  const std::vector<int> rest = {4, 5, 6, 7, 8, 9, 10};
  const std::vector<int> unstepped = {1, 3, 4, 6, 7, 9};
  EXPECT_NEAR(relative_ratio(net, 2, 200, all, unstepped), 1.4, 0.05);
  EXPECT_NEAR(relative_ratio(net, 5, 260, all, unstepped), 0.7, 0.03);
  EXPECT_NEAR(relative_ratio(net, 8, 180, snowy, unstepped), 1.5, 0.06);
  EXPECT_NEAR(relative_ratio(net, 8, 180, rest, unstepped), 1.0, 0.04);
  for (int s : unstepped) EXPECT_NEAR(relative_ratio(net, s, 230, all, unstepped), 1.0, 0.04) << s;
}

// A plan with planted steps writes the network of the plan without them but
// for the stepped station after its step: the other stations and the months
// before byte for byte; after it a temperature month moves by the step size
// (to the rounding of the days and the two decimals), a precipitation month by
// the factor (to the rounding of the days), on the chosen months only.
TEST(NetgenSteps, StepsChangeOnlyTheSteppedMonths) {
  struct Case {
    Element element;
    const char* what;
  };
  for (const Case& c : {Case{Element::temperature, "temperature"}, Case{Element::minimum_temperature, "tmin"},
                        Case{Element::precipitation, "precipitation"}}) {
    SCOPED_TRACE(c.what);
    const bool prec = c.element == Element::precipitation;
    NetworkPlan plan = plan_of(c.element, "snet", 5, 20, 21);
    plan.missing_day_rate = 0.0;
    plan.missing_month_rate = 0.0;
    const auto plain = files_written(plan);
    constexpr int kStepMonthIndex = 7 * 12 + 4;  // after April of year index 8
    if (prec)
      plan.factor_steps = {{4, kStepMonthIndex, 1.3f, netgen::snowy_season_months()}};
    else
      plan.steps = {{4, 8, 4, -1.2f}};
    const auto stepped = files_written(plan);
    ASSERT_EQ(plain.size(), stepped.size());
    for (const auto& [name, text] : plain) {
      if (name == netgen::monthly_file_name(plan, 4) || name == netgen::daily_file_name(plan, 4)) continue;
      EXPECT_EQ(stepped.at(name), text) << name;
    }
    const auto before = lines_of(plain.at(netgen::monthly_file_name(plan, 4)));
    const auto after = lines_of(stepped.at(netgen::monthly_file_name(plan, 4)));
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(before[0], after[0]);
    int moved = 0;
    for (int y = 1; y <= plan.year_count; ++y) {
      const auto bw = words_of(before[y]), aw = words_of(after[y]);
      for (int m = 1; m <= 12; ++m) {
        const int month_index = (y - 1) * 12 + m;
        const bool snowy = m >= 11 || m <= 3;
        const double b = std::stod(bw.at(m)), a = std::stod(aw.at(m));
        if (month_index <= kStepMonthIndex || (prec && !snowy)) {
          EXPECT_EQ(aw.at(m), bw.at(m)) << y << " " << m;
        } else if (prec) {
          // Each day rounds to tenths on its own: the sum is off by 0.05 a day at most.
          EXPECT_NEAR(a, 1.3 * b, 0.05 * 31 * 2.3 + 0.001) << y << " " << m;
          ++moved;
        } else {
          EXPECT_NEAR(a - b, -1.2, 0.1 + 0.011) << y << " " << m;
          ++moved;
        }
      }
    }
    EXPECT_GT(moved, 0);
  }
}

// Per-month spread of the daily values about their month's mean, averaged
// over the years.
double daily_spread(const NetworkPlan& plan, int s, int month) {
  const auto lines = lines_of(read_file(netgen::daily_file_name(plan, s)));
  double total = 0;
  for (int y = 1; y <= plan.year_count; ++y) {
    const auto w = words_of(lines.at((y - 1) * 12 + month));
    double sum = 0, sum2 = 0;
    const int n = static_cast<int>(w.size()) - 2;
    for (int d = 2; d < static_cast<int>(w.size()); ++d) sum += std::stod(w[d]);
    for (int d = 2; d < static_cast<int>(w.size()); ++d) sum2 += std::pow(std::stod(w[d]) - sum / n, 2);
    total += std::sqrt(sum2 / (n - 1));
  }
  return total / plan.year_count;
}

double mean_of_monthly_file(const NetworkPlan& plan, int s) {
  const auto lines = lines_of(read_file(netgen::monthly_file_name(plan, s)));
  double sum = 0;
  for (int y = 1; y <= plan.year_count; ++y) {
    const auto w = words_of(lines.at(y));
    for (int m = 1; m <= 12; ++m) sum += std::stod(w.at(m));
  }
  return sum / (12 * plan.year_count);
}

// Minimum temperature runs colder and spreads wider in winter than in summer,
// where mean temperature spreads alike in January and July.
TEST(NetgenMinimumTemperature, ColderWithAWiderWinterSpread) {
  for (const Element element : {Element::temperature, Element::minimum_temperature}) {
    const bool tmin = element == Element::minimum_temperature;
    SCOPED_TRACE(tmin ? "tmin" : "temperature");
    test::ScratchDir dir;
    NetworkPlan plan = plan_of(element, "mnet", 6, 30, 4);
    plan.missing_day_rate = 0.0;
    plan.missing_month_rate = 0.0;
    netgen::write_network(plan);
    for (int s = 1; s <= plan.station_count; ++s) {
      const double ratio = daily_spread(plan, s, 1) / daily_spread(plan, s, 7);
      const double mean = mean_of_monthly_file(plan, s);
      if (tmin) {
        EXPECT_GT(ratio, 1.4) << s;
        EXPECT_LT(mean, -3.0) << s;
      } else {
        EXPECT_NEAR(ratio, 1.0, 0.15) << s;
        EXPECT_GT(mean, -3.0) << s;
      }
    }
  }
}

// Without daily files the monthly files are those written beside them, for
// every element.
TEST(NetgenFiles, MonthlyOnlyWritesTheSameMonthlyFiles) {
  for (const Element element : {Element::temperature, Element::minimum_temperature, Element::precipitation}) {
    NetworkPlan plan = plan_of(element, "onet", 4, 12, 8);
    plan.stagger_years = 2;
    const auto both = files_written(plan);
    plan.daily_files = false;
    const auto monthly_only = files_written(plan);
    EXPECT_EQ(both.size(), 2u * plan.station_count);
    ASSERT_EQ(monthly_only.size(), static_cast<std::size_t>(plan.station_count));
    for (int s = 1; s <= plan.station_count; ++s) {
      const std::string name = netgen::monthly_file_name(plan, s);
      EXPECT_EQ(monthly_only.at(name), both.at(name)) << name;
    }
  }
}

// With plain names (through make_network): 800 monthly station files and a
// "names.dat" whose records, (A11), name exactly those files in station
// order; each file holds the station name and one record per year of values
// that the screening reads as amounts (0 or more) or missing (-99.9).
TEST(NetgenFiles, PlainNamesAndTheListOfFiles) {
  test::ScratchDir dir;
  ASSERT_EQ(run_make_network("--element prec --names scr 800 1901 10 3 0.002"), 0) << read_file("make.err");
  const auto names = lines_of(read_file("names.dat"));
  ASSERT_EQ(names.size(), 800u);
  std::set<std::string> listed;
  for (int s = 1; s <= 800; ++s) {
    const std::string& record = names[s - 1];
    ASSERT_EQ(record.size(), 11u) << s;
    const std::string name = record.substr(0, record.find_last_not_of(' ') + 1);
    listed.insert(name);
    ASSERT_TRUE(fs::is_regular_file(name)) << name;
    const auto lines = lines_of(read_file(name));
    ASSERT_EQ(lines.size(), 11u) << name;
    EXPECT_EQ(lines[0].size(), 40u);
    EXPECT_EQ(words_of(lines[0]), (std::vector<std::string>{"Station", std::to_string(s), "scr"})) << name;
    for (int y = 1; y <= 10; ++y) {
      const auto w = words_of(lines[y]);
      ASSERT_EQ(w.size(), 13u);
      EXPECT_EQ(w[0], std::to_string(1900 + y));
      for (int m = 1; m <= 12; ++m) {
        const long v = tenths_of(w[m]);
        EXPECT_TRUE(v >= 0 || v == kMissingTenths) << name << " " << w[m];
      }
    }
  }
  EXPECT_EQ(listed.size(), 800u);
  std::set<std::string> expected = listed;
  expected.insert({"names.dat", "attab.dat", "planted.out", "make.err"});
  EXPECT_EQ(files_here(), expected);
}

// make_network fz015 7 1633 10 15 0 2 0 died with a division by zero: steps in
// a network of 10 years or fewer. Each such network is written, its steps
// listed after one of its years (before its last, so that they show).
TEST(MakeNetwork, ShortNetworksWithSteps) {
  for (const int years : {2, 3, 7, 10, 11}) {
    SCOPED_TRACE(std::to_string(years) + " years");
    test::ScratchDir dir;
    ASSERT_EQ(run_make_network("fz015 7 1633 " + std::to_string(years) + " 15 0 2 0"), 0) << read_file("make.err");
    NetworkPlan plan;
    plan.network_name = "fz015";
    for (int s = 1; s <= 7; ++s) {
      EXPECT_EQ(lines_of(read_file(netgen::monthly_file_name(plan, s))).size(), 1u + years) << s;
      EXPECT_EQ(lines_of(read_file(netgen::daily_file_name(plan, s))).size(), 1u + 12 * years) << s;
    }
    const auto planted = lines_of(read_file("planted.out"));
    ASSERT_EQ(planted.size(), 4u);
    for (const std::string& line : planted) {
      int station = 0, year_index = 0, month = 0;
      float size = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "planted step: station %d after year index %d month %d size %f", &station,
                            &year_index, &month, &size),
                4)
          << line;
      EXPECT_TRUE(station == 3 || station == 6) << line;
      EXPECT_GE(year_index, 1) << line;
      EXPECT_LT(year_index, years) << line;
    }
  }
}

// The command line: options anywhere among the positional arguments; every
// wrong one ends with status 2, the usage text and no file written; a station
// file that cannot be written ends with status 1 and its name.
TEST(MakeNetwork, CommandLine) {
  {
    test::ScratchDir dir;
    ASSERT_EQ(run_make_network("--element prec pnets 5 1961 12 4 0.01 1 2 --snowy-steps --monthly-only"), 0);
    std::map<std::string, std::string> first;
    for (const auto& f : files_here()) first[f] = read_file(f);
    EXPECT_EQ(first.count("pnets01d.txt"), 0u);
    EXPECT_EQ(first.count("pnets05.txt"), 1u);
    EXPECT_NE(first.at("planted.out").find("factor"), std::string::npos);
    EXPECT_NE(first.at("planted.out").find("months 11 12 1 2 3"), std::string::npos);
    for (const auto& f : files_here()) fs::remove(f);
    ASSERT_EQ(run_make_network("--monthly-only pnets 5 --snowy-steps 1961 12 --element prec 4 0.01 1 2"), 0);
    for (const auto& [name, text] : first) EXPECT_EQ(read_file(name), text) << name;
  }
  {
    // Steps of one's own beside the drawn ones, listed after them.
    test::ScratchDir dir;
    ASSERT_EQ(run_make_network("--element prec --step 2,30,1.3 --step 4,60,0.8,snowy pnets 5 1961 12 4 0.01 1"), 0)
        << read_file("make.err");
    const auto lines = lines_of(read_file("planted.out"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "planted step: station 2 after month index 30 (year index 3 month 6) factor 1.3000 months all");
    EXPECT_EQ(lines[2],
              "planted step: station 4 after month index 60 (year index 5 month 12) factor 0.8000 months 11 12 1 2 3");
  }
  const char* const refused[] = {
      "",
      "abcde 5 1961",
      "abcde 5 1961 12 1 0.01 1 2 9",
      "abcde five 1961 12 1",
      "abcde 5 1961 12x 1",
      "abcde 5 1961 12 1 1.5",
      "abcde 5 1961 12 1 0.01 -1",
      "abcde 100 1961 12 1",
      "abcde 0 1961 12 1",
      "abcde 5 1961 0 1",
      "--element rain abcde 5 1961 12 1",
      "--element",
      "--colour abcde 5 1961 12 1",
      "--names abc 5 1961 12 1",
      "--dry-season abcde 5 1961 12 1",
      "--element tmin --snowy-steps abcde 5 1961 12 1",
      "--element prec --names abcde 5 1961 12 1",
      "--element prec --names abc 801 1961 12 1",
      "--step 3,10,1.3 abcde 5 1961 12 1",
      "--element prec --step 3,10 abcde 5 1961 12 1",
      "--element prec --step 3,10,1.3,rain abcde 5 1961 12 1",
      "--element prec --step 3,10,0 abcde 5 1961 12 1",
      "--element prec --step 6,10,1.3 abcde 5 1961 12 1",
      "--element prec --step 3,144,1.3 abcde 5 1961 12 1",
      "--element prec --step 3,0,1.3 abcde 5 1961 12 1",
      "--element prec --step",
  };
  for (const char* arguments : refused) {
    SCOPED_TRACE(arguments);
    test::ScratchDir dir;
    EXPECT_EQ(run_make_network(arguments), 2);
    EXPECT_NE(read_file("make.err").find("usage: make_network"), std::string::npos);
    EXPECT_EQ(files_here(), (std::set<std::string>{"planted.out", "make.err"}));
  }
  {
    test::ScratchDir dir;
    fs::create_directory("abcde02.txt");
    EXPECT_EQ(run_make_network("abcde 5 1961 12 1"), 1);
    EXPECT_NE(read_file("make.err").find("abcde02.txt"), std::string::npos);
  }
  {
    test::ScratchDir dir;
    EXPECT_EQ(run_make_network("--help"), 0);
    EXPECT_NE(read_file("planted.out").find("--element temp|tmin|prec"), std::string::npos);
  }
}

// make_network writes a network only under a name that the programs' dialogue
// takes as it stands; any other ends with status 1, a message naming it and no
// file. A screening network (--names) has no network name.
TEST(MakeNetwork, OnlyNamesThatTheProgramsTake) {
  const struct {
    const char* argument;  // as the shell gets it
    const char* name;
    bool taken;
  } cases[] = {
      {"bign", "bign", false},       // the dialogue pads it: the fifth position is blank
      {"bignet", "bignet", false},   // the dialogue cuts it to "bigne"
      {"' abcd'", " abcd", false},
      {"'abcd '", "abcd ", false},
      {"'ab/cd'", "ab/cd", false},
      {"'ab\\cd'", "ab\\cd", false},
      {"'ab cd'", "ab cd", true},    // inner blanks pass, as a quoted answer
      {"n-1.x", "n-1.x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    std::istringstream answers("'" + std::string(c.name) + "'\nother\n");
    std::ostringstream prompts;
    Console console(answers, prompts);
    EXPECT_EQ(ask_network_name(console) == c.name, c.taken);

    test::ScratchDir dir;
    const int status = run_make_network(std::string(c.argument) + " 4 1961 10 1");
    if (c.taken) {
      EXPECT_EQ(status, 0) << read_file("make.err");
      EXPECT_TRUE(fs::exists(std::string(c.name) + "04d.txt"));
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(read_file("make.err").find("refuse the network name \"" + std::string(c.name) + "\""),
                std::string::npos)
          << read_file("make.err");
      EXPECT_EQ(files_here(), (std::set<std::string>{"planted.out", "make.err"}));
    }
  }
  test::ScratchDir dir;
  EXPECT_EQ(run_make_network("--element prec --names scr 4 1961 10 1"), 0) << read_file("make.err");
}

// The example networks are make_network's output for their arguments, byte
// for byte, "attab.dat" included: the temperature network exnet, and the
// precipitation network prnet with a step on every month in stations 3 and 6
// and one on November to March in station 9.
TEST(MakeNetwork, WritesTheExampleNetworks) {
  const struct {
    const char* folder;
    const char* arguments;
  } examples[] = {
      {"exnet", "exnet 10 1961 45 11 0.01 1"},
      {"prnet", "--element prec --step 3,174,1.3 --step 6,309,0.75 --step 9,226,1.35,snowy prnet 10 1961 45 41 0.002 0 2"},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(example.folder);
    test::ScratchDir dir;
    ASSERT_EQ(run_make_network(example.arguments), 0) << read_file("make.err");
    int compared = 0;
    for (const auto& e : fs::directory_iterator(fs::path(HOMOG_SOURCE_DIR) / "examples" / example.folder)) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(read_file(name), read_file(e.path().string())) << name;
      ++compared;
    }
    EXPECT_EQ(compared, 21);
  }
}

// FNV-1a over the names and contents of the files, in name order.
std::uint64_t digest_of(const std::map<std::string, std::string>& files) {
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&h](const std::string& bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  for (const auto& [name, text] : files) {
    add(name);
    add(text);
  }
  return h;
}

// Pins the generator's output: tests and examples rest on these networks, so
// a change of the draws or of the layout must be deliberate. The temperature
// digest is that of the generator before minimum temperature and
// precipitation were added.
TEST(NetgenDigest, SmallNetworksOfEveryElement) {
  struct Case {
    const char* what;
    Element element;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {"temperature", Element::temperature, 9272755983552758984ull},
      {"minimum temperature", Element::minimum_temperature, 8477402654569060646ull},
      {"precipitation", Element::precipitation, 10442217225562584300ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetworkPlan plan = plan_of(c.element, "dgnet", 5, 12, 17);
    plan.start_year = 1898;
    plan.missing_day_rate = 0.02;
    plan.missing_month_rate = 0.03;
    plan.stagger_years = 2;
    if (c.element == Element::precipitation) {
      plan.factor_steps = {{2, 40, 1.25f, {}}, {5, 70, 0.8f, netgen::snowy_season_months()}};
      plan.dry_months = netgen::dry_season_months();
    } else {
      plan.steps = {{2, 4, 7, 1.1f}, {5, 6, 2, -0.9f}};
      plan.outlier_months = {30};
    }
    EXPECT_EQ(digest_of(files_written(plan)), c.digest);
  }
}

}  // namespace
}  // namespace homog
