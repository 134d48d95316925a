// monthlytemp end to end: generated monthly networks through a scripted
// dialogue; the result files in their layouts, the same files as dailytemp
// with monthly input, and the runs that stop on bad input.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "monthlytemp.h"
#include "netgen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;
namespace fs = std::filesystem;

int run_monthlytemp(const std::string& answers, const std::string& prefix = "") {
  return run_binary(kMonthlytemp, answers, prefix);
}

// A generated network of monthly files only, and its "attab.dat".
netgen::NetworkPlan write_monthly_network(std::uint32_t seed) {
  netgen::NetworkPlan plan = small_network(seed);
  plan.daily_files = false;
  netgen::write_network(plan);
  netgen::write_attab();
  return plan;
}

// A network with something in every file: steps, an outlier month in
// station 1, missing months, and station 8 holding values only from 1975 on,
// too few for it to be homogenised when no other station needs it.
netgen::NetworkPlan varied_network(bool daily_files) {
  netgen::NetworkPlan plan = small_network(3);
  plan.daily_files = daily_files;
  plan.missing_month_rate = 0.02;
  plan.steps = {{2, 22, 6, 1.2f}, {5, 15, 11, -1.0f}};
  plan.outlier_months = {(25 - 1) * 12 + 3};
  return plan;
}
constexpr int kShortStation = 8;
constexpr int kShortStationFirstYear = 1975;

void write_varied_network(bool daily_files) {
  const netgen::NetworkPlan plan = varied_network(daily_files);
  netgen::write_network(plan);
  netgen::write_attab();
  const std::string name = station_file_name(plan.network_name, kShortStation, "");
  std::string text;
  for (const std::string& line : lines_of(read_file(name))) {
    if (!text.empty() && std::stoi(line.substr(0, 4)) < kShortStationFirstYear) {
      text += line.substr(0, 4);
      for (int m = 0; m < 12; ++m) text += " -999.9";
    } else {
      text += line;
    }
    text += "\n";
  }
  write_file(name, text);
}

TEST(MonthlytempEndToEnd, DefaultPackageWritesTheBreakListTheListingAndTheTFiles) {
  netgen::NetworkPlan plan = small_network(3);
  plan.daily_files = false;
  check_default_package(kMonthlytemp, monthlytemp_answers(plan, {}), plan, {"t"});
}

TEST(MonthlytempEndToEnd, EveryFileInItsLayout) {
  ScratchDir dir;
  write_varied_network(false);
  const netgen::NetworkPlan plan = varied_network(false);
  const std::set<std::string> given = files_here();
  ASSERT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_monthly_item())), 0) << read_file("Error message.txt");

  // The break list (its record lengths are checked as it is read): breaks and
  // list entries where they were planted, and the short station untreated.
  const auto blocks = check_monthly_result_files(plan, given);
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
  EXPECT_GT(blocks.at(2).break_count, 0);
  EXPECT_GT(blocks.at(1).entry_count, 0);
  EXPECT_EQ(blocks.at(kShortStation).break_count, -1);
  EXPECT_EQ(blocks.at(kShortStation).treated_first, kShortStationFirstYear);
  EXPECT_EQ(blocks.at(kShortStation).homog_last, 0);
}

// dailytemp with monthly input reads the same monthly files (and the daily
// files beside them): every monthly result must be the same to the byte.
TEST(MonthlytempEndToEnd, SameMonthlyResultsAsDailytempWithMonthlyInput) {
  for (const bool outliers : {true, false}) {
    SCOPED_TRACE(outliers ? "outlier filtering" : "no outlier filtering");
    check_same_monthly_results(kDailytemp, kMonthlytemp, varied_network(true), [] { write_varied_network(true); },
                               outliers);
  }
}

TEST(MonthlytempEndToEnd, OpensNoDailyFile) {
  ScratchDir dir;
  const netgen::NetworkPlan plan = small_network(5);
  netgen::write_network(plan);  // daily files beside the monthly ones
  netgen::write_attab();
  const ObservedRun run = run_observed(monthlytemp_main, monthlytemp_answers(plan, every_monthly_item()));
  ASSERT_EQ(run.status, 0) << read_file("Error message.txt");
  std::vector<std::string> expected = {"attab.dat"};
  for (int s = 1; s <= plan.station_count; ++s) expected.push_back(station_file_name("etest", s, ""));
  EXPECT_EQ(run.read, expected);
  for (int s = 1; s <= plan.station_count; ++s)
    for (const char* letter : {"d", "u", "v", "k"})
      EXPECT_FALSE(run.opened.count(station_file_name("etest", s, letter)));
}

TEST(MonthlytempFailedRuns, BadInputStopsTheRunBeforeAnyResult) {
  // Station 3's file (year index 10 is line 11) or "attab.dat".
  const std::string station_3 = "etest03.txt";
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string message;
  };
  const Case cases[] = {
      {"missing station file", [&] { fs::remove(station_3); }, "  Unexpected EOF in series:  3 0\n"},
      {"short station file",
       [&] {
         const auto lines = lines_of(read_file(station_3));
         std::string text;
         for (std::size_t i = 0; i + 1 < lines.size(); ++i) text += lines[i] + "\n";
         write_file(station_3, text);
       },
       "  Unexpected EOF in series:  3 40\n"},
      {"long station file",
       [&] { write_file(station_3, read_file(station_3) + lines_of(read_file(station_3)).back() + "\n"); },
       "  Longer file than expected, series : 3\n"},
      {"wrong year", [&] { write_file(station_3, with_item(read_file(station_3), 10, 0, "1961")); },
       "  Error when the input file is readetest03.txt 3 10\n"},
      {"unreadable value", [&] { write_file(station_3, with_item(read_file(station_3), 10, 3, "x.y")); },
       "  Error when the input file is readetest03.txt 3 10\n"},
      {"short attab.dat", shorten_attab, "  Unexpected EOF in reading attab.dat\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const netgen::NetworkPlan plan = write_monthly_network(7);
    // What an earlier run left: every result file it may write, and its line.
    write_file("Control message.txt", "an earlier run\n");
    write_file("etestbrk.txt", "an earlier break list\n");
    write_file("etestr1.dat", "an earlier listing\n");
    for (int s = 1; s <= plan.station_count; ++s)
      for (const char* letter : {"s", "t", "h", "i", "j", "b", "f"})
        write_file(station_file_name("etest", s, letter), "an earlier result\n");
    c.setup();
    const auto before = directory_contents();
    EXPECT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_monthly_item())), 1);
    EXPECT_EQ(read_file("Error message.txt"), c.message);
    auto after = directory_contents();
    after.erase("Error message.txt");
    EXPECT_TRUE(after == before);  // nothing written, nothing made (the missing file not either)
  }
}

TEST(MonthlytempFailedRuns, ADirectoryInPlaceOfATFile) {
  ScratchDir dir;
  const netgen::NetworkPlan plan = write_monthly_network(7);
  fs::create_directory("etest03t.txt");
  EXPECT_EQ(run_monthlytemp(monthlytemp_answers(plan, {})), 1);
  EXPECT_EQ(read_file("Error message.txt"), "  I/O error in writing the results, series:  3\n");
  EXPECT_FALSE(file_exists("Control message.txt"));
  // The blocks up to the failing station's, which is written before its files.
  const auto blocks = parse_break_list(read_file("etestbrk.txt"));
  EXPECT_EQ(blocks.size(), 3u);
  EXPECT_TRUE(fs::is_empty("etest03t.txt"));
}

TEST(MonthlytempEndToEnd, RunsAreReproducible) {
  // Two runs give the same bytes, and so does a run restricted to one
  // processor (the solver then works with one thread instead of several).
  const bool have_taskset = std::system("taskset -c 0 true > /dev/null 2>&1") == 0;
  std::map<std::string, std::string> first;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ScratchDir dir;
    netgen::NetworkPlan plan = small_network(29);
    plan.daily_files = false;
    plan.station_count = 30;
    plan.year_count = 60;
    plan.steps = {{4, 18, 3, 1.0f}, {12, 40, 8, -1.2f}, {20, 30, 1, 0.8f}};
    netgen::write_network(plan);
    netgen::write_attab();
    const std::string prefix = (run == 2 && have_taskset) ? "taskset -c 0 " : "";
    ASSERT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_monthly_item()), prefix), 0);
    const auto contents = directory_contents();
    if (run == 0)
      first = contents;
    else
      EXPECT_TRUE(contents == first);
  }
}

}  // namespace
}  // namespace homog
