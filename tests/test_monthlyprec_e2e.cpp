// monthlyprec end to end: generated precipitation networks of monthly files
// through a scripted dialogue, one season and two; the result files in their
// layouts, the same files as dailyprec with monthly input, the planted factor
// steps, no daily file whatever the answers, and the runs that stop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monthlyprec.h"
#include "netgen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The precipitation network of the end-to-end tests without its daily files.
netgen::NetworkPlan monthly_network(std::uint32_t seed) {
  netgen::NetworkPlan plan = precipitation_network(seed);
  plan.daily_files = false;
  return plan;
}

std::set<std::string> names_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, text] : files) names.insert(name);
  return names;
}

// The break list, the listing and the files of the letters for every station.
std::set<std::string> result_files(int station_count, std::initializer_list<const char*> letters) {
  std::set<std::string> names = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= station_count; ++s)
    for (const char* letter : letters) names.insert(station_file_name("etest", s, letter));
  return names;
}

// The snowy seasons of the runs: none and one of ten months give one season
// (one factor a break line), November to March two.
struct SeasonCase {
  const char* name;
  int first_snowy_month, last_snowy_month;
  int factors;
};
const SeasonCase kSeasonCases[] = {
    {"no snowy season", 0, 0, 1},
    {"a snowy season of ten months is not treated apart", 1, 10, 1},
    {"November to March", 11, 3, 2},
};

PrecipitationOptions options_of(const SeasonCase& c, bool all_items) {
  PrecipitationOptions o;
  o.first_snowy_month = c.first_snowy_month;
  o.last_snowy_month = c.last_snowy_month;
  o.all_items = all_items;
  o.one_column = all_items;
  return o;
}

// ------------------------------------------------------------ completed runs

TEST(MonthlyprecEndToEnd, DefaultPackageWritesTheBreakListTheListingAndTheTFiles) {
  check_precipitation_default_package(kMonthlyprec, monthlyprec_answers, monthly_network(3), {"t"});
}

TEST(MonthlyprecEndToEnd, EveryFileInItsLayout) {
  for (const SeasonCase& c : kSeasonCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_varied_network(false);
    const netgen::NetworkPlan plan = varied_network();
    write_file("Control message.txt", "an earlier run\n");
    const std::set<std::string> given = files_here();
    ASSERT_EQ(run_binary(kMonthlyprec, monthlyprec_answers(plan, options_of(c, true))), 0) << read_file("Error message.txt");
    EXPECT_EQ(names_of(files_written(given)),
              result_files(plan.station_count, {"s", "t", "h", "i", "j", "x"}));
    std::map<int, FactorBlock> blocks;
    check_precipitation_monthly_files(plan, c.factors, blocks);
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
    // The short station's j and x hold its name alone (checked above).
    check_varied_network_blocks(blocks);
  }
}

// ---------------------------------------------------- the same as dailyprec

// dailyprec with monthly input (its daily files beside the monthly ones) and
// monthlyprec on the same monthly files and "attab.dat", with matching
// answers: every file monthlyprec writes is dailyprec's, byte for byte, with
// the same lines appended to "Control message.txt", and dailyprec writes no
// other file but its daily ones. `daily_answers` and `monthly_answers` are the
// two dialogues; `write_inputs` writes the network (with daily files where
// dailyprec needs them).
void check_same_as_dailyprec(const std::function<void()>& write_inputs, const std::string& daily_answers,
                             const std::string& monthly_answers, const std::set<char>& daily_letters,
                             std::size_t expected_files) {
  std::map<std::string, std::string> inputs, daily_results;
  {
    ScratchDir dir;
    write_inputs();
    write_file("Control message.txt", "an earlier run\n");
    const std::set<std::string> given = files_here();
    for (const std::string& name : given) {
      const bool daily_file = name.size() == 12 && name.substr(7) == "d.txt";
      if (!daily_file && name != "Control message.txt") inputs[name] = read_file(name);
    }
    ASSERT_EQ(run_binary(kDailyprec, daily_answers), 0) << read_file("Error message.txt");
    daily_results = files_written(given);
    daily_results["Control message.txt"] = read_file("Control message.txt");
  }
  ScratchDir dir;
  for (const auto& [name, text] : inputs) write_file(name, text);
  write_file("Control message.txt", "an earlier run\n");
  const std::set<std::string> given = files_here();
  ASSERT_EQ(run_binary(kMonthlyprec, monthly_answers), 0) << read_file("Error message.txt");
  std::map<std::string, std::string> results = files_written(given);
  results["Control message.txt"] = read_file("Control message.txt");

  EXPECT_EQ(results.size(), expected_files);
  for (const auto& [name, text] : results) EXPECT_TRUE(daily_results.count(name) && daily_results.at(name) == text) << name;
  for (const auto& [name, text] : daily_results)
    if (!results.count(name)) {
      const bool daily_result = name.size() == 12 && daily_letters.count(name[7]);
      EXPECT_TRUE(daily_result) << name;
    }
}

TEST(MonthlyprecEndToEnd, SameFilesAsDailyprecWithMonthlyInput) {
  // Every item and the one-column files: i is slot 5 here, 6 there; dailyprec
  // also writes z and k.
  for (const SeasonCase& c : kSeasonCases) {
    SCOPED_TRACE(c.name);
    PrecipitationOptions o = options_of(c, true);
    const std::string monthly = monthlyprec_answers(varied_network(), o);
    o.monthly_input = true;
    const std::string daily = dailyprec_answers(varied_network(), o);
    const int S = varied_network().station_count;
    check_same_as_dailyprec([] { write_varied_network(true); }, daily, monthly, {'z', 'k'}, 2 + 6 * S + 1);
  }
}

TEST(MonthlyprecEndToEnd, SameFilesAsDailyprecOnTheBenchmarkNetwork) {
  // 20 monthly series without daily files: dailyprec's daily items off (no z,
  // no one-column files), i asked in its slot of each program.
  // The benchmark series sit beside the checkout where they are shared.
  const fs::path data = fs::path(HOMOG_SOURCE_DIR) / ".." / "shared" / "data" / "ptest";
  if (!fs::exists(data)) GTEST_SKIP() << data << " is not there";
  const auto copy_inputs = [&] {
    for (const auto& e : fs::directory_iterator(data)) fs::copy_file(e.path(), e.path().filename());
  };
  const std::string network = "ptest\n20\n1951\n60\n";
  for (const SeasonCase& c : kSeasonCases) {
    SCOPED_TRACE(c.name);
    std::string season = std::to_string(c.first_snowy_month) + "\n";
    if (c.first_snowy_month != 0) season += std::to_string(c.last_snowy_month) + "\n";
    const std::string daily = network + season + "Y\nY\nN\nY\nY\nY\nY\nN\nY\nY\nN\n";
    const std::string monthly = network + season + "Y\nN\nY\nY\nY\nY\nY\nY\nN\n";
    check_same_as_dailyprec(copy_inputs, daily, monthly, {}, 2 + 4 * 20 + 1);
  }
}

// ------------------------------------------------------------ planted steps

// A factor step of 1.3 after December of year index 25 in station 3 on every
// month (or on November to March only): found within 12 months with its
// factors, and removed: in the t series the station's ratio to the mean of
// the other stations is the same before and after it, within 5 %, where in
// the input it changes by the factor.
TEST(MonthlyprecEndToEnd, PlantedStepFoundAndRemoved) {
  struct Case {
    const char* name;
    bool two_seasons;
    bool snowy_months_only;
    float expected_factor[2];
  };
  const Case cases[] = {
      {"all months, one season", false, false, {1.3f, 0.0f}},
      {"all months, two seasons", true, false, {1.3f, 1.3f}},
      {"November to March, two seasons", true, true, {1.0f, 1.3f}},
  };
  constexpr int kStation = 3;
  constexpr int kYearIndex = 25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    netgen::NetworkPlan plan = monthly_network(1);
    plan.missing_day_rate = 0.0;
    plan.missing_month_rate = 0.0;
    plan.factor_steps = {
        {kStation, kYearIndex * 12, 1.3f, c.snowy_months_only ? netgen::snowy_season_months() : std::vector<int>{}}};
    netgen::write_network(plan);
    netgen::write_attab();
    ASSERT_EQ(run_binary(kMonthlyprec, monthlyprec_answers(plan, snowy_season(c.two_seasons))), 0)
        << read_file("Error message.txt");
    const auto blocks = parse_factor_break_list(read_file("etestbrk.txt"), c.two_seasons ? 2 : 1);
    const FactorBreak* found = nullptr;
    for (const FactorBreak& r : blocks.at(kStation).breaks) {
      const int position = (r.year - plan.start_year) * 12 + r.month;
      if (std::abs(position - kYearIndex * 12) <= 12) found = &r;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->factor_1, c.expected_factor[0], 0.1f);
    if (c.two_seasons) {
      EXPECT_NEAR(found->factor_2, c.expected_factor[1], 0.1f);
    }

    // The ratio of the station's sums to the others' mean sums over the
    // months the step acts on, in the years before it and in those after.
    const std::vector<int> months = c.snowy_months_only ? netgen::snowy_season_months() : std::vector<int>{};
    auto acts_on = [&](int m) { return months.empty() || std::find(months.begin(), months.end(), m) != months.end(); };
    auto ratio = [&](const char* letter, int first_index, int last_index) {
      double own = 0.0, others = 0.0;
      for (int s = 1; s <= plan.station_count; ++s) {
        const auto lines = lines_of(read_file(station_file_name("etest", s, letter)));
        for (int i = first_index; i <= last_index; ++i) {
          // The monthly file is free format: year and twelve values.
          std::istringstream in(lines.at(i));
          int year = 0;
          in >> year;
          for (int m = 1; m <= 12; ++m) {
            float v = 0.0f;
            in >> v;
            if (!acts_on(m)) continue;
            (s == kStation ? own : others) += v;
          }
        }
      }
      return own / (others / (plan.station_count - 1));
    };
    const double input_change = ratio("", kYearIndex + 1, plan.year_count) / ratio("", 1, kYearIndex);
    const double result_change = ratio("t", kYearIndex + 1, plan.year_count) / ratio("t", 1, kYearIndex);
    EXPECT_GT(input_change, 1.15);
    EXPECT_NEAR(result_change, 1.0, 0.05);
  }
}

TEST(MonthlyprecEndToEnd, RunsAreReproducible) {
  check_precipitation_reproducible(kMonthlyprec, monthlyprec_answers, monthly_network(29));
}

// No daily file is opened (daily files lie beside the monthly ones) and no z
// or k file is written, whatever the items and the one-column answer.
TEST(MonthlyprecEndToEnd, OpensNoDailyFileWhateverTheAnswers) {
  const netgen::NetworkPlan plan = precipitation_network(5);
  PrecipitationOptions one_column;
  one_column.one_column = true;
  PrecipitationOptions items_only = snowy_season(true);
  items_only.all_items = true;
  PrecipitationOptions every_item = items_only;
  every_item.one_column = true;
  PrecipitationOptions every_item_one_season = every_item;
  every_item_one_season.first_snowy_month = 0;
  for (const PrecipitationOptions& o : {PrecipitationOptions{}, one_column, items_only, every_item, every_item_one_season}) {
    const std::string answers = monthlyprec_answers(plan, o);
    SCOPED_TRACE(answers);
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    const ObservedRun run = run_observed(monthlyprec_main, answers);
    ASSERT_EQ(run.status, 0) << read_file("Error message.txt");
    std::vector<std::string> expected = {"attab.dat"};
    for (int s = 1; s <= plan.station_count; ++s) expected.push_back(station_file_name("etest", s, ""));
    EXPECT_EQ(run.read, expected);
    for (int s = 1; s <= plan.station_count; ++s)
      for (const char* letter : {"d", "z", "k"}) {
        EXPECT_FALSE(run.opened.count(station_file_name("etest", s, letter))) << s << letter;
        if (*letter != 'd') {
          EXPECT_FALSE(file_exists(station_file_name("etest", s, letter))) << s << letter;
        }
      }
    EXPECT_EQ(run.opened.count(station_file_name("etest", 1, "x")), o.one_column ? 1u : 0u);
    EXPECT_EQ(run.opened.count(station_file_name("etest", 1, "i")), o.all_items ? 1u : 0u);
  }
}

// ------------------------------------------------------------- failed runs

// What an earlier run left: every result file a run may write.
void leave_earlier_results(int station_count) {
  write_file("etestbrk.txt", "an earlier break list\n");
  write_file("etestr1.dat", "an earlier listing\n");
  for (int s = 1; s <= station_count; ++s)
    for (const char* letter : {"s", "t", "h", "i", "j", "x"})
      write_file(station_file_name("etest", s, letter), "an earlier result\n");
}

TEST(MonthlyprecFailedRuns, EveryFailureEndsWithStatusOneAndItsMessage) {
  const netgen::NetworkPlan plan = monthly_network(3);
  const int S = plan.station_count;
  Options all;
  all.all_items = true;
  all.one_column = true;
  // Two seasons; the options of a case give the items.
  const AnswersFor answers_for = [](const netgen::NetworkPlan& p, const Options& o) {
    PrecipitationOptions q = snowy_season(true);
    q.all_items = o.all_items;
    q.one_column = o.one_column;
    return monthlyprec_answers(p, q);
  };
  const std::string station_3 = station_file_name("etest", 3, "");
  // The bad inputs leave the earlier results as they were (the runner checks
  // every file present before the run) and write none.
  const std::vector<FailingCase> cases = {
      {"completed run", [] {}, 0, Said::nothing, "", Results::complete, false, false, all},
      {"missing station file",
       [&] {
         leave_earlier_results(S);
         fs::remove(station_3);
       },
       1, Said::error_file, "  Unexpected EOF in series:  3 0\n", Results::none, false, false, all},
      {"short station file",
       [&] {
         leave_earlier_results(S);
         write_file(station_3, without_last_line(read_file(station_3)));
       },
       1, Said::error_file, "  Unexpected EOF in series:  3 50\n", Results::none, false, false, all},
      {"longer station file",
       [&] {
         leave_earlier_results(S);
         write_file(station_3, read_file(station_3) + lines_of(read_file(station_3)).back() + "\n");
       },
       1, Said::error_file, "  Longer file than expected, series : 3\n", Results::none, false, false, all},
      {"wrong year",
       [&] {
         leave_earlier_results(S);
         write_file(station_3, with_item(read_file(station_3), 10, 0, "1961"));
       },
       1, Said::error_file, "  Error when the input file is readetest03.txt 3 10\n", Results::none, false, false,
       all},
      {"short attab.dat",
       [&] {
         leave_earlier_results(S);
         shorten_attab();
       },
       1, Said::error_file, "  Unexpected EOF in reading attab.dat\n", Results::none, false, false, all},
      // The break list keeps the blocks up to the failing station's, which is
      // written before its files; the s file before the t file is there.
      {"t file a directory", [] { block_with_directory("etest04t.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  4\n", Results::partial, false, false, all, "",
       [] {
         EXPECT_EQ(parse_factor_break_list(read_file("etestbrk.txt"), 2).size(), 4u);
         EXPECT_TRUE(file_exists("etest04s.txt"));
         EXPECT_TRUE(file_exists("etest03x.txt"));
         EXPECT_FALSE(file_exists("etest04h.txt"));
         EXPECT_FALSE(file_exists("etest05s.txt"));
       }},
      {"break list on a full device", [] { point_at_full_device("etestbrk.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  1\n", Results::partial, true},
      {"Control message.txt a directory",
       [] {
         fs::remove("Control message.txt");
         block_with_directory("Control message.txt");
       },
       1, Said::both, "  I/O error in writing Control message.txt\n", Results::complete, false, false, all},
  };
  check_failing_cases(kMonthlyprec, answers_for, plan, cases);
}

}  // namespace
}  // namespace homog
