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

int days_in(int year, int month) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && year % 4 == 0 && year != 1900) ? 29 : d[month - 1];
}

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

// Every file of every station, and the rules that tie them together.
void check_result_files(const netgen::NetworkPlan& plan, bool one_column) {
  const auto blocks = parse_break_list(read_file("etestbrk.txt"));
  const int Y = plan.year_count;
  for (int s = 1; s <= plan.station_count; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const StationBlock& b = blocks.at(s);
    auto file = [&](const char* letter) { return lines_of(read_file(station_file_name("etest", s, letter))); };
    const auto sf = file("s"), tf = file("t"), hf = file("h"), inf = file("i"), uf = file("u"), vf = file("v");
    const auto bf = file("b"), ff = file("f");
    for (const auto* f : {&sf, &tf, &hf, &inf, &bf, &ff}) ASSERT_EQ(f->size(), 1u + Y);
    ASSERT_EQ(uf.size(), 1u + 12 * Y);
    ASSERT_EQ(vf.size(), 1u + 12 * Y);
    std::array<float, 12> mean_offset{};
    bool have_offset = false;
    for (int i = 1; i <= Y; ++i) {
      const int year = plan.start_year + i - 1;
      const bool treated = b.treated_last != 0 && year >= b.treated_first && year <= b.treated_last;
      const auto sv = series_values(sf[i]), tv = series_values(tf[i]), hv = series_values(hf[i]);
      const auto fv = anomaly_values(ff[i]);
      const auto code = codes(inf[i]);
      for (int m = 0; m < 12; ++m) {
        if (treated) {
          EXPECT_EQ(sv[m] == -999.9f, code[m] == 4 || code[m] == 5) << year << " " << m + 1;
          EXPECT_EQ(tv[m] == -999.9f, code[m] == 5) << year << " " << m + 1;
          // h - f is the station's monthly mean, the same every year: each
          // difference is within 0.1 of it (two F7.1 roundings), so two
          // years' differences are within 0.2.
          const float offset = hv[m] - fv[m];
          if (!have_offset) mean_offset[m] = offset;
          EXPECT_NEAR(offset, mean_offset[m], 0.2001f) << year << " " << m + 1;
        } else {
          EXPECT_EQ(hv[m], fv[m]) << year << " " << m + 1;
          EXPECT_EQ(sv[m], hv[m]);
          EXPECT_EQ(tv[m], hv[m]);
        }
      }
      if (treated) have_offset = true;
    }
    for (int i = 1; i <= 12 * Y; ++i) {
      const int year = plan.start_year + (i - 1) / 12;
      EXPECT_EQ(uf[i].size(), 7u + 7 * days_in(year, (i - 1) % 12 + 1));
    }
    if (!one_column) continue;
    const auto jf = file("j"), kf = file("k");
    std::size_t expected_j = 1, expected_k = 1;
    if (b.homog_last != 0)
      for (int year = b.homog_first; year <= b.homog_last; ++year) {
        expected_j += 12;
        for (int m = 1; m <= 12; ++m) expected_k += days_in(year, m);
      }
    ASSERT_EQ(jf.size(), expected_j);
    ASSERT_EQ(kf.size(), expected_k);
    std::size_t k_line = 1;
    for (int year = b.homog_first; b.homog_last != 0 && year <= b.homog_last; ++year) {
      const int i = year - plan.start_year + 1;
      const auto tv = series_values(tf[i]);
      for (int m = 1; m <= 12; ++m) {
        const std::string& j = jf[(year - b.homog_first) * 12 + m];
        EXPECT_EQ(std::stof(j.substr(7, 7)), tv[m - 1]);
        const std::string& v = vf[(i - 1) * 12 + m];
        for (int d = 1; d <= days_in(year, m); ++d) {
          float day = std::stof(v.substr(7 * d, 7));
          if (day < -99.0f) day = -99.9f;
          const std::string& k = kf[k_line++];
          EXPECT_EQ(std::stoi(k.substr(7, 3)), d);
          EXPECT_EQ(std::stof(k.substr(10, 7)), day);
        }
      }
    }
  }
}

TEST(DailytempEndToEnd, EveryFileInBothInputModes) {
  for (const bool monthly_input : {false, true}) {
    for (const bool outliers : {true, false}) {
      SCOPED_TRACE(std::string(monthly_input ? "monthly input" : "daily input") + (outliers ? ", outliers" : ""));
      test::ScratchDir dir;
      netgen::NetworkPlan plan = small_network(5);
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
  test::ScratchDir dir;
  netgen::NetworkPlan plan = small_network(11);
  plan.station_count = 10;
  plan.year_count = 50;
  plan.steps = {{3, 25, 6, 1.5f}};  // after June of year index 25 (1975)
  netgen::write_network(plan);
  netgen::write_attab();
  Options o;
  o.all_items = true;
  ASSERT_EQ(run_dailytemp(answers_for(plan, o)), 0) << read_file("Error message.txt");
  const auto blocks = parse_break_list(read_file("etestbrk.txt"));
  const StationBlock& b = blocks.at(3);
  const int planted = (25 - 1) * 12 + 6;
  bool found = false;
  for (const BreakRecord& r : b.breaks) {
    const int position = (r.year - plan.start_year) * 12 + r.month;
    if (std::abs(position - planted) <= 12) {
      found = true;
      EXPECT_NEAR(r.level, 1.5f, 0.25f);
    }
  }
  EXPECT_TRUE(found);
  // In the homogenised series the step is gone: the mean difference to the
  // network mean is the same before and after it.
  const auto f3 = lines_of(read_file(station_file_name("etest", 3, "f")));
  std::vector<std::vector<std::string>> others;
  for (int s = 1; s <= plan.station_count; ++s)
    if (s != 3) others.push_back(lines_of(read_file(station_file_name("etest", s, "f"))));
  double before = 0, after = 0;
  int nb = 0, na = 0;
  for (int i = 1; i <= plan.year_count; ++i) {
    const auto own = anomaly_values(f3[i]);
    for (int m = 0; m < 12; ++m) {
      double ref = 0;
      for (const auto& o2 : others) ref += anomaly_values(o2[i])[m];
      ref /= others.size();
      const double d = own[m] - ref;
      if ((i - 1) * 12 + m + 1 <= planted) {
        before += d;
        ++nb;
      } else {
        after += d;
        ++na;
      }
    }
  }
  EXPECT_NEAR(after / na - before / nb, 0.0, 0.25);
}

TEST(DailytempEndToEnd, NetworkWithoutStepsHasFewBreaks) {
  test::ScratchDir dir;
  netgen::NetworkPlan plan = small_network(17);
  plan.station_count = 10;
  plan.year_count = 50;
  netgen::write_network(plan);
  netgen::write_attab();
  ASSERT_EQ(run_dailytemp(answers_for(plan, {})), 0) << read_file("Error message.txt");
  int total = 0;
  for (const auto& [s, b] : parse_break_list(read_file("etestbrk.txt"))) {
    total += std::max(0, b.break_count);
    for (const BreakRecord& r : b.breaks) EXPECT_LE(std::fabs(r.level), 0.5f) << s;
  }
  EXPECT_LE(total, plan.station_count);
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
  // Two runs give the same bytes, and so does a run restricted to one
  // processor (the solver then works with one thread instead of several).
  const bool have_taskset = std::system("taskset -c 0 true > /dev/null 2>&1") == 0;
  std::map<std::string, std::string> first;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    test::ScratchDir dir;
    netgen::NetworkPlan plan = small_network(29);
    plan.station_count = 30;
    plan.year_count = 60;
    plan.steps = {{4, 18, 3, 1.0f}, {12, 40, 8, -1.2f}, {20, 30, 1, 0.8f}};
    netgen::write_network(plan);
    netgen::write_attab();
    Options o;
    o.all_items = true;
    o.one_column = true;
    const std::string prefix = (run == 2 && have_taskset) ? "taskset -c 0 " : "";
    ASSERT_EQ(run_dailytemp(answers_for(plan, o), prefix), 0);
    for (const std::string& name : files_here()) {
      if (name == "dialogue.in" || name == "console.out" || name == "console.err") continue;
      if (run == 0)
        first[name] = read_file(name);
      else
        EXPECT_EQ(read_file(name), first[name]) << name;
    }
  }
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

const char* const kUnwritableNote = "  The message could not be written to Error message.txt\n";

// Every name of the directory that is not a regular file, with its kind (and,
// for a symlink, its target), so a test can see that none was replaced.
std::map<std::string, std::string> other_entries() {
  std::map<std::string, std::string> entries;
  for (const std::string& name : files_here()) {
    const fs::file_status st = fs::symlink_status(name);
    if (fs::is_symlink(st))
      entries[name] = "symlink to " + fs::read_symlink(name).string();
    else if (fs::is_directory(st))
      entries[name] = fs::is_empty(name) ? "empty directory" : "directory with entries";
    else if (!fs::is_regular_file(st))
      entries[name] = "other";
  }
  return entries;
}

void break_a_value(const std::string& name) {
  std::string text = read_file(name);
  const std::size_t line_3 = text.find('\n', text.find('\n') + 1) + 1;
  text.replace(line_3 + 12, 4, "x.y ");  // the second day of the first February
  test::write_file(name, text);
}

void block_with_directory(const char* name) { fs::create_directory(name); }
void point_at_full_device(const char* name) { fs::create_symlink("/dev/full", name); }

// Where a failed run must have left its message.
enum class Said { nothing, error_file, standard_error, both };
// The result files of a case against those of the completed run.
enum class Results { complete, none, partial };

struct FailingCase {
  const char* name;
  std::function<void()> setup;  // after the network, attab.dat and "Control message.txt" are written
  int status;
  Said said;
  const char* message;  // how the message starts
  Results results;
  bool needs_full_device = false;
  bool out_of_memory = false;  // a 99-station, 200-year dialogue under a small address-space limit
};

// One table over the ways a run can fail: each ends with status 1 and says why
// where it can, no result file holds NaN or Inf, status 0 comes only with the
// completion line, and what the case did not touch is as it was.
TEST(DailytempFailedRuns, EveryFailureEndsWithStatusOneAndItsMessage) {
  const FailingCase cases[] = {
      {"completed run", [] {}, 0, Said::nothing, "", Results::complete},
      {"malformed daily file", [] { break_a_value("etest03d.txt"); }, 1, Said::error_file,
       "  Error when the input file is read", Results::none},
      {"short attab.dat", shorten_attab, 1, Said::error_file, "  Unexpected EOF in reading attab.dat\n",
       Results::none},
      {"Control message.txt a directory",
       [] {
         fs::remove("Control message.txt");
         block_with_directory("Control message.txt");
       },
       1, Said::both, "  I/O error in writing Control message.txt\n", Results::complete},
      {"Control message.txt on a full device",
       [] {
         fs::remove("Control message.txt");
         point_at_full_device("Control message.txt");
       },
       1, Said::both, "  I/O error in writing Control message.txt\n", Results::complete, true},
      {"Error message.txt a directory",
       [] {
         shorten_attab();
         block_with_directory("Error message.txt");
       },
       1, Said::standard_error, "  Unexpected EOF in reading attab.dat\n", Results::none},
      {"Error message.txt on a full device",
       [] {
         break_a_value("etest05d.txt");
         point_at_full_device("Error message.txt");
       },
       1, Said::standard_error, "  Error when the input file is read", Results::none, true},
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
  const netgen::NetworkPlan plan = small_network(3);
  netgen::NetworkPlan large = plan;
  large.station_count = 99;
  large.year_count = 200;
  std::map<std::string, std::string> completed;
  for (const FailingCase& c : cases) {
    if (c.needs_full_device && !fs::exists("/dev/full")) continue;
    // The sanitizer reserves far more address space than any limit leaves.
    if (c.out_of_memory && kAddressSanitizer) continue;
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    netgen::write_network(plan);
    netgen::write_attab();
    test::write_file("Control message.txt", "an earlier run\n");
    c.setup();
    std::set<std::string> given;
    std::map<std::string, std::string> inputs;
    for (const std::string& name : files_here())
      if (is_regular(name) && name != "Control message.txt") {
        given.insert(name);
        inputs[name] = read_file(name);
      }
    const auto entries_before = other_entries();

    const int status = c.out_of_memory ? run_dailytemp_limited(answers_for(large, {}), RLIMIT_AS, 24u << 20)
                                       : run_dailytemp(answers_for(plan, {}));
    EXPECT_EQ(status, c.status) << read_file("console.err");
    if (status != c.status) continue;

    // What was said, and where.
    const std::string error_file = is_regular("Error message.txt") ? read_file("Error message.txt") : "";
    const std::string standard_error = read_file("console.err");
    auto starts_one_record = [&](const std::string& text) {
      return text.rfind(c.message, 0) == 0 && text.find('\n') == text.size() - 1;
    };
    switch (c.said) {
      case Said::nothing:
        EXPECT_FALSE(test::file_exists("Error message.txt"));
        EXPECT_EQ(standard_error, "");
        break;
      case Said::error_file:
        EXPECT_TRUE(starts_one_record(error_file)) << error_file;
        EXPECT_EQ(standard_error, "");
        break;
      case Said::standard_error: {
        EXPECT_FALSE(is_regular("Error message.txt"));
        // The message, then the note why it is here.
        const std::size_t note = standard_error.find(kUnwritableNote);
        EXPECT_TRUE(note != std::string::npos && starts_one_record(standard_error.substr(0, note)) &&
                    note + std::string(kUnwritableNote).size() == standard_error.size())
            << standard_error;
        break;
      }
      case Said::both:
        EXPECT_TRUE(starts_one_record(error_file)) << error_file;
        EXPECT_EQ(standard_error, error_file);
        break;
    }

    // Status 0 only with the completion line; an earlier run's messages stay.
    if (is_regular("Control message.txt")) {
      const std::string control = read_file("Control message.txt");
      EXPECT_EQ(control, status == 0 ? "an earlier run\n\n" + std::string(kCompletionLine) + "\n" : "an earlier run\n");
    } else {
      EXPECT_NE(status, 0);
    }

    // No NaN or Inf in any result file; the inputs and the blocking entries
    // as they were; the results complete, absent or partial as the case says.
    const auto written = files_written(given);
    for (const auto& [name, text] : written) EXPECT_FALSE(holds_nan_or_inf(text)) << name;
    for (const auto& [name, text] : inputs) EXPECT_EQ(read_file(name), text) << name;
    EXPECT_EQ(other_entries(), entries_before);
    if (c.status == 0) completed = written;
    if (c.results == Results::complete) {
      EXPECT_FALSE(completed.empty());
      EXPECT_TRUE(written == completed);
    }
    if (c.results == Results::none) {
      EXPECT_TRUE(written.empty()) << written.begin()->first;
    }
  }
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
