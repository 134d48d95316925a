// dailytmin end to end: generated minimum-temperature networks through a
// scripted dialogue; the result files in their layouts and against each
// other, the level-only daily adjustment, the planted steps, the dialogue's
// refusals and the runs that stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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

netgen::NetworkPlan tmin_network(std::uint32_t seed) { return small_tmin_network(seed); }

int run_dailytmin(const std::string& answers) { return run_binary(kDailytmin, answers); }
std::string answers_for(const netgen::NetworkPlan& plan, const Options& o) { return dailytmin_answers(plan, o); }

Options every_item(bool monthly_input, bool outlier_filtering) {
  Options o;
  o.monthly_input = monthly_input;
  o.outlier_filtering = outlier_filtering;
  o.all_items = true;
  o.one_column = true;
  return o;
}

std::set<std::string> names_written(const std::set<std::string>& given) {
  std::set<std::string> names;
  for (const auto& [name, text] : files_written(given)) names.insert(name);
  return names;
}

// The break list, the listing and the files of the letters for every station.
std::set<std::string> result_files(const netgen::NetworkPlan& plan, std::initializer_list<const char*> letters) {
  std::set<std::string> files = {"etestbrk.txt", "etestr1.dat"};
  for (int s = 1; s <= plan.station_count; ++s)
    for (const char* letter : letters) files.insert(station_file_name("etest", s, letter));
  return files;
}

TEST(DailytminEndToEnd, DefaultPackageWritesTheBreakListTheListingAndTheTAndVFiles) {
  check_default_package(kDailytmin, answers_for(small_tmin_network(3), {}), small_tmin_network(3), {"t", "v"},
                        kLevelOnly);
}

// The months of a block's listed outlier months and runs, as (year, month).
std::set<std::pair<int, int>> listed_months(const StationBlock& b) {
  std::set<std::pair<int, int>> months;
  for (const auto& [year, month, length] : b.entries)
    for (int k = 0; k < length; ++k) months.insert({year + (month - 1 + k) / 12, (month - 1 + k) % 12 + 1});
  return months;
}

// The day values of a daily record (I4,I3,nF7.1) or of a free-format line of
// a daily station file ("year month day...").
std::vector<float> result_days(const std::string& record, int days) {
  std::vector<float> v;
  for (int d = 1; d <= days; ++d) v.push_back(std::stof(record.substr(7 * d, 7)));
  return v;
}
std::vector<float> input_days(const std::string& line) {
  std::istringstream in(line);
  int year = 0, month = 0;
  in >> year >> month;
  std::vector<float> v;
  for (float day; in >> day;) v.push_back(day);
  return v;
}

// In the homogenised years of every station: the present days of a month of
// code 1 to 3 that is not listed move from their raw days by one amount (to
// the rounding of the written values), in u as in v, and with daily input the
// mean of the month's days in v is its value in h. The planted outlier month
// of station 1 keeps its raw days when it is listed.
void check_daily_adjustment(const netgen::NetworkPlan& plan, bool monthly_input, bool outlier_filtering) {
  const auto blocks = parse_break_list(read_file("etestbrk.txt"), kLevelOnly);
  int months_checked = 0;
  for (int s = 1; s <= plan.station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const StationBlock& b = blocks.at(s);
    if (b.homog_last == 0) continue;
    const auto listed = listed_months(b);
    const auto raw = lines_of(read_file(station_file_name("etest", s, "d")));
    const auto u = lines_of(read_file(station_file_name("etest", s, "u")));
    const auto v = lines_of(read_file(station_file_name("etest", s, "v")));
    const auto h = lines_of(read_file(station_file_name("etest", s, "h")));
    const auto indicators = lines_of(read_file(station_file_name("etest", s, "i")));
    for (int year = b.homog_first; year <= b.homog_last; ++year) {
      const int i = year - plan.start_year + 1;
      const auto code = codes(indicators[i]);
      const auto monthly = series_values(h[i]);
      for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(std::to_string(year) + "/" + std::to_string(m));
        const int line = (i - 1) * 12 + m;
        const int n = days_in(year, m);
        const auto raw_days = input_days(raw[line]);
        const auto u_days = result_days(u[line], n), v_days = result_days(v[line], n);
        ASSERT_EQ(raw_days.size(), static_cast<std::size_t>(n));
        if (code[m - 1] < 1 || code[m - 1] > 3 || listed.count({year, m})) continue;
        float low = 1e9f, high = -1e9f, sum = 0.0f;
        for (int d = 0; d < n; ++d) {
          sum += v_days[d];
          if (raw_days[d] < -99.0f) {
            EXPECT_EQ(u_days[d], raw_days[d]) << d + 1;  // the missing raw day stays in u
            continue;
          }
          EXPECT_EQ(u_days[d], v_days[d]) << d + 1;
          low = std::min(low, v_days[d] - raw_days[d]);
          high = std::max(high, v_days[d] - raw_days[d]);
        }
        EXPECT_LE(high - low, 0.1001f);
        if (!monthly_input) {
          EXPECT_NEAR(sum / n, monthly[m - 1], 0.1001f);
        }
        ++months_checked;
      }
    }
  }
  EXPECT_GT(months_checked, 0);

  // The planted outlier month of station 1.
  const int year = plan.start_year + (plan.outlier_months[0] - 1) / 12;
  const int m = (plan.outlier_months[0] - 1) % 12 + 1;
  const bool listed = listed_months(blocks.at(1)).count({year, m}) > 0;
  EXPECT_EQ(listed, outlier_filtering);
  if (!listed) return;
  const int line = (year - plan.start_year) * 12 + m;
  const auto raw_days = input_days(lines_of(read_file(station_file_name("etest", 1, "d")))[line]);
  const auto v_days = result_days(lines_of(read_file(station_file_name("etest", 1, "v")))[line], days_in(year, m));
  for (std::size_t d = 0; d < raw_days.size(); ++d)
    if (raw_days[d] > -99.0f) {
      EXPECT_NEAR(v_days[d], raw_days[d], 0.1001f) << d + 1;
    }
}

TEST(DailytminEndToEnd, EveryFileInBothInputModes) {
  for (const bool monthly_input : {false, true}) {
    for (const bool outliers : {true, false}) {
      SCOPED_TRACE(std::string(monthly_input ? "monthly input" : "daily input") +
                   (outliers ? ", outlier filtering" : ", no outlier filtering"));
      ScratchDir dir;
      netgen::NetworkPlan plan = tmin_network(5);
      plan.missing_day_rate = 0.03;
      // January of year index 20 in station 1, an outlier month in the years
      // that station 1's correction moves.
      plan.steps = {{1, 30, 6, 1.2f}, {5, 15, 11, -1.0f}};
      plan.outlier_months = {(20 - 1) * 12 + 1};
      netgen::write_network(plan);
      netgen::write_attab();
      write_file("Control message.txt", "an earlier run\n");
      const std::set<std::string> given = files_here();
      ASSERT_EQ(run_dailytmin(answers_for(plan, every_item(monthly_input, outliers))), 0)
          << read_file("Error message.txt");
      EXPECT_EQ(read_file("Control message.txt"), "an earlier run\n\n" + std::string(kCompletionLine) + "\n");
      EXPECT_EQ(names_written(given), result_files(plan, {"s", "t", "h", "i", "u", "v", "j", "k", "b", "f"}));
      check_result_files(plan, true, kLevelOnly);
      check_daily_adjustment(plan, monthly_input, outliers);
    }
  }
}

TEST(DailytminEndToEnd, PlantedStepIsFoundAndRemoved) {
  check_planted_step(kDailytmin, answers_for, tmin_network(11), kLevelOnly);
}

TEST(DailytminEndToEnd, NetworkWithoutStepsHasFewBreaks) {
  check_few_breaks(kDailytmin, answers_for, tmin_network(17), kLevelOnly);
}

TEST(DailytminEndToEnd, RunsAreReproducible) {
  netgen::NetworkPlan plan = tmin_network(29);
  plan.station_count = 30;
  plan.year_count = 60;
  plan.steps = {{4, 18, 3, 1.0f}, {12, 40, 8, -1.2f}, {20, 30, 1, 0.8f}};
  check_reproducible(kDailytmin, answers_for(plan, every_item(false, true)), plan);
}

// Out-of-range answers, a name with a path separator and lower-case answers
// are asked again: the run writes what the plain answers write.
TEST(DailytminDialogue, RefusedAnswersAreAskedAgain) {
  const netgen::NetworkPlan plan = tmin_network(7);
  const std::string plain = answers_for(plan, every_item(true, true));
  std::string refused = plain;
  refused.replace(0, 6, "../ab\nab/cd\netest\n3\n100\nx\n");   // name, then stations
  refused.replace(refused.find("\n1951\n") + 1, 5, "1099\n2011\n1951\n");
  refused.replace(refused.find("\n40\n") + 1, 3, "9\n201\n40\n");
  refused.replace(refused.find("\n40\nY\n") + 4, 2, "y\nYes\n");  // monthly data: "Yes" counts as "Y"
  std::map<std::string, std::string> results[2];
  std::string console[2];
  for (int k = 0; k < 2; ++k) {
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    ASSERT_EQ(run_dailytmin(k == 0 ? plain : refused), 0) << read_file("Error message.txt");
    console[k] = read_file("console.out");
    results[k] = directory_contents();
  }
  EXPECT_TRUE(results[0] == results[1]);
  auto count = [](const std::string& text, const std::string& prompt) {
    int n = 0;
    for (std::size_t at = text.find(prompt); at != std::string::npos; at = text.find(prompt, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(console[1], " name of the network: "), 3);
  EXPECT_EQ(count(console[1], " number of stations: "), 5);  // four prompts and the summary line
  EXPECT_EQ(count(console[1], " starting year: "), 3);
  EXPECT_EQ(count(console[1], " number of years: "), 3);
  EXPECT_EQ(count(console[1], " Will you input monthly data ? (Y/N)"), 2);
}

// End of input in the dialogue: status 1, nothing written.
TEST(DailytminDialogue, EndOfInputWritesNothing) {
  const netgen::NetworkPlan plan = tmin_network(7);
  const std::string answers = answers_for(plan, {});
  for (const std::size_t cut : {std::size_t{0}, answers.find("\n1951\n") + 1, answers.size() - 2}) {
    SCOPED_TRACE(cut);
    ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    const auto before = directory_contents();
    EXPECT_EQ(run_dailytmin(answers.substr(0, cut)), 1);
    EXPECT_TRUE(directory_contents() == before);
  }
}

// Station 3's daily file with only the years first..last (1-based) present.
void keep_only_years(int station, int first, int last) {
  const std::string name = station_file_name("etest", station, "d");
  std::string text;
  const auto lines = lines_of(read_file(name));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int year_index = k == 0 ? 0 : static_cast<int>((k - 1) / 12) + 1;
    if (k == 0 || (year_index >= first && year_index <= last)) {
      text += lines[k] + "\n";
      continue;
    }
    std::vector<float> days = input_days(lines[k]);
    std::istringstream in(lines[k]);
    std::string year, month;
    in >> year >> month;
    text += year + " " + month;
    for (std::size_t d = 0; d < days.size(); ++d) text += " -99.9";
    text += "\n";
  }
  write_file(name, text);
}

void cut_last_line(const std::string& name) {
  const auto lines = lines_of(read_file(name));
  std::string text;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) text += lines[i] + "\n";
  write_file(name, text);
}

TEST(DailytminFailedRuns, EveryFailureEndsWithStatusOneAndItsMessage) {
  Options monthly;
  monthly.monthly_input = true;
  const Options all = every_item(false, true);
  const std::string daily_3 = station_file_name("etest", 3, "d");
  const std::string monthly_3 = station_file_name("etest", 3, "");
  // Year index 10, March: line 9 * 12 + 3 of the daily file, 10 of the
  // monthly one (counted from 0, the name).
  const int march_10 = 9 * 12 + 3;
  std::vector<FailingCase> cases = {
      {"completed run", [] {}, 0, Said::nothing, "", Results::complete},
      {"malformed daily file", [&] { break_a_value(daily_3); }, 1, Said::error_file,
       "  Error when the input file is readetest03d.txt 3 1 2\n", Results::none},
      {"short daily file", [&] { cut_last_line(daily_3); }, 1, Said::error_file,
       "  Unexpected EOF in series:  3 40 12\n", Results::none},
      {"long daily file", [&] { write_file(daily_3, read_file(daily_3) + lines_of(read_file(daily_3)).back() + "\n"); },
       1, Said::error_file, "  Longer file than expected, series : 3\n", Results::none},
      {"missing daily file", [&] { fs::remove(daily_3); }, 1, Said::error_file, "  Unexpected EOF in series:  3 0 0\n",
       Results::none},
      {"wrong year in the daily file", [&] { write_file(daily_3, with_item(read_file(daily_3), march_10, 0, "1961")); },
       1, Said::error_file, "  Error when the input file is readetest03d.txt 3 10 3\n", Results::none},
      {"missing daily file beside monthly files", [&] { fs::remove(daily_3); }, 1, Said::error_file,
       "  Unexpected EOF in daily series:  3 0 0\n", Results::none, false, false, monthly},
      {"missing monthly file", [&] { fs::remove(monthly_3); }, 1, Said::error_file,
       "  Unexpected EOF in series:  3 0\n", Results::none, false, false, monthly},
      {"short monthly file", [&] { cut_last_line(monthly_3); }, 1, Said::error_file,
       "  Unexpected EOF in series:  3 40\n", Results::none, false, false, monthly},
      {"wrong year in the monthly file",
       [&] { write_file(monthly_3, with_item(read_file(monthly_3), 10, 0, "1961")); }, 1, Said::error_file,
       "  Error when the input file is readetest03.txt 3 10\n", Results::none, false, false, monthly},
      {"short attab.dat", shorten_attab, 1, Said::error_file, "  Unexpected EOF in reading attab.dat\n",
       Results::none},
      // Stations 1 to 3 hold values in the first twenty years only, 4 to 6
      // in the last twenty, 7 and 8 none: no year has four covering stations.
      {"no well-covered stretch",
       [] {
         for (int s = 1; s <= 8; ++s) keep_only_years(s, s <= 3 ? 1 : s <= 6 ? 21 : 1, s <= 3 ? 20 : s <= 6 ? 40 : 0);
       },
       1, Said::nothing, "", Results::none, false, false, {},
       "\n  There is no enough spatial-temporal coherence,\n  therefore homogenisation has not been done.\n"},
      {"memory exhausted", [] {}, 1, Said::error_file, "  Not enough memory for this network\n", Results::none,
       false, true},
  };
  for (FailingCase& c : output_failure_cases(all, kLevelOnly, "v")) cases.push_back(std::move(c));
  check_failing_cases(kDailytmin, answers_for, tmin_network(3), cases);
}

}  // namespace
}  // namespace homog
