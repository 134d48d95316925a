// Dialogue primitives shared by the programs' dialogues.
#include "dialogue.h"

#include <ostream>

#include "check.h"
#include "run.h"

namespace homog {

void say(Console& console, const Record& record) {
  write_free(console.out, record);
  // The answer comes from a separate input stream, so the prompt is flushed here to be visible
  // before the program waits for it.
  console.out.flush();
}

void say(Console& console, std::string_view text) {
  Record r;
  if (!text.empty()) r << text;
  say(console, r);
}

namespace {

// End of input at any answer aborts the run, and so does a failing console.
// An answer line longer than kLineBound is unreadable, and as no answer can
// be read past it (standard input from a device without line ends, say) it
// ends the run too, with a word on standard error.
bool answer_status(const Console& console, FreeReader::Status status) {
  if (status == FreeReader::Status::end_of_file || console.in.bad()) end_run(kStatusFailed);
  if (console.reader.line_over_bound())
    standard_error_stop(Record() << "An answer line is longer than" << static_cast<long long>(kLineBound)
                                 << "characters");
  return status == FreeReader::Status::ok;
}

}  // namespace

bool read_text_answer(Console& console, std::string& text) {
  console.reader.begin_record();
  return answer_status(console, console.reader.read_text(text));
}

bool read_int_answer(Console& console, int& value) {
  console.reader.begin_record();
  return answer_status(console, console.reader.read_int(value));
}

char read_char_answer(Console& console) {
  std::string text;
  // An unreadable and an empty answer both become a blank, which ask_yes_no and ask_one_column
  // treat like any other wrong answer and ask again.
  if (!read_text_answer(console, text) || text.empty()) return ' ';
  return text[0];
}

int ask_int(Console& console, std::initializer_list<std::string_view> prompt, int lo, int hi) {
  for (;;) {
    for (std::string_view line : prompt) say(console, line);
    int value = 0;
    // The value counts only after a successful read, and both bounds are accepted: with 4 and 99,
    // the answers 4 and 99 return while 3 and 100 repeat the prompts.
    if (read_int_answer(console, value) && value >= lo && value <= hi) return value;
  }
}

char ask_yes_no(Console& console, std::string_view prompt) {
  for (;;) {
    say(console, prompt);
    const char c = read_char_answer(console);
    // "Yes" is taken as 'Y', but "yes" brings the question back.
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
    if (valid_network_name(name)) return name;
  }
}

void ask_network_counts(Console& console, NetworkAnswers& a, int max_stations) {
  a.station_count = ask_int(console, {" number of stations: "}, 4, max_stations);
  a.start_year = ask_int(console, {" starting year: "}, 1100, 2010);
  a.year_count = ask_int(console, {" number of years: "}, 10, 200);
}

void ask_network(Console& console, NetworkAnswers& a) {
  a.network_name = ask_network_name(console);
  // Daily file names carry a two-digit station, so 99 is the largest number that fits.
  ask_network_counts(console, a, 99);
}

void say_network_summary(Console& console, const NetworkAnswers& a) {
  say(console, " The input: ");
  say(console, Record() << " network: " << a.network_name);
  say(console, Record() << " number of stations: " << a.station_count);
  say(console, Record() << " first year of time series: " << a.start_year);
  say(console, Record() << " number of year in time series: " << a.year_count);
}

void say_monthly_data_note(Console& console) {
  say(console, " This program will calculate monthly data from daily, or ");
  say(console, " use monthly data that you input");
}

char ask_monthly_data(Console& console) { return ask_yes_no(console, " Will you input monthly data ? (Y/N)"); }

void say_monthly_data_answer(Console& console, char answer) {
  // The view of length 1 makes a text item of a single character that has no terminating NUL.
  say(console, Record() << " own monthly data: " << std::string_view(&answer, 1));
}

bool ask_output_package(Console& console, const OutputPackage& package, int (&output_items)[kItemSlots + 1]) {
  const bool take_default = ask_yes_no(console, " Would you prefer default output-package ? (Y/N)") == 'Y';
  HOMOG_CHECK(package.slot_count >= 1 && package.slot_count <= 8);
  // After "N", a slot that no item asks about keeps -1 and so stays distinct from a declined item,
  // which gets 0.
  for (int slot = 1; slot <= package.slot_count; ++slot) output_items[slot] = take_default ? 0 : -1;
  if (take_default) {
    for (int slot : package.default_slots) {
      HOMOG_CHECK(slot >= 1 && slot <= package.slot_count);
      output_items[slot] = 1;
    }
    return true;
  }
  say(console, " Output items:");
  say(console, " list of breaks: Y");
  for (const OutputItem& item : package.items) {
    HOMOG_CHECK(item.slot >= 1 && item.slot <= package.slot_count);
    output_items[item.slot] = ask_yes_no(console, item.prompt) == 'Y' ? 1 : 0;
  }
  return false;
}

int ask_one_column(Console& console) {
  for (;;) {
    // The empty record precedes the first question too; ask_yes_no would repeat its one prompt
    // only, hence the separate loop.
    say(console, "");
    say(console, " Do you also need one-column-form output? Y/N");
    const char c = read_char_answer(console);
    if (c == 'Y') return 1;
    if (c == 'N') return 0;
  }
}

}  // namespace homog
