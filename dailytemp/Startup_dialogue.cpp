// The console dialogue of the temperature programs.
#include "dailytemp.h"

namespace homog {

void startup_dialogue(Console& console, DialogueAnswers& a, const StartupForm& form) {
  // Network, counts and the monthly-data question, until the user confirms.
  for (;;) {
    ask_network(console, a);
    char monthly = ' ';
    if (form.monthly_data_question) {
      say_monthly_data_note(console);
      monthly = ask_monthly_data(console);
      a.monthly_input = monthly == 'Y' ? 1 : 0;
    }

    say(console, "");
    say_network_summary(console, a);
    if (form.monthly_data_question) say_monthly_data_answer(console, monthly);
    say(console, "");

    if (ask_yes_no(console, kAskInputOk) == 'Y') break;
  }

  a.outlier_filtering = ask_yes_no(console, " Would you like outlier filtering (recommended) ? (Y/N)") == 'Y' ? 1 : 0;

  // Output package, until the default is taken or the list is confirmed.
  for (;;) {
    if (ask_output_package(console, form.package, a.output_items)) break;
    if (ask_yes_no(console, kAskOutputListOk) == 'Y') break;
  }

  a.one_column_output = ask_one_column(console);
}

}  // namespace homog
