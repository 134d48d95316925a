// Dialogue primitives shared by the programs' dialogues.
#include "dialogue.h"

#include <ostream>

#include "run.h"

namespace homog {

void say(Console& console, const Record& record) {
  write_free(console.out, record);
  console.out.flush();
}

void say(Console& console, std::string_view text) {
  Record r;
  if (!text.empty()) r << text;
  say(console, r);
}

namespace {

// End of input at any answer aborts the run.
bool answer_status(FreeReader::Status status) {
  if (status == FreeReader::Status::end_of_file) end_run(kStatusFailed);
  return status == FreeReader::Status::ok;
}

}  // namespace

bool read_text_answer(Console& console, std::string& text) {
  console.reader.begin_record();
  return answer_status(console.reader.read_text(text));
}

bool read_int_answer(Console& console, int& value) {
  console.reader.begin_record();
  return answer_status(console.reader.read_int(value));
}

char read_char_answer(Console& console) {
  std::string text;
  if (!read_text_answer(console, text) || text.empty()) return ' ';
  return text[0];
}

int ask_int(Console& console, std::initializer_list<std::string_view> prompt, int lo, int hi) {
  for (;;) {
    for (std::string_view line : prompt) say(console, line);
    int value = 0;
    if (read_int_answer(console, value) && value >= lo && value <= hi) return value;
  }
}

char ask_yes_no(Console& console, std::string_view prompt) {
  for (;;) {
    say(console, prompt);
    const char c = read_char_answer(console);
    if (c == 'Y' || c == 'N') return c;
  }
}

std::string ask_network_name(Console& console) {
  for (;;) {
    say(console, " name of the network: ");
    std::string text;
    if (!read_text_answer(console, text)) continue;
    std::string name = text.substr(0, 5);
    name.resize(5, ' ');
    if (name[0] == ' ' || name[4] == ' ') continue;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) continue;
    return name;
  }
}

}  // namespace homog
