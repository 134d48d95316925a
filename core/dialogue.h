// The console dialogue: prompts as free-format records on standard output,
// answers as free-format items from standard input, and the questions that the
// dialogues of all programs share.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "codes.h"
#include "records.h"

namespace homog {

struct Console {
  std::istream& in;
  std::ostream& out;
  FreeReader reader;
  Console(std::istream& input, std::ostream& output) : in(input), out(output), reader(input) {}
};

// One free-format record with one text item (an empty text: an empty record).
void say(Console& console, std::string_view text);
void say(Console& console, const Record& record);

// One answer record: a text item, an integer, or the first character of a text
// item. An unreadable answer gives false. End of input aborts the run with
// status 1 and writes no message file; so does an answer line longer than
// kLineBound, after " An answer line is longer than 65536 characters" on
// standard error.
bool read_text_answer(Console& console, std::string& text);
bool read_int_answer(Console& console, int& value);
char read_char_answer(Console& console);

// Asks until the answer is an integer in lo..hi; every prompt record is
// written again before each read.
int ask_int(Console& console, std::initializer_list<std::string_view> prompt, int lo, int hi);
// Asks until the first character of the answer is "Y" or "N" (upper case).
char ask_yes_no(Console& console, std::string_view prompt);

// Whether the text is a network name as the programs take it: 5 characters,
// the first and the fifth not blank, none of "/", "\" or NUL.
bool valid_network_name(std::string_view name);

// The network name: 5 characters (longer answers cut, shorter ones padded with
// blanks); a name that valid_network_name refuses is asked again.
std::string ask_network_name(Console& console);

// ------------------------------------------------- the shared questions

// The network and the extent of its series.
struct NetworkAnswers {
  std::string network_name;  // 5 characters
  int station_count = 0;
  int start_year = 0;
  int year_count = 0;
};
// The count questions: " number of stations: " (4..max_stations),
// " starting year: " (1100..2010), " number of years: " (10..200).
void ask_network_counts(Console& console, NetworkAnswers& answers, int max_stations);
// The network questions of the homogenisation programs: the name, then the
// counts with at most 99 stations.
void ask_network(Console& console, NetworkAnswers& answers);
// The summary records of the network: " The input: " and the four answers.
void say_network_summary(Console& console, const NetworkAnswers& answers);

// The monthly-data question of the daily programs: the two information
// records, the question (its answer "Y" or "N"), and the summary line that
// shows the answer.
void say_monthly_data_note(Console& console);
char ask_monthly_data(Console& console);
void say_monthly_data_answer(Console& console, char answer);

inline constexpr std::string_view kAskInputOk = " Is the input OK ? (Y/N)";
inline constexpr std::string_view kAskOutputListOk = " Output-list OK ? Y/N";

// An output item: its slot of output_items and its question.
struct OutputItem {
  int slot;
  std::string_view prompt;
};
// A program's output package: the slots 1..slot_count it sets, the items asked
// after "N" in the order asked, and the slots of the default package.
struct OutputPackage {
  int slot_count;
  std::span<const OutputItem> items;
  std::span<const int> default_slots;
};
// The questions of the items that several programs write.
inline constexpr std::string_view kAskCorrelations = " spatial correlations? Y/N";
inline constexpr std::string_view kAskUnfilledSeries = " homogen. monthly series (hms) without gap filling ? Y/N";
inline constexpr std::string_view kAskHomogFilledSeries = " hms with gap filling in the homogenized period ? Y/N";
inline constexpr std::string_view kAskFilledSeries = " hms with gap filling in the entire treated period ? Y/N";
inline constexpr std::string_view kAskIndicators = " series of indicator values ? Y/N";

// The package question. "Y": slots 1..slot_count become 0, the default slots
// 1, and the result is true. "N": the slots become -1 (unanswered), then
// " Output items:", " list of breaks: Y" (always written) and each item's
// question, "Y" 1 and "N" 0; the result is false.
bool ask_output_package(Console& console, const OutputPackage& package, int (&output_items)[kItemSlots + 1]);

// The one-column question: 1 for "Y", 0 for "N"; any other answer writes the
// empty record before the question again.
int ask_one_column(Console& console);

}  // namespace homog
