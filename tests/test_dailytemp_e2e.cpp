// dailytemp end to end: generated networks through a scripted dialogue, and
// the result files checked against each other and against the planted steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "netgen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;
namespace fs = std::filesystem;

int run_dailytemp(const std::string& answers, const std::string& prefix = "") {
  return run_binary(kDailytemp, answers, prefix);
}
int run_dailytemp_limited(const std::string& answers, int resource, rlim_t limit) {
  return run_binary_limited(kDailytemp, answers, resource, limit);
}

std::string answers_for(const netgen::NetworkPlan& plan, const Options& o) { return dailytemp_answers(plan, o); }

TEST(DailytempEndToEnd, DefaultPackage) {
  test::ScratchDir dir;
  const netgen::NetworkPlan plan = small_network(3);
  netgen::write_network(plan);
  netgen::write_attab();
  test::write_file("Control message.txt", "an earlier run\n");
  ASSERT_EQ(run_dailytemp(answers_for(plan, {})), 0) << read_file("Error message.txt");
  EXPECT_EQ(read_file("Control message.txt"), "an earlier run\n\n etest homogenisation has been completed.\n");
  // The default package: the listing, t and v files and the break list.
  const std::set<std::string> made = files_here();
  for (int s = 1; s <= plan.station_count; ++s) {
    for (const char* letter : {"t", "v"}) EXPECT_TRUE(made.count(station_file_name("etest", s, letter)));
    for (const char* letter : {"s", "h", "i", "u", "j", "k", "b", "f"})
      EXPECT_FALSE(made.count(station_file_name("etest", s, letter)));
  }
  EXPECT_TRUE(made.count("etestbrk.txt"));
  EXPECT_FALSE(made.count("Error message.txt"));
  EXPECT_EQ(lines_of(read_file("etestr1.dat")).size(),
            static_cast<std::size_t>(plan.station_count * (plan.station_count + 2)));
  EXPECT_EQ(parse_break_list(read_file("etestbrk.txt")).size(), static_cast<std::size_t>(plan.station_count));
}

TEST(DailytempEndToEnd, EveryFileInBothInputModes) {
  for (const bool monthly_input : {false, true}) {
    for (const bool outliers : {true, false}) {
      SCOPED_TRACE(std::string(monthly_input ? "monthly input" : "daily input") + (outliers ? ", outliers" : ""));
      test::ScratchDir dir;
      netgen::NetworkPlan plan = small_network(5);
      // From 1800 (a 29-day February) through 1900 (28 days).
      plan.start_year = 1800;
      plan.year_count = 101;
      plan.missing_day_rate = 0.03;
      plan.steps = {{2, 22, 6, 1.2f}, {5, 15, 11, -1.0f}};
      netgen::write_network(plan);
      netgen::write_attab();
      Options o;
      o.monthly_input = monthly_input;
      o.outlier_filtering = outliers;
      o.all_items = true;
      o.one_column = true;
      ASSERT_EQ(run_dailytemp(answers_for(plan, o)), 0) << read_file("Error message.txt");
      check_result_files(plan, true);
    }
  }
}

TEST(DailytempEndToEnd, PlantedStepIsFoundAndRemoved) {
  check_planted_step(kDailytemp, answers_for, small_network(11));
}

TEST(DailytempEndToEnd, NetworkWithoutStepsHasFewBreaks) {
  check_few_breaks(kDailytemp, answers_for, small_network(17));
}

TEST(DailytempEndToEnd, OutlierMonthIsListedAndBlanked) {
  test::ScratchDir dir;
  netgen::NetworkPlan plan = small_network(23);
  plan.outlier_months = {(20 - 1) * 12 + 7};  // July of year index 20 in station 1
  netgen::write_network(plan);
  netgen::write_attab();
  Options o;
  o.all_items = true;
  ASSERT_EQ(run_dailytemp(answers_for(plan, o)), 0) << read_file("Error message.txt");
  const StationBlock b = parse_break_list(read_file("etestbrk.txt")).at(1);
  bool listed = false;
  for (const auto& e : b.entries) listed |= e[0] == plan.start_year + 19 && e[1] == 7;
  EXPECT_TRUE(listed);
  const auto s1 = lines_of(read_file(station_file_name("etest", 1, "s")));
  EXPECT_EQ(series_values(s1[20])[6], -999.9f);
  EXPECT_EQ(codes(lines_of(read_file(station_file_name("etest", 1, "i")))[20])[6], 4);
}

TEST(DailytempEndToEnd, RunsAreReproducible) {
  netgen::NetworkPlan plan = small_network(29);
  plan.station_count = 30;
  plan.year_count = 60;
  plan.steps = {{4, 18, 3, 1.0f}, {12, 40, 8, -1.2f}, {20, 30, 1, 0.8f}};
  Options o;
  o.all_items = true;
  o.one_column = true;
  check_reproducible(kDailytemp, answers_for(plan, o), plan);
}

TEST(DailytempEndToEnd, WriteErrorsAndReplacedFiles) {
  struct Case {
    const char* blocked;  // a directory in place of this file
    const char* message;
  };
  const Case cases[] = {
      {"etest02b.txt", "  I/O error in writing the results, series:  2\n"},
      {"etest03t.txt", "  I/O error in writing the results, series:  3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    test::ScratchDir dir;
    const netgen::NetworkPlan plan = small_network(31);
    netgen::write_network(plan);
    netgen::write_attab();
    test::write_file("etest01t.txt", std::string(200000, 'x'));  // an older result file
    fs::create_directory(c.blocked);
    Options o;
    o.all_items = true;
    EXPECT_EQ(run_dailytemp(answers_for(plan, o)), 1);
    EXPECT_EQ(read_file("Error message.txt"), c.message);
    EXPECT_FALSE(test::file_exists("Control message.txt"));
    if (std::string(c.blocked) == "etest03t.txt") {
      EXPECT_EQ(lines_of(read_file("etest01t.txt")).size(), 1u + plan.year_count);  // fully replaced
      EXPECT_EQ(parse_break_list(read_file("etestbrk.txt")).size(), 3u);  // up to the failing station
    }
  }
}

// ------------------------------------------------------------------ failed runs

// One table over the ways a run can fail: each ends with status 1 and says why
// where it can (check_failing_cases).
TEST(DailytempFailedRuns, EveryFailureEndsWithStatusOneAndItsMessage) {
  std::vector<FailingCase> cases = {
      {"completed run", [] {}, 0, Said::nothing, "", Results::complete},
      {"malformed daily file", [] { break_a_value("etest03d.txt"); }, 1, Said::error_file,
       "  Error when the input file is read", Results::none},
      {"short attab.dat", shorten_attab, 1, Said::error_file, "  Unexpected EOF in reading attab.dat\n",
       Results::none},
      {"Error message.txt and Control message.txt directories",
       [] {
         fs::remove("Control message.txt");
         block_with_directory("Control message.txt");
         block_with_directory("Error message.txt");
       },
       1, Said::standard_error, "  I/O error in writing Control message.txt\n", Results::complete},
      {"break list on a full device", [] { point_at_full_device("etestbrk.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  1\n", Results::partial, true},
      {"result file a directory", [] { block_with_directory("etest04t.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  4\n", Results::partial},
      {"memory exhausted", [] {}, 1, Said::error_file, "  Not enough memory for this network\n", Results::none,
       false, true},
  };
  for (FailingCase& c : message_file_failure_cases()) cases.push_back(std::move(c));
  check_failing_cases(kDailytemp, answers_for, small_network(3), cases);
}

// A disk that fills up inside the break list: the message names the station
// whose block failed, and the blocks before it are on disk.
TEST(DailytempFailedRuns, FullDiskInTheBreakListNamesItsStation) {
  test::ScratchDir dir;
  const netgen::NetworkPlan plan = small_network(3);
  netgen::write_network(plan);
  netgen::write_attab();
  // Only the break list is written: every item declined.
  std::string answers = answers_for(plan, {});
  const std::string package = "Y\nN\n";  // default package, no one-column files
  answers.replace(answers.size() - package.size(), package.size(), "N\nN\nN\nN\nN\nN\nN\nN\nN\nY\nN\n");
  ASSERT_EQ(run_dailytemp(answers), 0) << read_file("Error message.txt");
  ASSERT_EQ(files_written({}).size(), 1u + 2u * plan.station_count + 1u);  // inputs, attab.dat and the list
  const std::string full_list = read_file("etestbrk.txt");
  // The offset where each station's block starts.
  std::vector<std::size_t> block_start = {0};
  for (std::size_t at = full_list.find("\n\n"); at != std::string::npos; at = full_list.find("\n\n", at + 2))
    block_start.push_back(at + 2);
  ASSERT_EQ(block_start.size(), static_cast<std::size_t>(plan.station_count) + 1);
  // (The limit holds for "Error message.txt" too, so it must leave room for the
  // message; a full break list from its first block on is a case of the table.)
  for (const int station : {3, plan.station_count}) {
    SCOPED_TRACE(station);
    std::remove("etestbrk.txt");
    std::remove("Control message.txt");
    const std::size_t limit = block_start[station - 1] + 10;  // inside the station's header
    EXPECT_EQ(run_dailytemp_limited(answers, RLIMIT_FSIZE, limit), 1);
    EXPECT_EQ(read_file("Error message.txt"),
              "  I/O error in writing the results, series:  " + std::to_string(station) + "\n");
    const std::string list = read_file("etestbrk.txt");
    EXPECT_EQ(list, full_list.substr(0, limit));
    EXPECT_FALSE(test::file_exists("Control message.txt"));
  }
}

TEST(DailytempFailedRuns, UnreadableItemsStopTheRunBeforeAnyResult) {
  // Station 2's monthly or daily file with one item changed (year index 11,
  // March; in the daily file its 5th day) or with text after its last record.
  struct Case {
    const char* name;
    bool monthly_input;
    bool daily_file;  // the item is in the daily file (with monthly input: read beside it)
    const char* value;  // the item put in place of the value, or appended when `after_end`
    bool after_end;
    const char* message;  // empty: the value is readable and the run completes
  };
  const std::string monthly_error = "  Error when the input file is readetest02.txt 2 ";
  const std::string daily_error = "  Error when the input file is readetest02d.txt 2 ";
  const std::string beside_error = "  Error when daily data is readetest02d.txt 2 ";
  const std::vector<Case> cases = [&] {
    std::vector<Case> c;
    for (const char* v : {"1e30", "1e5", "-1e5", "100000.", "nan", "inf", "-Infinity", "'x"}) {
      c.push_back({v, true, false, v, false, "11\n"});
      c.push_back({v, false, true, v, false, "11 3\n"});
      c.push_back({v, true, true, v, false, "11 3\n"});
    }
    for (const char* v : {"'", "'abc", "1e30"}) {
      c.push_back({v, true, false, v, true, "41\n"});
      c.push_back({v, false, true, v, true, "41 13\n"});
    }
    for (const char* v : {"99999.9", "-99999.9"}) {
      c.push_back({v, true, false, v, false, ""});
      c.push_back({v, false, true, v, false, ""});
    }
    return c;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.daily_file ? " in the daily file" : " in the monthly file") +
                 (c.after_end ? " after the end" : "") + (c.monthly_input ? ", monthly input" : ", daily input"));
    test::ScratchDir dir;
    const netgen::NetworkPlan plan = small_network(37);
    netgen::write_network(plan);
    netgen::write_attab();
    test::write_file("Control message.txt", "an earlier run\n");
    const std::string file = station_file_name("etest", 2, c.daily_file ? "d" : "");
    const std::string text = read_file(file);
    const int line = c.daily_file ? 1 + 10 * 12 + 2 : 11;
    const int item = c.daily_file ? 2 + 4 : 1 + 2;
    test::write_file(file, c.after_end ? text + c.value + "\n" : with_item(text, line, item, c.value));
    const auto before = directory_contents();
    Options o;
    o.monthly_input = c.monthly_input;
    o.all_items = true;
    o.one_column = true;
    const int status = run_dailytemp(answers_for(plan, o));
    if (*c.message == '\0') {
      ASSERT_EQ(status, 0) << read_file("Error message.txt");
      EXPECT_EQ(read_file("Control message.txt"), "an earlier run\n\n etest homogenisation has been completed.\n");
      for (const auto& [name, contents] : directory_contents()) EXPECT_FALSE(holds_nan_or_inf(contents)) << name;
      continue;
    }
    EXPECT_EQ(status, 1);
    const std::string& prefix = !c.daily_file ? monthly_error : c.monthly_input ? beside_error : daily_error;
    EXPECT_EQ(read_file("Error message.txt"), prefix + c.message);
    // Nothing else changed: no result file, the control messages as they were.
    auto after = directory_contents();
    after.erase("Error message.txt");
    std::set<std::string> changed;
    for (const auto& [name, contents] : after)
      if (!before.count(name) || before.at(name) != contents) changed.insert(name);
    for (const auto& [name, contents] : before)
      if (!after.count(name)) changed.insert(name);
    EXPECT_EQ(changed, std::set<std::string>{});
  }
}

}  // namespace
}  // namespace homog
