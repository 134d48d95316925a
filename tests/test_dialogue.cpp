// The console dialogue of the temperature programs, run from scripted answers.
#include <gtest/gtest.h>

#include <sstream>

#include "dailytemp.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

struct Transcript {
  DialogueAnswers answers;
  std::string output;
  int status;  // -1: the dialogue finished
};

Transcript run_dialogue(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  Transcript t;
  t.status = test::run_until_end([&] { startup_dialogue(console, t.answers); });
  t.output = out.str();
  return t;
}

// The console records of a run that takes the answers without re-asks.
const char* const kDefaultRun =
    "  name of the network: \n"
    "  number of stations: \n"
    "  starting year: \n"
    "  number of years: \n"
    "  This program will calculate monthly data from daily, or \n"
    "  use monthly data that you input\n"
    "  Will you input monthly data ? (Y/N)\n"
    "\n"
    "  The input: \n"
    "  network: ttest\n"
    "  number of stations:  12\n"
    "  first year of time series:  1981\n"
    "  number of year in time series:  20\n"
    "  own monthly data: N\n"
    "\n"
    "  Is the input OK ? (Y/N)\n"
    "  Would you like outlier filtering (recommended) ? (Y/N)\n"
    "  Would you prefer default output-package ? (Y/N)\n"
    "\n"
    "  Do you also need one-column-form output? Y/N\n";

TEST(Dialogue, DefaultPackageTranscript) {
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nN\nY\nY\nY\nN\n");
  EXPECT_EQ(t.status, -1);
  EXPECT_EQ(t.output, kDefaultRun);
  EXPECT_EQ(t.answers.network_name, "ttest");
  EXPECT_EQ(t.answers.station_count, 12);
  EXPECT_EQ(t.answers.start_year, 1981);
  EXPECT_EQ(t.answers.year_count, 20);
  EXPECT_EQ(t.answers.monthly_input, 0);
  EXPECT_EQ(t.answers.outlier_filtering, 1);
  const int expected[9] = {0, 1, 0, 1, 0, 0, 1, 0, 0};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(t.answers.output_items[slot], expected[slot]) << slot;
  EXPECT_EQ(t.answers.one_column_output, 0);
}

TEST(Dialogue, PromptLengths) {
  // Every prompt as the user sees it is one blank more than its text.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nY\nY\nN\nN\nY\nN\nY\nN\nY\nN\nY\nN\nY\nY\n");
  ASSERT_EQ(t.status, -1);
  std::vector<std::size_t> lengths;
  std::istringstream lines(t.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.rfind("  network:", 0) != 0 && line.find(":  ") == std::string::npos &&
        line.rfind("  own monthly", 0) != 0)
      lengths.push_back(line.size() - 1);
  const std::vector<std::size_t> expected = {22, 21, 16, 18, 57, 32, 36, 12, 24, 55, 48, 14, 18,
                                             26, 56, 53, 56, 55, 54, 33, 51, 21, 45};
  EXPECT_EQ(lengths, expected);
}

TEST(Dialogue, FullItemList) {
  // N to the package: eight item questions in slot order, then the list check.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nY\nY\nN\nN\nY\nN\nY\nN\nY\nN\nY\nN\nY\nY\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.monthly_input, 1);
  EXPECT_EQ(t.answers.outlier_filtering, 0);
  const int expected[9] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(t.answers.output_items[slot], expected[slot]) << slot;
  EXPECT_EQ(t.answers.one_column_output, 1);
  EXPECT_NE(t.output.find("  Output items:\n  list of breaks: Y\n  spatial correlations? Y/N\n"), std::string::npos);
  EXPECT_NE(t.output.find("  raw and homogenized anomaly series (monthly) ? Y/N\n  Output-list OK ? Y/N\n"),
            std::string::npos);
}

TEST(Dialogue, ReAskedAnswers) {
  struct Case {
    const char* name;
    std::string input;
    int station_count, start_year, year_count;
  };
  const Case cases[] = {
      {"station bounds", "ttest\n3\n100\nabc\n4\n1100\n10\nN\nY\nY\nY\nN\n", 4, 1100, 10},
      {"upper bounds", "ttest\n99\n1099\n2011\n2010\n9\n201\n200\nN\nY\nY\nY\nN\n", 99, 2010, 200},
  };
  for (const Case& c : cases) {
    Transcript t = run_dialogue(c.input);
    ASSERT_EQ(t.status, -1) << c.name;
    EXPECT_EQ(t.answers.station_count, c.station_count) << c.name;
    EXPECT_EQ(t.answers.start_year, c.start_year) << c.name;
    EXPECT_EQ(t.answers.year_count, c.year_count) << c.name;
  }
  // 3, 100 and "abc" each ask the stations again.
  Transcript t = run_dialogue(cases[0].input);
  std::size_t asks = 0;
  for (std::size_t p = 0; (p = t.output.find("  number of stations: \n", p)) != std::string::npos; ++p) ++asks;
  EXPECT_EQ(asks, 4u);
}

TEST(Dialogue, YesNoAnswers) {
  // Lower case, "yes" and "no" are refused; words starting with Y or N count.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\ny\nno\nNope\nyes\nYes\nYeah\nx\nYES\nN\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.monthly_input, 0);
  EXPECT_EQ(t.answers.outlier_filtering, 1);
  std::size_t asks = 0;
  for (std::size_t p = 0; (p = t.output.find("  Will you input monthly data ? (Y/N)\n", p)) != std::string::npos; ++p)
    ++asks;
  EXPECT_EQ(asks, 3u);
}

TEST(Dialogue, NetworkNames) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"ab\nttest\n", "ttest"},            // two letters: the fifth position is blank
      {"abcdefg\n", "abcde"},              // cut to five
      {"'a   e'\n", "a   e"},             // quoted: inner blanks pass
      {"' abcd'\nabcde\n", "abcde"},       // blank first position
      {"ab/de\nab\\de\nabcde\n", "abcde"},  // path separators refused
      {"../xx\nxyz12\n", "xyz12"},
  };
  for (const Case& c : cases) {
    Transcript t = run_dialogue(std::string(c.input) + "12\n1981\n20\nN\nY\nY\nY\nN\n");
    ASSERT_EQ(t.status, -1) << c.input;
    EXPECT_EQ(t.answers.network_name, c.expected) << c.input;
  }
}

TEST(Dialogue, RestartAfterNo) {
  // N to the input check asks everything again, the monthly-data question included.
  Transcript t = run_dialogue("aaaaa\n5\n1900\n30\nY\nN\nbbbbb\n6\n1901\n31\nN\nY\nN\nY\nY\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.network_name, "bbbbb");
  EXPECT_EQ(t.answers.station_count, 6);
  EXPECT_EQ(t.answers.monthly_input, 0);
  std::size_t infos = 0;
  for (std::size_t p = 0; (p = t.output.find("  use monthly data that you input\n", p)) != std::string::npos; ++p)
    ++infos;
  EXPECT_EQ(infos, 2u);
}

TEST(Dialogue, OutputListRestartResetsItems) {
  // N to the list check, then Y to the package: exactly slots 1, 3 and 6.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nN\nY\nY\nN\nY\nY\nY\nY\nY\nY\nY\nY\nN\nY\nN\n");
  ASSERT_EQ(t.status, -1);
  const int expected[9] = {0, 1, 0, 1, 0, 0, 1, 0, 0};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(t.answers.output_items[slot], expected[slot]) << slot;
}

TEST(Dialogue, OneColumnReAskWritesEmptyRecordAgain) {
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nN\nY\nY\nY\nmaybe\nY\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.one_column_output, 1);
  const std::string tail =
      "\n  Do you also need one-column-form output? Y/N\n\n  Do you also need one-column-form output? Y/N\n";
  EXPECT_EQ(t.output.substr(t.output.size() - tail.size()), tail);
}

TEST(Dialogue, EndOfInputAborts) {
  test::ScratchDir dir;
  const char* inputs[] = {"", "ttest\n", "ttest\n12\n1981\n20\nN\nY\n", "ttest\n12\n1981\n20\nN\nY\nY\nY\n"};
  for (const char* input : inputs) {
    Transcript t = run_dialogue(input);
    EXPECT_EQ(t.status, kStatusFailed) << input;
  }
  EXPECT_FALSE(test::file_exists("Error message.txt"));
  EXPECT_FALSE(test::file_exists("Control message.txt"));
}

}  // namespace
}  // namespace homog
