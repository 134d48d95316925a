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

// Every item and the one-column files.
Options every_item(bool outlier_filtering = true) {
  Options o;
  o.outlier_filtering = outlier_filtering;
  o.all_items = true;
  o.one_column = true;
  return o;
}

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
  ScratchDir dir;
  const netgen::NetworkPlan plan = write_monthly_network(3);
  write_file("Control message.txt", "an earlier run\n");
  const std::set<std::string> given = files_here();
  ASSERT_EQ(run_monthlytemp(monthlytemp_answers(plan, {})), 0) << read_file("Error message.txt");
  EXPECT_EQ(read_file("Control message.txt"), "an earlier run\n\n" + std::string(kCompletionLine) + "\n");
  std::set<std::string> expected = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= plan.station_count; ++s) expected.insert(station_file_name("etest", s, "t"));
  std::set<std::string> written;
  for (const auto& [name, text] : files_written(given)) written.insert(name);
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(file_exists("Error message.txt"));
}

TEST(MonthlytempEndToEnd, EveryFileInItsLayout) {
  ScratchDir dir;
  write_varied_network(false);
  const netgen::NetworkPlan plan = varied_network(false);
  const std::set<std::string> given = files_here();
  ASSERT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_item())), 0) << read_file("Error message.txt");

  std::set<std::string> expected = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= plan.station_count; ++s)
    for (const char* letter : {"s", "t", "h", "i", "j", "b", "f"}) expected.insert(station_file_name("etest", s, letter));
  std::set<std::string> written;
  for (const auto& [name, text] : files_written(given)) written.insert(name);
  EXPECT_EQ(written, expected);  // no u, v or k file

  // The break list (its record lengths are checked as it is read): breaks and
  // list entries where they were planted, and the short station untreated.
  const auto blocks = parse_break_list(read_file("etestbrk.txt"));
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(plan.station_count));
  EXPECT_GT(blocks.at(2).break_count, 0);
  EXPECT_GT(blocks.at(1).entry_count, 0);
  EXPECT_EQ(blocks.at(kShortStation).break_count, -1);
  EXPECT_EQ(blocks.at(kShortStation).treated_first, kShortStationFirstYear);
  EXPECT_EQ(blocks.at(kShortStation).homog_last, 0);

  const int Y = plan.year_count;
  for (int s = 1; s <= plan.station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    auto file = [&](const char* letter) { return lines_of(read_file(station_file_name("etest", s, letter))); };
    const std::string name = lines_of(read_file(station_file_name("etest", s, "")))[0].substr(0, 40);
    struct Yearly {
      const char* letter;
      const std::vector<Field>& record;
    };
    for (const Yearly& f : {Yearly{"s", kSeriesRecord}, Yearly{"t", kSeriesRecord}, Yearly{"h", kSeriesRecord},
                            Yearly{"i", kIndicatorRecord}, Yearly{"b", kAnomalyRecord},
                            Yearly{"f", kAnomalyRecord}}) {
      SCOPED_TRACE(f.letter);
      const auto lines = file(f.letter);
      ASSERT_EQ(lines.size(), 1u + Y);
      EXPECT_EQ(lines[0], name);
      for (int i = 1; i <= Y; ++i) {
        EXPECT_TRUE(fits(lines[i], f.record)) << lines[i];
        EXPECT_EQ(std::stoi(lines[i].substr(0, 4)), plan.start_year + i - 1);
      }
    }
    // j: the t values of the homogenised years, one month a record; only the
    // name for a station that is not homogenised.
    const auto j = file("j"), t = file("t");
    const StationBlock& b = blocks.at(s);
    const int homog_years = b.homog_last == 0 ? 0 : b.homog_last - b.homog_first + 1;
    ASSERT_EQ(j.size(), 1u + 12 * homog_years);
    EXPECT_EQ(j[0], name);
    for (int k = 1; k < static_cast<int>(j.size()); ++k) {
      const int year = b.homog_first + (k - 1) / 12;
      const int month = (k - 1) % 12 + 1;
      ASSERT_TRUE(fits(j[k], kOneColumnRecord)) << j[k];
      EXPECT_EQ(std::stoi(j[k].substr(0, 4)), year);
      EXPECT_EQ(std::stoi(j[k].substr(4, 3)), month);
      EXPECT_EQ(j[k].substr(7), t[year - plan.start_year + 1].substr(6 + 7 * (month - 1), 7));
    }
  }
}

// dailytemp with monthly input reads the same monthly files (and the daily
// files beside them): every monthly result must be the same to the byte.
TEST(MonthlytempEndToEnd, SameMonthlyResultsAsDailytempWithMonthlyInput) {
  for (const bool outliers : {true, false}) {
    SCOPED_TRACE(outliers ? "outlier filtering" : "no outlier filtering");
    const netgen::NetworkPlan plan = varied_network(true);
    std::map<std::string, std::string> inputs, daily_results;
    {
      ScratchDir dir;
      write_varied_network(true);
      write_file("Control message.txt", "an earlier run\n");
      const std::set<std::string> given = files_here();
      for (const std::string& name : given)
        if (name.size() == 11 || name == "attab.dat") inputs[name] = read_file(name);  // the monthly files
      Options o = every_item(outliers);
      o.monthly_input = true;
      ASSERT_EQ(run_binary(kDailytemp, dailytemp_answers(plan, o)), 0) << read_file("Error message.txt");
      daily_results = files_written(given);
      daily_results["Control message.txt"] = read_file("Control message.txt");
    }
    ASSERT_EQ(inputs.size(), plan.station_count + 1u);
    ScratchDir dir;
    for (const auto& [name, text] : inputs) write_file(name, text);
    write_file("Control message.txt", "an earlier run\n");
    const std::set<std::string> given = files_here();
    ASSERT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_item(outliers))), 0) << read_file("Error message.txt");
    std::map<std::string, std::string> results = files_written(given);
    results["Control message.txt"] = read_file("Control message.txt");

    std::set<std::string> daily_files;
    for (auto it = daily_results.begin(); it != daily_results.end();) {
      const bool station_file = it->first.size() == 12 && std::isdigit(static_cast<unsigned char>(it->first[6]));
      const char letter = station_file ? it->first[7] : ' ';
      if (letter == 'u' || letter == 'v' || letter == 'k') {
        daily_files.insert(it->first);
        it = daily_results.erase(it);
      } else {
        ++it;
      }
    }
    EXPECT_EQ(daily_files.size(), 3u * plan.station_count);
    EXPECT_EQ(results.size(), daily_results.size());
    for (const auto& [name, text] : daily_results) {
      ASSERT_TRUE(results.count(name)) << name;
      EXPECT_TRUE(results.at(name) == text) << name;
    }
  }
}

// The streams of an in-process run: the answers on standard input, the
// console into a string.
class ConsoleRedirect {
 public:
  explicit ConsoleRedirect(const std::string& answers)
      : in_(answers), cin_(std::cin.rdbuf(in_.rdbuf())), cout_(std::cout.rdbuf(out_.rdbuf())) {
    std::cin.clear();
  }
  ~ConsoleRedirect() {
    std::cin.rdbuf(cin_);
    std::cout.rdbuf(cout_);
    std::cin.clear();
  }
  ConsoleRedirect(const ConsoleRedirect&) = delete;
  ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::streambuf* cin_;
  std::streambuf* cout_;
};

TEST(MonthlytempEndToEnd, OpensNoDailyFile) {
  ScratchDir dir;
  const netgen::NetworkPlan plan = small_network(5);
  netgen::write_network(plan);  // daily files beside the monthly ones
  netgen::write_attab();
  std::vector<std::string> read;
  std::set<std::string> opened;
  set_open_observer([&](std::string_view name, OpenMode mode) {
    opened.emplace(name);
    if (mode == OpenMode::read) read.emplace_back(name);
  });
  int status = -1;
  {
    ConsoleRedirect console(monthlytemp_answers(plan, every_item()));
    status = run_program(monthlytemp_main);
  }
  set_open_observer(nullptr);
  ASSERT_EQ(status, 0) << read_file("Error message.txt");
  std::vector<std::string> expected = {"attab.dat"};
  for (int s = 1; s <= plan.station_count; ++s) expected.push_back(station_file_name("etest", s, ""));
  EXPECT_EQ(read, expected);
  for (int s = 1; s <= plan.station_count; ++s)
    for (const char* letter : {"d", "u", "v", "k"}) EXPECT_FALSE(opened.count(station_file_name("etest", s, letter)));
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
    EXPECT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_item())), 1);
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
    ASSERT_EQ(run_monthlytemp(monthlytemp_answers(plan, every_item()), prefix), 0);
    const auto contents = directory_contents();
    if (run == 0)
      first = contents;
    else
      EXPECT_TRUE(contents == first);
  }
}

}  // namespace
}  // namespace homog
