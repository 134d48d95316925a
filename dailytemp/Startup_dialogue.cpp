// The console dialogue of the temperature programs.
#include <ostream>

#include "dailytemp.h"

namespace homog {

namespace {

const char* const kItemPrompts[kItemSlots + 1] = {
    nullptr,
    " spatial correlations? Y/N",
    " homogen. monthly series (hms) without gap filling ? Y/N",
    " hms with gap filling in the homogenized period ? Y/N",
    " hms with gap filling in the entire treated period ? Y/N",
    " homog. daily series (hds) without interpolations ? Y/N",
    " hds with interpolation for missing daily values ? Y/N",
    " series of indicator values ? Y/N",
    " raw and homogenized anomaly series (monthly) ? Y/N",
};

}  // namespace

void startup_dialogue(Console& console, DialogueAnswers& a) {
  // Network, counts and the monthly-data question, until the user confirms.
  for (;;) {
    a.network_name = ask_network_name(console);
    a.station_count = ask_int(console, {" number of stations: "}, 4, 99);
    a.start_year = ask_int(console, {" starting year: "}, 1100, 2010);
    a.year_count = ask_int(console, {" number of years: "}, 10, 200);

    say(console, " This program will calculate monthly data from daily, or ");
    say(console, " use monthly data that you input");
    const char monthly = ask_yes_no(console, " Will you input monthly data ? (Y/N)");
    a.monthly_input = monthly == 'Y' ? 1 : 0;
    const char answer_buffer[2] = {monthly, '\0'};

    say(console, "");
    say(console, " The input: ");
    say(console, Record() << " network: " << a.network_name);
    say(console, Record() << " number of stations: " << a.station_count);
    say(console, Record() << " first year of time series: " << a.start_year);
    say(console, Record() << " number of year in time series: " << a.year_count);
    say(console, Record() << " own monthly data: " << std::string_view(answer_buffer, 1));
    say(console, "");

    if (ask_yes_no(console, " Is the input OK ? (Y/N)") == 'Y') break;
  }

  a.outlier_filtering = ask_yes_no(console, " Would you like outlier filtering (recommended) ? (Y/N)") == 'Y' ? 1 : 0;

  // Output package, until the list is confirmed.
  for (;;) {
    if (ask_yes_no(console, " Would you prefer default output-package ? (Y/N)") == 'Y') {
      for (int slot = 1; slot <= kItemSlots; ++slot) a.output_items[slot] = 0;
      a.output_items[kItemCorrelations] = a.output_items[kItemFilled] = a.output_items[kItemDailyInterpolated] = 1;
      break;
    }
    for (int slot = 1; slot <= kItemSlots; ++slot) a.output_items[slot] = -1;
    say(console, " Output items:");
    say(console, " list of breaks: Y");
    for (int slot = 1; slot <= kItemSlots; ++slot)
      a.output_items[slot] = ask_yes_no(console, kItemPrompts[slot]) == 'Y' ? 1 : 0;
    if (ask_yes_no(console, " Output-list OK ? Y/N") == 'Y') break;
  }

  // One-column files: an invalid answer writes the empty record again.
  for (;;) {
    say(console, "");
    a.one_column_output = 0;
    say(console, " Do you also need one-column-form output? Y/N");
    const char c = read_char_answer(console);
    if (c == 'Y') {
      a.one_column_output = 1;
      return;
    }
    if (c == 'N') return;
  }
}

}  // namespace homog
