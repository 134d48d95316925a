// The console dialogues of the temperature and precipitation programs, run
// from scripted answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "dailyprec.h"
#include "dailytemp.h"
#include "run.h"
#include "support.h"

namespace homog {
namespace {

// One scripted run of a dialogue: the answers it filled in, everything it printed, and how it
// ended. The answers are written in place while the dialogue runs, so they count as final only
// when status is -1; the tests assert that before they look at them.
template <class Answers>
struct TranscriptOf {
  Answers answers;
  std::string output;
  int status;  // -1: the dialogue finished
};
using Transcript = TranscriptOf<DialogueAnswers>;
using PrecipitationTranscript = TranscriptOf<PrecipitationAnswers>;

// Answers appears in the parameter list nowhere, so it can't be deduced and each caller names it;
// Form and Dialogue follow from the arguments. The console works on two local string streams,
// which makes a run depend on its input text and form and not on the real terminal.
template <class Answers, class Form, class Dialogue>
TranscriptOf<Answers> run_form(const std::string& input, const Form& form, Dialogue dialogue) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  TranscriptOf<Answers> t;
  // The dialogue runs inside run_until_end because it may end before its last question, when the
  // input runs out. The output is taken after that call, so the text printed before such an end is
  // kept as well.
  t.status = test::run_until_end([&] { dialogue(console, t.answers, form); });
  t.output = out.str();
  return t;
}

// The default is the daily form, so the tests under the plain Dialogue name omit it. The monthly
// tests send the same dialogue function through kMonthlyTemperatureForm; what differs between the
// two comes from the form.
Transcript run_dialogue(const std::string& input, const StartupForm& form = kDailyTemperatureForm) {
  return run_form<DialogueAnswers>(input, form, startup_dialogue);
}

PrecipitationTranscript run_precipitation(const std::string& input,
                                          const PrecipitationForm& form = kDailyPrecipitationForm) {
  return run_form<PrecipitationAnswers>(input, form, precipitation_dialogue);
}

// How often a whole line stands in a transcript.
std::size_t count_lines(const std::string& output, const std::string& line) {
  // Whole lines are compared, trailing blank included. "  number of stations: " therefore counts
  // prompts only: the summary line "  number of stations:  12" goes on after the blank and doesn't
  // match.
  std::size_t n = 0;
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);)
    if (l == line) ++n;
  return n;
}

// The slots 1..8 of a dialogue's answers.
std::vector<int> slots(const int (&output_items)[9]) { return {output_items + 1, output_items + 9}; }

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

// The nine answers are, in order: name, stations, first year, years, N to monthly data, Y to the
// input check, Y to outlier filtering, Y to the package and N to one-column output. A question
// added, dropped or moved in the dialogue shifts every later answer, so the scripts here have to
// change with it.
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
  // Element 0 is a placeholder that keeps the index equal to the slot number; the loop starts at
  // 1. The package switches on slots 1, 3 and 6 and must write 0 to the others.
  const int expected[9] = {0, 1, 0, 1, 0, 0, 1, 0, 0};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(t.answers.output_items[slot], expected[slot]) << slot;
  EXPECT_EQ(t.answers.one_column_output, 0);
}

TEST(Dialogue, PromptLengths) {
  // Every prompt as the user sees it is one blank more than its text.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nY\nY\nN\nN\nY\nN\nY\nN\nY\nN\nY\nN\nY\nY\n");
  ASSERT_EQ(t.status, -1);
  // Only prompts and fixed texts are measured. Empty records are skipped, and so are the summary
  // lines, whose length depends on the answers: the numeric ones are known by a colon with two
  // blanks, while a prompt has at most one blank after its colon.
  std::vector<std::size_t> lengths;
  std::istringstream lines(t.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.rfind("  network:", 0) != 0 && line.find(":  ") == std::string::npos &&
        line.rfind("  own monthly", 0) != 0)
      lengths.push_back(line.size() - 1);
  // Each number is the line length less the leading blank: "  name of the network: " has 23
  // characters and gives 22. The 23 entries stand in printing order, so a changed, missing or
  // swapped prompt shows up at its place.
  const std::vector<std::size_t> expected = {22, 21, 16, 18, 57, 32, 36, 12, 24, 55, 48, 14, 18,
                                             26, 56, 53, 56, 55, 54, 33, 51, 21, 45};
  EXPECT_EQ(lengths, expected);
}

// After the four network answers come Y to monthly data, Y to the input check, N to outlier
// filtering and N to the package. The next eight answers alternate Y and N, so odd slots become 1
// and even slots 0, and an answer stored one slot off would be seen. The last two Y accept the
// list and ask for one-column output.
TEST(Dialogue, FullItemList) {
  // N to the package: eight item questions in slot order, then the list check.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nY\nY\nN\nN\nY\nN\nY\nN\nY\nN\nY\nN\nY\nY\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.monthly_input, 1);
  EXPECT_EQ(t.answers.outlier_filtering, 0);
  const int expected[9] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(t.answers.output_items[slot], expected[slot]) << slot;
  EXPECT_EQ(t.answers.one_column_output, 1);
  // The break list is printed with a fixed Y and has no question: the spatial correlation prompt
  // follows it directly and takes the first item answer, for slot 1.
  EXPECT_NE(t.output.find("  Output items:\n  list of breaks: Y\n  spatial correlations? Y/N\n"), std::string::npos);
  EXPECT_NE(t.output.find("  raw and homogenized anomaly series (monthly) ? Y/N\n  Output-list OK ? Y/N\n"),
            std::string::npos);
}

// The accepted ranges are 4 to 99 stations, 1100 to 2010 for the first year and 10 to 200 years.
// The first case ends on the lower limits, the second on the upper ones. In the second, 1099 and
// 2011 are refused before 2010 is taken, and 9 and 201 before 200.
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
  // The newline in the search text keeps the summary line out of the count. Stepping p past each
  // hit is what moves the search on; without it the same prompt would be found for ever. Three
  // refusals and the accepted 4 make four asks.
  for (std::size_t p = 0; (p = t.output.find("  number of stations: \n", p)) != std::string::npos; ++p) ++asks;
  EXPECT_EQ(asks, 4u);
}

// The answers after the year count are used up as follows: "y" and "no" are refused and "Nope"
// counts as N for monthly data; "yes" is refused and "Yes" passes the input check; "Yeah" accepts
// outlier filtering; "x" is refused and "YES" takes the package; N declines one-column output.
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

// A name has exactly five characters, the first and the fifth not blank, and no slash or
// backslash. Longer input is cut, shorter input is refused. Quotes are taken off before the check,
// which is how a name with inner blanks can be entered.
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
    // The same closing answers follow every name. If a name that should be refused were taken, the
    // next name would be read as a station count, refused there, and the run would still finish;
    // it is the comparison of the name that catches this, not the status.
    Transcript t = run_dialogue(std::string(c.input) + "12\n1981\n20\nN\nY\nY\nY\nN\n");
    ASSERT_EQ(t.status, -1) << c.input;
    EXPECT_EQ(t.answers.network_name, c.expected) << c.input;
  }
}

// Every value differs between the two rounds, and monthly data goes from Y to N, so an answer left
// over from the first round can't pass for one of the second.
TEST(Dialogue, RestartAfterNo) {
  // N to the input check asks everything again, the monthly-data question included.
  Transcript t = run_dialogue("aaaaa\n5\n1900\n30\nY\nN\nbbbbb\n6\n1901\n31\nN\nY\nN\nY\nY\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.network_name, "bbbbb");
  EXPECT_EQ(t.answers.station_count, 6);
  EXPECT_EQ(t.answers.monthly_input, 0);
  // The information text is printed ahead of the monthly-data question, so two copies show that
  // the restart passes through that part again.
  std::size_t infos = 0;
  for (std::size_t p = 0; (p = t.output.find("  use monthly data that you input\n", p)) != std::string::npos; ++p)
    ++infos;
  EXPECT_EQ(infos, 2u);
}

// The eight Y in the first round set every slot to 1. When the list is then refused and the
// package taken, slots 2, 4, 5, 7 and 8 have to go back to 0; a package that only switched its own
// slots on would fail here.
TEST(Dialogue, OutputListRestartResetsItems) {
  // N to the list check, then Y to the package: exactly slots 1, 3 and 6.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nN\nY\nY\nN\nY\nY\nY\nY\nY\nY\nY\nY\nN\nY\nN\n");
  ASSERT_EQ(t.status, -1);
  const int expected[9] = {0, 1, 0, 1, 0, 0, 1, 0, 0};
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(t.answers.output_items[slot], expected[slot]) << slot;
}

// The empty record belongs to the question and is printed at each ask. Comparing the very end of
// the output also shows that nothing follows the accepted answer.
TEST(Dialogue, OneColumnReAskWritesEmptyRecordAgain) {
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nN\nY\nY\nY\nmaybe\nY\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.one_column_output, 1);
  const std::string tail =
      "\n  Do you also need one-column-form output? Y/N\n\n  Do you also need one-column-form output? Y/N\n";
  EXPECT_EQ(t.output.substr(t.output.size() - tail.size()), tail);
}

// The scripts stop before the first question, after the name, after the input check and just
// before the last question. Running out of input has to end with kStatusFailed at each of these
// points, not in an endless re-ask, and without leaving a message file.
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

// An answer line at the bound is read as any other; one character more is
// an unreadable answer past which nothing can be read: the run ends with a
// word on standard error and writes no file.
TEST(Dialogue, AnAnswerLineOverTheBoundEndsTheRun) {
  test::ScratchDir dir;
  const std::string at_bound = "ttest" + std::string(kLineBound - 5, 'x') + "\n";
  testing::internal::CaptureStderr();
  const Transcript read = run_dialogue(at_bound + "12\n1981\n20\nN\nY\nY\nY\nN\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read.status, -1);
  EXPECT_EQ(read.answers.network_name, "ttest");
  for (const std::string& answers : {"ttest" + std::string(kLineBound - 4, 'x') + "\n12\n",
                                     "ttest\n" + std::string(kLineBound + 1, '1'),
                                     "ttest\n12\n1981\n20\n" + std::string(3 * kLineBound, '\0')}) {
    testing::internal::CaptureStderr();
    const Transcript t = run_dialogue(answers);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " An answer line is longer than 65536 characters\n");
    EXPECT_EQ(t.status, kStatusFailed);
  }
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

// The questions are called directly, without the rest of a dialogue. The station limit is the
// argument, 800 here against 99 in the dialogues above, while the limits for the years are the
// same in both.
TEST(Dialogue, NetworkCountsOfTheScreening) {
  // The count questions with up to 800 stations: each bound refused one
  // beyond it, accepted at it.
  struct Case {
    const char* input;
    int station_count, start_year, year_count;
    std::size_t station_asks;
  };
  const Case cases[] = {
      {"3\n801\n800\n1099\n2011\n1100\n9\n201\n10\n", 800, 1100, 10, 3},
      {"4\n2010\n200\n", 4, 2010, 200, 1},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    Console console(in, out);
    NetworkAnswers a;
    ASSERT_EQ(test::run_until_end([&] { ask_network_counts(console, a, 800); }), -1) << c.input;
    EXPECT_EQ(a.station_count, c.station_count) << c.input;
    EXPECT_EQ(a.start_year, c.start_year) << c.input;
    EXPECT_EQ(a.year_count, c.year_count) << c.input;
    EXPECT_EQ(count_lines(out.str(), "  number of stations: "), c.station_asks) << c.input;
  }
}

// ------------------------------------------------ the monthly temperature form

TEST(MonthlyTemperatureDialogue, DefaultPackageTranscript) {
  // Four summary values, no monthly-data records, default slots 1 and 3.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nY\nY\nY\nN\n", kMonthlyTemperatureForm);
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.output,
            "  name of the network: \n"
            "  number of stations: \n"
            "  starting year: \n"
            "  number of years: \n"
            "\n"
            "  The input: \n"
            "  network: ttest\n"
            "  number of stations:  12\n"
            "  first year of time series:  1981\n"
            "  number of year in time series:  20\n"
            "\n"
            "  Is the input OK ? (Y/N)\n"
            "  Would you like outlier filtering (recommended) ? (Y/N)\n"
            "  Would you prefer default output-package ? (Y/N)\n"
            "\n"
            "  Do you also need one-column-form output? Y/N\n");
  // Slot 6, which the daily package switches on, stays 0 in this form.
  EXPECT_EQ(slots(t.answers.output_items), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(t.answers.outlier_filtering, 1);
  EXPECT_EQ(t.answers.monthly_input, 0);
}

// The answers are Y to the input, N to outlier filtering, N to the package, six Y for the items, Y
// to the list and N to one-column output. The six items keep the slot numbers of the daily form,
// so slots 5 and 6 are passed over and hold -1, which tells "not asked" from a 0 for N.
TEST(MonthlyTemperatureDialogue, ItemsAskedAfterNo) {
  // Y to every item: slots 1, 2, 3, 4, 7 and 8; the daily slots stay unanswered.
  Transcript t = run_dialogue("ttest\n12\n1981\n20\nY\nN\nN\nY\nY\nY\nY\nY\nY\nY\nN\n", kMonthlyTemperatureForm);
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(slots(t.answers.output_items), (std::vector<int>{1, 1, 1, 1, -1, -1, 1, 1}));
  EXPECT_EQ(t.answers.outlier_filtering, 0);
  const std::string items =
      "  Would you prefer default output-package ? (Y/N)\n"
      "  Output items:\n"
      "  list of breaks: Y\n"
      "  spatial correlations? Y/N\n"
      "  homogen. monthly series (hms) without gap filling ? Y/N\n"
      "  hms with gap filling in the homogenized period ? Y/N\n"
      "  hms with gap filling in the entire treated period ? Y/N\n"
      "  series of indicator values ? Y/N\n"
      "  raw and homogenized anomaly series ? Y/N\n"
      "  Output-list OK ? Y/N\n";
  EXPECT_NE(t.output.find(items), std::string::npos) << t.output;
  EXPECT_EQ(std::string_view(" raw and homogenized anomaly series ? Y/N").size(), 41u);
}

TEST(MonthlyTemperatureDialogue, BackwardJumpsAndReAsks) {
  // N to the list asks the package again at once; Y there leaves the default.
  Transcript list = run_dialogue("ttest\n12\n1981\n20\nY\nY\nN\nY\nN\nY\nN\nY\nY\nN\nY\nN\n", kMonthlyTemperatureForm);
  ASSERT_EQ(list.status, -1);
  // The first round answered slots 7 and 8 with Y and left 5 and 6 unasked. Taking the package
  // afterwards has to write all eight, so both the 1 and the -1 become 0.
  EXPECT_EQ(slots(list.answers.output_items), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(count_lines(list.output, "  The input: "), 1u);
  EXPECT_EQ(count_lines(list.output, "  Is the input OK ? (Y/N)"), 1u);
  EXPECT_EQ(count_lines(list.output, "  Would you prefer default output-package ? (Y/N)"), 2u);
  EXPECT_NE(list.output.find("  Output-list OK ? Y/N\n  Would you prefer default output-package ? (Y/N)\n"),
            std::string::npos);

  // A name with "/" and an out-of-range count are asked again; N to the input
  // check restarts at the name.
  Transcript input = run_dialogue("ab/cd\nttest\n3\n12\n1981\n20\nN\nother\n12\n1981\n20\nY\nY\nY\nN\n",
                                  kMonthlyTemperatureForm);
  ASSERT_EQ(input.status, -1);
  EXPECT_EQ(input.answers.network_name, "other");
  EXPECT_EQ(input.answers.station_count, 12);
  // Three name prompts: the refused name, "ttest", and "other" after the restart. The station
  // count is also asked three times, for 3, for 12 and for 12 again in the second round.
  EXPECT_EQ(count_lines(input.output, "  name of the network: "), 3u);
  EXPECT_EQ(count_lines(input.output, "  number of stations: "), 3u);
  EXPECT_EQ(count_lines(input.output, "  The input: "), 2u);
  EXPECT_EQ(count_lines(input.output, "  Will you input monthly data ? (Y/N)"), 0u);
}

// ------------------------------------------------------ the precipitation dialogue

// A dailyprec run without a snowy season that takes the default package.
const char* const kPrecipitationDefaultRun =
    "  name of the network: \n"
    "  number of stations: \n"
    "  starting year: \n"
    "  number of years: \n"
    "  first snowy month of winter (1-12, or 0 if there is no \n"
    "  snowy month) : \n"
    "  This program will calculate monthly data from daily, or \n"
    "  use monthly data that you input\n"
    "  Will you input monthly data ? (Y/N)\n"
    "  The input: \n"
    "  network: prect\n"
    "  number of stations:  12\n"
    "  first year of time series:  1981\n"
    "  number of year in time series:  20\n"
    "  snowy season:    No  snow \n"
    "  own monthly data: N\n"
    "\n"
    "  Is the input OK ? (Y/N)\n"
    "  Would you prefer default output-package ? (Y/N)\n"
    "\n"
    "  Do you also need one-column-form output? Y/N\n";

// This dialogue has no outlier question, so after the season come only monthly data, the input
// check, the package and one-column output. The answer 0 is stored as first month 13 and last
// month 14, both beyond December, so no calendar month equals either of them.
TEST(PrecipitationDialogue, NoSnowySeasonDefaultPackage) {
  PrecipitationTranscript t = run_precipitation("prect\n12\n1981\n20\n0\nN\nY\nY\nN\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.output, kPrecipitationDefaultRun);
  EXPECT_EQ(t.answers.network_name, "prect");
  EXPECT_EQ(t.answers.first_snowy_month, 13);
  EXPECT_EQ(t.answers.last_snowy_month, 14);
  EXPECT_EQ(t.answers.monthly_input, 0);
  EXPECT_EQ(slots(t.answers.output_items), (std::vector<int>{1, 0, 1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(t.answers.one_column_output, 0);
}

// A season may run over the new year (11 to 3) or be a single month (6 to 6). 0 is valid only for
// the first month, where it means no snow and drops the question for the last; as a last month it
// is refused. In the fourth case 13, -1 and x precede 11, and 0, 13 and abc precede 3, which gives
// four asks of each.
TEST(PrecipitationDialogue, SnowySeasonAnswers) {
  struct Case {
    const char* answers;  // from the first snowy month on, up to the monthly-data answer
    int first, last;
    // A short second month name is followed by a blank, as in "June - June ", and that blank has
    // to stand here because the whole line is compared.
    const char* summary;
    std::size_t first_asks, last_asks;
  };
  const Case cases[] = {
      {"11\n3\nY\n", 11, 3, "  snowy season: Nov. - March", 1, 1},
      {"6\n6\nY\n", 6, 6, "  snowy season: June - June ", 1, 1},
      {"12\n1\nY\n", 12, 1, "  snowy season: Dec. - Jan. ", 1, 1},
      // Out of range or unreadable: both records again for the first month,
      // only its own record for the last.
      {"13\n-1\nx\n11\n0\n13\nabc\n3\nY\n", 11, 3, "  snowy season: Nov. - March", 4, 4},
      {"x\n0\nY\n", 13, 14, "  snowy season:    No  snow ", 2, 0},
  };
  for (const Case& c : cases) {
    PrecipitationTranscript t = run_precipitation(std::string("prect\n12\n1981\n20\n") + c.answers + "Y\nY\nN\n");
    ASSERT_EQ(t.status, -1) << c.answers;
    EXPECT_EQ(t.answers.first_snowy_month, c.first) << c.answers;
    EXPECT_EQ(t.answers.last_snowy_month, c.last) << c.answers;
    EXPECT_EQ(t.answers.monthly_input, 1) << c.answers;
    EXPECT_EQ(count_lines(t.output, c.summary), 1u) << c.answers << t.output;
    EXPECT_EQ(count_lines(t.output, "  first snowy month of winter (1-12, or 0 if there is no "), c.first_asks);
    EXPECT_EQ(count_lines(t.output, "  snowy month) : "), c.first_asks) << c.answers;
    EXPECT_EQ(count_lines(t.output, "  last snowy month of winter: "), c.last_asks) << c.answers;
  }
}

// The first round stores 13 and 14 for its season of 0; the second has to replace both with 11 and
// 3.
TEST(PrecipitationDialogue, RestartAfterNoToTheInput) {
  // Everything is asked again; the separator is "-" again after a season of 0.
  PrecipitationTranscript t = run_precipitation("aaaaa\n5\n1900\n30\n0\nY\nN\nbbbbb\n6\n1901\n31\n11\n3\nN\nY\nY\nN\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.network_name, "bbbbb");
  EXPECT_EQ(t.answers.station_count, 6);
  EXPECT_EQ(t.answers.start_year, 1901);
  EXPECT_EQ(t.answers.year_count, 31);
  EXPECT_EQ(t.answers.first_snowy_month, 11);
  EXPECT_EQ(t.answers.last_snowy_month, 3);
  EXPECT_EQ(t.answers.monthly_input, 0);
  EXPECT_EQ(count_lines(t.output, "  snowy season:    No  snow "), 1u);
  EXPECT_EQ(count_lines(t.output, "  snowy season: Nov. - March"), 1u);
  EXPECT_EQ(count_lines(t.output, "  use monthly data that you input"), 2u);
  EXPECT_EQ(count_lines(t.output, "  Will you input monthly data ? (Y/N)"), 2u);
}

TEST(PrecipitationDialogue, NoToTheOutputListReturnsToTheMonthlyData) {
  // Items Y N Y N Y N, N to the list: the monthly-data question, the summary
  // with the same season, the input check and all six items again (the sixth
  // re-asked after "x"); then Y to the list.
  PrecipitationTranscript t = run_precipitation(
      "prect\n12\n1981\n20\n11\n3\nN\nY\nN\nY\nN\nY\nN\nY\nN\nN\nY\nY\nN\nN\nN\nN\nN\nN\nx\nY\nY\nN\n");
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.monthly_input, 1);
  // The first round set slots 1, 3 and 5. The second answers N to the first five items and Y to
  // the sixth, so each old 1 must be overwritten and only slot 6 remains.
  EXPECT_EQ(slots(t.answers.output_items), (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0}));
  const std::string items =
      "  Would you prefer default output-package ? (Y/N)\n"
      "  Output items:\n"
      "  list of breaks: Y\n"
      "  spatial correlations? Y/N\n"
      "  homogen. monthly series (hms) without gap filling ? Y/N\n"
      "  hms with gap filling in the homogenized period ? Y/N\n"
      "  hms with gap filling in the entire treated period ? Y/N\n"
      "  homogenised daily series ? Y/N\n"
      "  series of indicator values ? Y/N\n";
  // The way back enters at the monthly-data question itself, below the two information lines and
  // the season questions. That is why those are expected only once in the whole transcript, while
  // the summary is printed again with the new answer Y.
  const std::string back =
      "  Output-list OK ? Y/N\n"
      "  Will you input monthly data ? (Y/N)\n"
      "  The input: \n"
      "  network: prect\n"
      "  number of stations:  12\n"
      "  first year of time series:  1981\n"
      "  number of year in time series:  20\n"
      "  snowy season: Nov. - March\n"
      "  own monthly data: Y\n"
      "\n"
      "  Is the input OK ? (Y/N)\n" +
      items;
  // The second item list ends just before the re-ask caused by "x", so that prompt is checked by
  // its count: one in the first round and two in the second.
  EXPECT_NE(t.output.find(items + back), std::string::npos) << t.output;
  EXPECT_EQ(count_lines(t.output, "  use monthly data that you input"), 1u);
  EXPECT_EQ(count_lines(t.output, "  series of indicator values ? Y/N"), 3u);
  EXPECT_EQ(count_lines(t.output, "  first snowy month of winter (1-12, or 0 if there is no "), 1u);
}

// The same scripts go through both forms, which read them differently: after a season of 0, N
// answers the monthly-data question in the daily form but the input check in the monthly one. Both
// have to end for want of input.
TEST(PrecipitationDialogue, EndOfInputAborts) {
  test::ScratchDir dir;
  const char* inputs[] = {"", "prect\n12\n1981\n20\n", "prect\n12\n1981\n20\n11\n", "prect\n12\n1981\n20\n0\nN\nY\n",
                          "prect\n12\n1981\n20\n0\nN\nY\nN\nY\nY\n", "prect\n12\n1981\n20\n0\nN\nY\nY\n"};
  for (const char* input : inputs) {
    EXPECT_EQ(run_precipitation(input).status, kStatusFailed) << input;
    EXPECT_EQ(run_precipitation(input, kMonthlyPrecipitationForm).status, kStatusFailed) << input;
  }
  // The directory is examined once, after all the runs, and has to be empty, so a file of any name
  // left by one of them is noticed.
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

// ------------------------------------------------- the monthly precipitation form

TEST(MonthlyPrecipitationDialogue, NoSnowySeasonDefaultPackage) {
  // No monthly-data records or line, no empty record before the summary, no
  // outlier question; default slots 1 and 3.
  PrecipitationTranscript t = run_precipitation("prect\n12\n1981\n20\n0\nY\nY\nN\n", kMonthlyPrecipitationForm);
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.output,
            "  name of the network: \n"
            "  number of stations: \n"
            "  starting year: \n"
            "  number of years: \n"
            "  first snowy month of winter (1-12, or 0 if there is no \n"
            "  snowy month) : \n"
            "  The input: \n"
            "  network: prect\n"
            "  number of stations:  12\n"
            "  first year of time series:  1981\n"
            "  number of year in time series:  20\n"
            "  snowy season:    No  snow \n"
            "\n"
            "  Is the input OK ? (Y/N)\n"
            "  Would you prefer default output-package ? (Y/N)\n"
            "\n"
            "  Do you also need one-column-form output? Y/N\n");
  // The daily precipitation package also sets slot 5; here it stays 0.
  EXPECT_EQ(slots(t.answers.output_items), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(MonthlyPrecipitationDialogue, ReAsks) {
  // A name with "/" and an out-of-range first month are asked again.
  PrecipitationTranscript t =
      run_precipitation("pr/ct\nprect\n12\n1981\n20\n13\n11\n3\nY\nY\nY\n", kMonthlyPrecipitationForm);
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(t.answers.network_name, "prect");
  EXPECT_EQ(t.answers.first_snowy_month, 11);
  EXPECT_EQ(t.answers.last_snowy_month, 3);
  EXPECT_EQ(t.answers.one_column_output, 1);
  EXPECT_EQ(count_lines(t.output, "  name of the network: "), 2u);
  EXPECT_EQ(count_lines(t.output, "  first snowy month of winter (1-12, or 0 if there is no "), 2u);
  EXPECT_EQ(count_lines(t.output, "  snowy month) : "), 2u);
  EXPECT_EQ(count_lines(t.output, "  last snowy month of winter: "), 1u);
  EXPECT_EQ(count_lines(t.output, "  snowy season: Nov. - March"), 1u);
}

// The items of this form are numbered without a gap: the indicator series, sixth in the daily
// form, is fifth here and goes to slot 5. This differs from the monthly temperature form, which
// leaves the daily slots open.
TEST(MonthlyPrecipitationDialogue, NoToTheOutputListAsksThePackageAtOnce) {
  // Five items, Y to each; N to the list; the package question again, N, the
  // five items (only the fifth Y), Y to the list.
  PrecipitationTranscript t = run_precipitation(
      "prect\n12\n1981\n20\n11\n3\nY\nN\nY\nY\nY\nY\nY\nN\nN\nN\nN\nN\nN\nY\nY\nN\n", kMonthlyPrecipitationForm);
  ASSERT_EQ(t.status, -1);
  EXPECT_EQ(slots(t.answers.output_items), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
  const std::string items =
      "  Would you prefer default output-package ? (Y/N)\n"
      "  Output items:\n"
      "  list of breaks: Y\n"
      "  spatial correlations? Y/N\n"
      "  homogen. monthly series (hms) without gap filling ? Y/N\n"
      "  hms with gap filling in the homogenized period ? Y/N\n"
      "  hms with gap filling in the entire treated period ? Y/N\n"
      "  series of indicator values ? Y/N\n"
      "  Output-list OK ? Y/N\n";
  // The two item lists must stand back to back, with no summary or input check between them. The
  // newline after the second is the empty record of the one-column question, which shows that the
  // second list was accepted.
  EXPECT_NE(t.output.find("  Is the input OK ? (Y/N)\n" + items + items + "\n"), std::string::npos) << t.output;
  EXPECT_EQ(count_lines(t.output, "  The input: "), 1u);
  EXPECT_EQ(count_lines(t.output, "  Is the input OK ? (Y/N)"), 1u);
}

}  // namespace
}  // namespace homog
