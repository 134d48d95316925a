// dailyprec end to end: generated precipitation networks through a scripted
// dialogue, with daily and with monthly input, one season and two; the result
// files in their layouts and checked against each other, the planted factor
// steps, and the runs that stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netgen.h"
#include "program_runs.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;
namespace fs = std::filesystem;

int run_dailyprec(const std::string& answers, const std::string& prefix = "") {
  return run_binary(kDailyprec, answers, prefix);
}

// ------------------------------------------------------------ every file

// The items of a free-format record.
std::vector<float> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

// Every file of every station, and the rules that tie them together: the
// monthly files as in check_precipitation_monthly_files, z from the daily
// files (with daily input its complete months sum to h) and k from z.
void check_every_file(const netgen::NetworkPlan& plan, bool daily_input, int factors) {
  const int Y = plan.year_count;
  std::map<int, FactorBlock> blocks;
  check_precipitation_monthly_files(plan, factors, blocks);
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
  for (int s = 1; s <= plan.station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const FactorBlock& b = blocks.at(s);
    auto file = [&](const char* letter) { return lines_of(read_file(station_file_name("etest", s, letter))); };
    const auto hf = file("h");

    // z: every year from the daily file; k: its homogenised years, a day a
    // record.
    const auto df = file("d"), zf = file("z"), kf = file("k");
    ASSERT_EQ(zf.size(), 1u + 12 * Y);
    EXPECT_EQ(zf[0], df[0]);
    EXPECT_EQ(kf[0], df[0]);
    std::size_t k_line = 1;
    for (int r = 1; r <= 12 * Y; ++r) {
      const int year = plan.start_year + (r - 1) / 12;
      const int month = (r - 1) % 12 + 1;
      const int n = days_in(year, month);
      SCOPED_TRACE(std::to_string(year) + " " + std::to_string(month));
      ASSERT_TRUE(fits(zf[r], daily_record(n))) << zf[r];
      EXPECT_EQ(std::stoi(zf[r].substr(0, 4)), year);
      EXPECT_EQ(std::stoi(zf[r].substr(4, 3)), month);
      const std::vector<float> days = numbers_of(df[r]);
      ASSERT_EQ(days.size(), 2u + n);
      bool complete = true;
      float sum = 0.0f;
      for (int d = 0; d < n; ++d) {
        complete &= days[2 + d] > -0.1f;
        sum += std::stof(field(zf[r], 7, d));
      }
      if (daily_input && complete) {
        const float h = series_values(hf[year - plan.start_year + 1])[month - 1];
        EXPECT_NEAR(sum, h, 0.05f * static_cast<float>(n + 1));
      }
      if (b.homog_last == 0 || year < b.homog_first || year > b.homog_last) continue;
      for (int d = 1; d <= n; ++d) {
        ASSERT_LT(k_line, kf.size());
        const std::string& k = kf[k_line++];
        ASSERT_TRUE(fits(k, kOneColumnDayRecord)) << k;
        EXPECT_EQ(k.substr(0, 7), zf[r].substr(0, 7));
        EXPECT_EQ(std::stoi(k.substr(7, 3)), d);
        const float z = std::stof(field(zf[r], 7, d - 1));
        EXPECT_EQ(std::stof(k.substr(10)), z < -0.1f ? -99.9f : z);
      }
    }
    EXPECT_EQ(k_line, kf.size());
  }
}

// The names of the files that a run with every item and the one-column files
// writes.
std::set<std::string> every_result_file(int station_count) {
  std::set<std::string> names = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= station_count; ++s)
    for (const char* letter : {"s", "t", "h", "i", "j", "x", "z", "k"}) names.insert(station_file_name("etest", s, letter));
  return names;
}

std::set<std::string> names_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, text] : files) names.insert(name);
  return names;
}

// The break list, the correlation listing and the t and z files.
TEST(DailyprecEndToEnd, DefaultPackage) {
  check_precipitation_default_package(kDailyprec, dailyprec_answers, precipitation_network(3), {"t", "z"});
}

TEST(DailyprecEndToEnd, EveryFileWithDailyAndMonthlyInputAndOneOrTwoSeasons) {
  struct Case {
    const char* name;
    int first_snowy_month, last_snowy_month;
    int factors;  // per break line: one season one, two seasons two
  };
  const Case cases[] = {
      {"no snowy season", 0, 0, 1},
      {"a snowy season of ten months is not treated apart", 1, 10, 1},
      {"a snowy season of ten months over the turn of the year", 12, 9, 1},
      {"November to March", 11, 3, 2},
      {"a snowy month widened to three", 6, 6, 2},
  };
  for (const bool daily_input : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (daily_input ? ", daily input" : ", monthly input"));
      ScratchDir dir;
      write_varied_network();
      const netgen::NetworkPlan plan = varied_network();
      write_file("Control message.txt", "an earlier run\n");
      const std::set<std::string> given = files_here();
      PrecipitationOptions o;
      o.first_snowy_month = c.first_snowy_month;
      o.last_snowy_month = c.last_snowy_month;
      o.monthly_input = !daily_input;
      o.all_items = true;
      o.one_column = true;
      ASSERT_EQ(run_dailyprec(dailyprec_answers(plan, o)), 0) << read_file("Error message.txt");
      const std::string control = read_file("Control message.txt");
      EXPECT_EQ(control.rfind("an earlier run\n", 0), 0u);
      EXPECT_EQ(control.substr(control.size() - std::string(kCompletionLine).size() - 2),
                "\n" + std::string(kCompletionLine) + "\n");
      EXPECT_EQ(names_of(files_written(given)), every_result_file(plan.station_count));
      check_every_file(plan, daily_input, c.factors);
      const auto blocks = parse_factor_break_list(read_file("etestbrk.txt"), c.factors);
      check_varied_network_blocks(blocks);
    }
  }
}

// ------------------------------------------------------------ planted steps

// A planted factor step, or none, and what the break list must show. Without
// the dry season every monthly sum is 30 or more, so the transformed values
// carry the step as its logarithm.
struct StepCase {
  const char* name;
  bool two_seasons;
  bool dry_season;
  float factor;              // 0: no step
  bool snowy_months_only;    // the step acts on November to March
  float expected_factor[2];  // 0: the factor is not checked (found within 12 months only)
};

TEST(DailyprecEndToEnd, PlantedStepsAreFoundWithTheirFactors) {
  const StepCase cases[] = {
      {"all months, one season", false, false, 1.3f, false, {1.3f, 0.0f}},
      {"all months, two seasons", true, false, 1.3f, false, {1.3f, 1.3f}},
      {"November to March, two seasons", true, false, 1.3f, true, {1.0f, 1.3f}},
      {"all months with a dry season, one season", false, true, 1.3f, false, {0.0f, 0.0f}},
      {"all months with a dry season, two seasons", true, true, 1.3f, false, {0.0f, 0.0f}},
      {"no step, one season", false, false, 0.0f, false, {}},
      {"no step, two seasons", true, false, 0.0f, false, {}},
  };
  constexpr int kStation = 3;
  constexpr int kPlanted = 25 * 12;  // after December of year index 25 (1975)
  for (const bool daily_input : {true, false}) {
    for (const StepCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (daily_input ? ", daily input" : ", monthly input"));
      ScratchDir dir;
      netgen::NetworkPlan plan = precipitation_network(1);
      if (c.dry_season) plan.dry_months = netgen::dry_season_months();
      if (c.factor != 0.0f)
        plan.factor_steps = {
            {kStation, kPlanted, c.factor, c.snowy_months_only ? netgen::snowy_season_months() : std::vector<int>{}}};
      netgen::write_network(plan);
      netgen::write_attab();
      PrecipitationOptions o = snowy_season(c.two_seasons);
      o.monthly_input = !daily_input;
      ASSERT_EQ(run_dailyprec(dailyprec_answers(plan, o)), 0) << read_file("Error message.txt");
      const auto blocks = parse_factor_break_list(read_file("etestbrk.txt"), c.two_seasons ? 2 : 1);

      if (c.factor == 0.0f) {
        // At most one break per station on average, none far from 1.
        int total = 0;
        for (const auto& [s, b] : blocks) {
          total += std::max(0, b.break_count);
          for (const FactorBreak& r : b.breaks) {
            EXPECT_NEAR(r.factor_1, 1.0f, 0.15f) << s;
            if (c.two_seasons) {
              EXPECT_NEAR(r.factor_2, 1.0f, 0.15f) << s;
            }
          }
        }
        EXPECT_LE(total, plan.station_count);
        continue;
      }
      const FactorBreak* found = nullptr;
      for (const FactorBreak& r : blocks.at(kStation).breaks) {
        const int position = (r.year - plan.start_year) * 12 + r.month;
        if (std::abs(position - kPlanted) <= 12) found = &r;
      }
      ASSERT_NE(found, nullptr);
      if (c.expected_factor[0] != 0.0f) {
        EXPECT_NEAR(found->factor_1, c.expected_factor[0], 0.1f);
      }
      if (c.expected_factor[1] != 0.0f) {
        EXPECT_NEAR(found->factor_2, c.expected_factor[1], 0.1f);
      }
    }
  }
}

TEST(DailyprecEndToEnd, RunsAreReproducible) {
  check_precipitation_reproducible(kDailyprec, dailyprec_answers, precipitation_network(29));
}

// ------------------------------------------------------------- failed runs

// A station file whose name differs in the last of its 40 characters.
std::string with_last_name_character(std::string text) {
  char& last = text.at(39);
  last = last == 'x' ? 'y' : 'x';
  return text;
}
const std::string kEarlierResult = [] {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "an earlier result\n";
  return text;
}();

// Where a failed run stops: before the output (nothing of an earlier run is
// touched) or in it, at station 3 (the blocks of the break list up to that
// station's stay, and the files of the stations before it are rewritten).
enum class Stop { before_output, at_station_3 };

TEST(DailyprecFailedRuns, EveryStopHasItsMessageAndLeavesTheRestAsItWas) {
  const std::string monthly = "etest03.txt", daily = "etest03d.txt";
  // Year index 10 is line 11 of the monthly file; its January line 110 of the
  // daily file.
  struct Case {
    const char* name;
    bool monthly_input;
    std::function<void()> setup;
    std::string message;
    Stop stop;
    const char* written_at_station_3 = "";  // the letters of station 3's files written before the stop
  };
  const Case cases[] = {
      {"short monthly file", true, [&] { write_file(monthly, without_last_line(read_file(monthly))); },
       "  Unexpected EOF in series:  3 40\n", Stop::before_output},
      {"longer monthly file", true,
       [&] { write_file(monthly, read_file(monthly) + lines_of(read_file(monthly)).back() + "\n"); },
       "  Longer file than expected, series : 3\n", Stop::before_output},
      {"wrong year in the monthly file", true, [&] { write_file(monthly, with_item(read_file(monthly), 10, 0, "1961")); },
       "  Error when the input file is readetest03.txt 3 10\n", Stop::before_output},
      {"unreadable monthly value", true, [&] { write_file(monthly, with_item(read_file(monthly), 10, 3, "x.y")); },
       "  Error when the input file is readetest03.txt 3 10\n", Stop::before_output},
      {"short daily file", false, [&] { write_file(daily, without_last_line(read_file(daily))); },
       "  Unexpected EOF in series:  3 40 12\n", Stop::before_output},
      {"longer daily file", false,
       [&] { write_file(daily, read_file(daily) + lines_of(read_file(daily)).back() + "\n"); },
       "  Longer file than expected, series : 3\n", Stop::before_output},
      {"wrong year in the daily file", false, [&] { write_file(daily, with_item(read_file(daily), 109, 0, "1961")); },
       "  Error when the input file is readetest03d.txt 3 10 1\n", Stop::before_output},
      {"unreadable daily value", false, [&] { write_file(daily, with_item(read_file(daily), 109, 4, "x.y")); },
       "  Error when the input file is readetest03d.txt 3 10 1\n", Stop::before_output},
      {"missing attab.dat", false, [] { fs::remove("attab.dat"); }, "  Unexpected EOF in reading attab.dat\n",
       Stop::before_output},
      {"short attab.dat", false, shorten_attab, "  Unexpected EOF in reading attab.dat\n", Stop::before_output},
      // Monthly input still reads the daily files for z and k.
      {"monthly input without a daily file", true, [&] { fs::remove(daily); },
       "  Unexpected EOF in reading daily data, series:  3\n", Stop::at_station_3, "sthijxzk"},
      {"monthly input with a short daily file", true, [&] { write_file(daily, without_last_line(read_file(daily))); },
       "  Unexpected EOF in reading daily data, series:  3\n", Stop::at_station_3, "sthijxzk"},
      {"monthly input with another name in the daily file", true,
       [&] { write_file(daily, with_last_name_character(read_file(daily))); },
       "  I/O error in reading daily data, series:  3\n", Stop::at_station_3, "sthijxzk"},
      {"monthly input with a wrong year in the daily file", true,
       [&] { write_file(daily, with_item(read_file(daily), 109, 0, "1961")); },
       "  I/O error in reading daily data, series:  3\n", Stop::at_station_3, "sthijxzk"},
      {"a directory in place of a result file", false,
       [] {
         fs::remove("etest03t.txt");
         fs::create_directory("etest03t.txt");
       },
       "  I/O error in writing the results, series:  3\n", Stop::at_station_3, "s"},
  };
  const netgen::NetworkPlan plan = [] {
    netgen::NetworkPlan p = precipitation_network(7);
    p.year_count = 40;
    return p;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    // What an earlier run left: every result file, each longer than the
    // file of this run, and its line.
    write_file("Control message.txt", "an earlier run\n");
    write_file("etestbrk.txt", "an earlier break list\n");
    write_file("etestr1.dat", "an earlier listing\n");
    for (int s = 1; s <= plan.station_count; ++s)
      for (const char* letter : {"s", "t", "h", "i", "j", "x", "z", "k"})
        write_file(station_file_name("etest", s, letter), kEarlierResult);
    c.setup();
    const auto before = directory_contents();
    PrecipitationOptions o = snowy_season(true);
    o.monthly_input = c.monthly_input;
    o.all_items = true;
    o.one_column = true;
    EXPECT_EQ(run_dailyprec(dailyprec_answers(plan, o)), 1);
    EXPECT_EQ(read_file("Error message.txt"), c.message);
    // No completion line: the control messages as they were, or with warnings
    // appended.
    const std::string control = read_file("Control message.txt");
    EXPECT_EQ(control.rfind("an earlier run\n", 0), 0u);
    EXPECT_EQ(control.find("completed"), std::string::npos);

    auto after = directory_contents();
    after.erase("Error message.txt");
    after.erase("Control message.txt");
    auto earlier = before;
    earlier.erase("Control message.txt");
    if (c.stop == Stop::before_output) {
      EXPECT_TRUE(after == earlier);  // nothing written, nothing made (a missing file not either)
      continue;
    }
    // The break list through station 3's block; the files of stations 1 and
    // 2 rewritten whole, those of station 3 that were opened before the stop
    // (z and k are opened before the daily file's name is read), and the rest
    // as they were.
    const auto blocks = parse_factor_break_list(after.at("etestbrk.txt"), 2);
    EXPECT_EQ(blocks.size(), 3u);
    EXPECT_EQ(lines_of(after.at("etestr1.dat")).size(),
              static_cast<std::size_t>(plan.station_count * (plan.station_count + 2)));
    for (int s = 1; s <= plan.station_count; ++s)
      for (const char* letter : {"s", "t", "h", "i", "j", "x", "z", "k"}) {
        const std::string name = station_file_name("etest", s, letter);
        if (!is_regular(name)) continue;
        const bool rewritten = s < 3 || (s == 3 && std::string(c.written_at_station_3).find(letter) != std::string::npos);
        SCOPED_TRACE(name);
        if (rewritten) {
          EXPECT_EQ(after.at(name).find("an earlier result"), std::string::npos);  // replaced whole
          if (s < 3) {
            EXPECT_EQ(lines_of(after.at(name))[0], lines_of(read_file(station_file_name("etest", s, "")))[0]);
          }
        } else {
          EXPECT_TRUE(after.at(name) == kEarlierResult);
        }
      }
  }
}

// The ends that every program shares: the completed run, message files that
// cannot be written, a full disk under the break list.
TEST(DailyprecFailedRuns, EveryEndHasItsStatusAndMessage) {
  std::vector<FailingCase> cases = {
      {"completed run", [] {}, 0, Said::nothing, "", Results::complete},
      {"break list on a full device", [] { point_at_full_device("etestbrk.txt"); }, 1, Said::error_file,
       "  I/O error in writing the results, series:  1\n", Results::partial, true},
  };
  // Two seasons; the options of a case give the input and the items.
  const AnswersFor answers_for = [](const netgen::NetworkPlan& plan, const Options& o) {
    PrecipitationOptions p = snowy_season(true);
    p.monthly_input = o.monthly_input;
    p.all_items = o.all_items;
    p.one_column = o.one_column;
    return dailyprec_answers(plan, p);
  };
  for (FailingCase& c : message_file_failure_cases()) cases.push_back(std::move(c));
  check_failing_cases(kDailyprec, answers_for, precipitation_network(3), cases);
}

// A name with "/" and answers out of range are asked again; the run writes
// nothing outside its working directory.
TEST(DailyprecFailedRuns, AnswersAskedAgainAndNothingOutsideTheWorkingDirectory) {
  ScratchDir dir;
  fs::create_directory("work");
  fs::current_path("work");
  const netgen::NetworkPlan plan = precipitation_network(3);
  netgen::write_network(plan);
  netgen::write_attab();
  const std::set<std::string> given = files_here();
  PrecipitationOptions o = snowy_season(true);
  o.all_items = true;
  o.one_column = true;
  // The network name "../et" and the counts 3 stations, 2011 and 201 years,
  // and the snowy months 13 and 0, are each asked again.
  const std::string answers = "../et\nwork/\n" + dailyprec_answers(plan, o);
  const std::string counts = "\n10\n1951\n50\n11\n3\n";
  std::string script = answers;
  script.replace(script.find(counts), counts.size(), "\n3\n10\n2011\n1951\n201\n50\n13\n11\n0\n3\n");
  ASSERT_EQ(run_dailyprec(script), 0) << read_file("Error message.txt");
  const std::string console = read_file("console.out");
  std::size_t asked = 0;
  for (std::size_t at = console.find(" name of the network: "); at != std::string::npos;
       at = console.find(" name of the network: ", at + 1))
    ++asked;
  EXPECT_EQ(asked, 3u);
  EXPECT_EQ(names_of(files_written(given)), every_result_file(plan.station_count));
  for (const std::string& name : files_here())
    EXPECT_TRUE(given.count(name) || name.rfind("etest", 0) == 0 || name == "Control message.txt" ||
                name == "dialogue.in" || name == "console.out" || name == "console.err")
        << name;
  fs::current_path("..");
  EXPECT_EQ(files_here(), std::set<std::string>{"work"});
}

}  // namespace
}  // namespace homog
