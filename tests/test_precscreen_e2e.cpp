// precscreen end to end: the dialogue through the binary, and a generated
// network of 800 stations listed completely, the same from run to run and on
// one processor as on several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netgen.h"
#include "program_runs.h"
#include "support.h"

namespace homog {
namespace {

using namespace test;

const std::string kStations = "  number of stations: ";
const std::string kStartYear = "  starting year: ";
const std::string kYears = "  number of years: ";

// Out-of-range and unconvertible answers repeat their question; the bounds
// are accepted. Without "names.dat" an accepted dialogue ends in the reading;
// an unfinished one at the end of input, with no file written.
TEST(PrecscreenDialogue, RangesAndTheEndOfInput) {
  const struct {
    const char* what;
    std::string answers;
    std::vector<std::string> prompts;
    const char* message;  // "Error message.txt", or null: no file at all
  } cases[] = {
      {"every bound refused, then end of input", "3\n801\n4\n1099\n2011\n1100\n9\n201\n",
       {kStations, kStations, kStations, kStartYear, kStartYear, kStartYear, kYears, kYears, kYears}, nullptr},
      {"unconvertible answers", "x\n800\n2010.5\n2010\n", {kStations, kStations, kStartYear, kStartYear, kYears},
       nullptr},
      {"no answer at all", "", {kStations}, nullptr},
      {"the lower bounds", "4\n1100\n10\n", {kStations, kStartYear, kYears}, "  Unexpected EOF in reading names  1\n"},
      {"the upper bounds", "800\n2010\n200\n", {kStations, kStartYear, kYears},
       "  Unexpected EOF in reading names  1\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    EXPECT_EQ(run_binary(kPrecscreen, c.answers), 1) << c.what;
    std::string expected;
    for (const std::string& p : c.prompts) expected += p + "\n";
    EXPECT_EQ(read_file("console.out"), expected) << c.what;
    if (c.message) {
      EXPECT_EQ(read_file("Error message.txt"), c.message) << c.what;
    }
    std::set<std::string> made = files_here();
    for (const char* harness : {"dialogue.in", "console.out", "console.err"}) made.erase(harness);
    if (c.message) made.erase("Error message.txt");
    EXPECT_TRUE(made.empty()) << c.what << ": " << *made.begin();
  }
}

// 800 complete stations over 10 years from 1961.
netgen::NetworkPlan full_network() {
  netgen::NetworkPlan plan;
  plan.element = netgen::Element::precipitation;
  plan.network_name = "scr";
  plan.plain_names = true;
  plan.station_count = 800;
  plan.start_year = 1961;
  plan.year_count = 10;
  plan.seed = 8;
  plan.missing_day_rate = 0.0;
  plan.missing_month_rate = 0.0;
  return plan;
}

TEST(PrecscreenEndToEnd, EightHundredStationsListedCompletelyAndReproducibly) {
  ScratchDir dir;
  const netgen::NetworkPlan plan = full_network();
  netgen::write_network(plan);
  const std::string answers = "800\n1961\n10\n";
  ASSERT_EQ(run_binary(kPrecscreen, answers), 0) << read_file("Error message.txt");
  const std::string listing = read_file("r1precip.dat");
  EXPECT_FALSE(file_exists("Error message.txt"));
  EXPECT_FALSE(file_exists("Control message.txt"));  // no completion line

  const std::vector<std::string> records = lines_of(listing);
  ASSERT_EQ(records.size(), 800u * 802u);
  for (int i = 1; i <= 800; ++i) {
    const std::size_t b = static_cast<std::size_t>(i - 1) * 802;
    ASSERT_EQ(records[b], "") << i;
    const std::string& header = records[b + 1];
    ASSERT_EQ(header.size(), 55u) << header;
    ASSERT_EQ(std::stoi(header.substr(0, 3)), i) << header;
    ASSERT_EQ(header.substr(3, 12), " 1961-1970  ") << header;
    for (int j = 1; j <= 800; ++j) {
      const std::string& line = records[b + 1 + static_cast<std::size_t>(j)];
      ASSERT_EQ(line.size(), 52u) << line;
      ASSERT_EQ(std::stoi(line.substr(0, 3)), j) << line;
      const float r = std::stof(line.substr(3, 7));
      if (i == j) {
        ASSERT_EQ(line.substr(3, 7), "  9.999") << i;
      } else {
        ASSERT_TRUE(r == 0.0f || (r >= 0.4f && r <= 1.0f)) << i << " " << line;
      }
    }
  }
  // Station 100 fills its three digits.
  EXPECT_EQ(records[99 * 802 + 1].substr(0, 3), "100");
  EXPECT_EQ(records[1 + 100].substr(0, 3), "100");

  // Run again, and on one processor, where the correlations run on one thread.
  ASSERT_EQ(run_binary(kPrecscreen, answers), 0);
  EXPECT_TRUE(read_file("r1precip.dat") == listing) << "second run";
  if (std::system("taskset -c 0 true > /dev/null 2>&1") == 0) {
    ASSERT_EQ(run_binary(kPrecscreen, answers, "taskset -c 0 "), 0);
    EXPECT_TRUE(read_file("r1precip.dat") == listing) << "one processor";
  }
}

}  // namespace
}  // namespace homog
