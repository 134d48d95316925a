// monthlytmin end to end: generated minimum-temperature networks of monthly
// files through a scripted dialogue; the result files in their layouts, the
// same files as dailytmin with monthly input where no month needs the gap
// filling before the final loop, the dialogue of monthlytemp, the planted
// steps, and the runs that stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "monthlytmin.h"
#include "netgen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;
namespace fs = std::filesystem;

// "etest", 8 stations, 40 years from 1951, minimum temperature, monthly
// files only.
netgen::NetworkPlan tmin_network(std::uint32_t seed) { return small_tmin_network(seed, false); }

int run_monthlytmin(const std::string& answers) { return run_binary(kMonthlytmin, answers); }
std::string answers_for(const netgen::NetworkPlan& plan, const Options& o) { return monthlytmin_answers(plan, o); }

std::set<std::string> names_written(const std::set<std::string>& given) {
  std::set<std::string> names;
  for (const auto& [name, text] : files_written(given)) names.insert(name);
  return names;
}

TEST(MonthlytminEndToEnd, DefaultPackageWritesTheBreakListTheListingAndTheTFiles) {
  check_default_package(kMonthlytmin, answers_for(tmin_network(3), {}), tmin_network(3), {"t"}, kLevelOnly);
}

// Steps in stations 2 and 5, an outlier month in station 1, missing months.
TEST(MonthlytminEndToEnd, EveryFileInItsLayout) {
  netgen::NetworkPlan plan = tmin_network(5);
  plan.missing_month_rate = 0.02;
  plan.steps = {{2, 22, 6, 1.2f}, {5, 15, 11, -1.0f}};
  plan.outlier_months = {(25 - 1) * 12 + 3};
  for (const bool outliers : {true, false}) {
    SCOPED_TRACE(outliers ? "outlier filtering" : "no outlier filtering");
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    const std::set<std::string> given = files_here();
    ASSERT_EQ(run_monthlytmin(answers_for(plan, every_monthly_item(outliers))), 0) << read_file("Error message.txt");
    // Break records of 18 characters, checked as the list is read.
    const auto blocks = check_monthly_result_files(plan, given, kLevelOnly);
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
    EXPECT_GT(blocks.at(2).break_count, 0);
    EXPECT_GT(blocks.at(5).break_count, 0);
    if (outliers) {
      EXPECT_GT(blocks.at(1).entry_count, 0);  // the planted outlier month
    }
  }
}

// Without missing months and without outlier filtering no month of a period
// has a flag above 6, so the gap filling before the final loop gives back
// the pre-homogenisation's table: every monthly result of dailytmin with
// monthly input is monthlytmin's, to the byte.
TEST(MonthlytminEndToEnd, SameMonthlyResultsAsDailytminWithMonthlyInput) {
  netgen::NetworkPlan plan = small_network(3);
  plan.element = netgen::Element::minimum_temperature;
  plan.missing_month_rate = 0.0;
  plan.missing_day_rate = 0.0;
  plan.steps = {{2, 22, 6, 1.2f}, {5, 15, 11, -1.0f}, {7, 30, 2, 0.9f}};
  const auto results = check_same_monthly_results(
      kDailytmin, kMonthlytmin, plan,
      [&] {
        netgen::write_network(plan);
        netgen::write_attab();
      },
      false);
  // The premise: no listed month, and no month of code 4 or 5 (flag 8 or 9)
  // in a station's treated years.
  ASSERT_TRUE(results.count("etestbrk.txt"));
  const auto blocks = parse_break_list(results.at("etestbrk.txt"), kLevelOnly);
  int breaks = 0;
  for (const auto& [s, b] : blocks) {
    SCOPED_TRACE("station " + std::to_string(s));
    EXPECT_EQ(b.entry_count, 0);
    breaks += std::max(0, b.break_count);
    const auto indicators = lines_of(results.at(station_file_name("etest", s, "i")));
    for (int year = b.treated_first; b.treated_last != 0 && year <= b.treated_last; ++year)
      for (const int code : codes(indicators.at(year - plan.start_year + 1))) EXPECT_LT(code, 4) << year;
  }
  EXPECT_GE(breaks, 3);
}

// A planted step of 1.5 is found within 12 months with its size and removed;
// a network without steps gets few small breaks.
TEST(MonthlytminEndToEnd, PlantedStepFoundAndNoneInvented) {
  check_planted_step(kMonthlytmin, answers_for, tmin_network(11), kLevelOnly);
  check_few_breaks(kMonthlytmin, answers_for, tmin_network(17), kLevelOnly);
}

TEST(MonthlytminEndToEnd, RunsAreReproducible) {
  netgen::NetworkPlan plan = tmin_network(29);
  plan.station_count = 30;
  plan.year_count = 60;
  plan.missing_month_rate = 0.01;
  plan.steps = {{4, 18, 3, 1.0f}, {12, 40, 8, -1.2f}, {20, 30, 1, 0.8f}};
  check_reproducible(kMonthlytmin, answers_for(plan, every_monthly_item()), plan);
}

// The dialogue of monthlytemp, prompt for prompt: the same answers give the
// same console, the same status and files of the same names.
TEST(MonthlytminDialogue, SameAsMonthlytemp) {
  const netgen::NetworkPlan plan = tmin_network(7);
  const std::string network = "etest\n8\n1951\n40\n";
  const std::string every = answers_for(plan, every_monthly_item());
  struct Case {
    const char* name;
    std::string answers;
    int status;
  };
  const Case cases[] = {
      {"default package", answers_for(plan, {}), 0},
      {"every item", every, 0},
      {"some items", network + "Y\nN\nN\nN\nY\nN\nY\nN\nY\nY\nN\n", 0},
      {"input not confirmed", network + "N\n" + every, 0},
      {"output list not confirmed", network + "Y\nY\nN\nY\nY\nY\nY\nY\nY\nN\nY\nN\n", 0},
      {"refused answers", "../ab\nab/cd\netest\n3\n100\nx\n8\n1099\n2011\n1951\n9\n201\n40\ny\nYes\nN\nmaybe\nY\nY\n",
       0},
      {"end of input in the items", network + "Y\nY\nN\nY\nY\n", 1},
      {"end of input at the start", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string console[2];
    std::set<std::string> written[2];
    const char* programs[2] = {kMonthlytemp, kMonthlytmin};
    for (int k = 0; k < 2; ++k) {
      ScratchDir dir;
      netgen::write_network(plan);
      netgen::write_attab();
      const std::set<std::string> given = files_here();
      EXPECT_EQ(run_binary(programs[k], c.answers), c.status) << programs[k];
      console[k] = read_file("console.out");
      written[k] = names_written(given);
    }
    EXPECT_EQ(console[1], console[0]);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_NE(console[0], "");
  }
}

// No daily file is opened (daily files lie beside the monthly ones) and no
// u, v or k file is written, whatever the items and the one-column answer.
TEST(MonthlytminEndToEnd, OpensNoDailyFileWhateverTheAnswers) {
  netgen::NetworkPlan plan = tmin_network(5);
  plan.daily_files = true;
  Options one_column;
  one_column.one_column = true;
  Options items_only = every_monthly_item();
  items_only.one_column = false;
  const Options answer_sets[] = {{}, one_column, items_only, every_monthly_item(), every_monthly_item(false)};
  for (const Options& o : answer_sets) {
    SCOPED_TRACE(answers_for(plan, o));
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    const ObservedRun run = run_observed(monthlytmin_main, answers_for(plan, o));
    ASSERT_EQ(run.status, 0) << read_file("Error message.txt");
    std::vector<std::string> expected = {"attab.dat"};
    for (int s = 1; s <= plan.station_count; ++s) expected.push_back(station_file_name("etest", s, ""));
    EXPECT_EQ(run.read, expected);
    for (int s = 1; s <= plan.station_count; ++s)
      for (const char* letter : {"d", "u", "v", "k"}) {
        EXPECT_FALSE(run.opened.count(station_file_name("etest", s, letter))) << s << letter;
        if (*letter != 'd') {
          EXPECT_FALSE(file_exists(station_file_name("etest", s, letter))) << s << letter;
        }
      }
    EXPECT_EQ(run.opened.count(station_file_name("etest", 1, "j")), o.one_column ? 1u : 0u);
  }
}

// What an earlier run left: every result file a run may write.
void leave_earlier_results() {
  write_file("etestbrk.txt", "an earlier break list\n");
  write_file("etestr1.dat", "an earlier listing\n");
  for (int s = 1; s <= 8; ++s)
    for (const char* letter : {"s", "t", "h", "i", "j", "b", "f"})
      write_file(station_file_name("etest", s, letter), "an earlier result\n");
}

TEST(MonthlytminFailedRuns, EveryFailureEndsWithStatusOneAndItsMessage) {
  const Options all = every_monthly_item();
  const std::string station_3 = station_file_name("etest", 3, "");
  auto cut_last_line = [](const std::string& name) {
    const auto lines = lines_of(read_file(name));
    std::string text;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) text += lines[i] + "\n";
    write_file(name, text);
  };
  // The bad inputs leave the earlier results as they were (the runner checks
  // every file present before the run) and write none.
  std::vector<FailingCase> cases = {
      {"completed run", [] {}, 0, Said::nothing, "", Results::complete},
      {"missing station file",
       [&] {
         leave_earlier_results();
         fs::remove(station_3);
       },
       1, Said::error_file, "  Unexpected EOF in series:  3 0\n", Results::none, false, false, all},
      {"short station file",
       [&] {
         leave_earlier_results();
         cut_last_line(station_3);
       },
       1, Said::error_file, "  Unexpected EOF in series:  3 40\n", Results::none, false, false, all},
      {"wrong year",
       [&] {
         leave_earlier_results();
         write_file(station_3, with_item(read_file(station_3), 10, 0, "1961"));
       },
       1, Said::error_file, "  Error when the input file is readetest03.txt 3 10\n", Results::none, false, false,
       all},
      {"short attab.dat",
       [] {
         leave_earlier_results();
         shorten_attab();
       },
       1, Said::error_file, "  Unexpected EOF in reading attab.dat\n", Results::none, false, false, all},
  };
  for (FailingCase& c : output_failure_cases(all, kLevelOnly, "t")) cases.push_back(std::move(c));
  check_failing_cases(kMonthlytmin, answers_for, tmin_network(3), cases);
}

}  // namespace
}  // namespace homog
