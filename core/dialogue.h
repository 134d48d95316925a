// The console dialogue: prompts as free-format records on standard output,
// answers as free-format items from standard input, and the questions that the
// dialogues of all programs share.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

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
// status 1 and writes no message file.
bool read_text_answer(Console& console, std::string& text);
bool read_int_answer(Console& console, int& value);
char read_char_answer(Console& console);

// Asks until the answer is an integer in lo..hi; every prompt record is
// written again before each read.
int ask_int(Console& console, std::initializer_list<std::string_view> prompt, int lo, int hi);
// Asks until the first character of the answer is "Y" or "N" (upper case).
char ask_yes_no(Console& console, std::string_view prompt);

// The network name: 5 characters (longer answers cut, shorter ones padded with
// blanks). Refused, and asked again: a blank in position 1 or 5, and a name
// holding "/", "\" or a NUL character, which would open files outside the
// working directory or under another name.
std::string ask_network_name(Console& console);

}  // namespace homog
