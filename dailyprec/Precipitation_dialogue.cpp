// The console dialogue of the precipitation programs.
#include "dailyprec.h"

namespace homog {

namespace {

// Month labels of the summary; 13 and 14 read "   No" and "snow ".
constexpr std::string_view kMonthLabel[15] = {"",      "Jan. ", "Febr.", "March", "April", "May  ",
                                              "June ", "July ", "Aug. ", "Sept.", "Oct. ", "Nov. ",
                                              "Dec. ", "   No", "snow "};

// The steps that the dialogue's backward jumps lead to.
enum class Step { network, monthly_data, package, one_column };

}  // namespace

// Runs as a small state machine, because a rejected answer can lead back to an earlier question.
// Each case sets the next step or leaves it unchanged to be asked again, and the loop ends once
// the output list is settled.
void precipitation_dialogue(Console& console, PrecipitationAnswers& a, const PrecipitationForm& form) {
  std::string_view separator = "-";
  char monthly = ' ';
  Step step = Step::network;
  while (step != Step::one_column) {
    switch (step) {
      case Step::network: {
        ask_network(console, a);
        // Set again on each visit, since an earlier pass with no snowy month may have left a blank
        // here.
        separator = "-";
        const int first = ask_int(
            console, {" first snowy month of winter (1-12, or 0 if there is no ", " snowy month) : "}, 0, 12);
        // The codes 13 and 14 index the last two labels, so the summary reads "No  snow"; answers
        // 11 and 3 give "Nov. - March".
        if (first == 0) {
          a.first_snowy_month = 13;
          a.last_snowy_month = 14;
          separator = " ";
        } else {
          // The two months are not compared, so a season running over the year end, such as 11 to
          // 3, is accepted.
          a.first_snowy_month = first;
          a.last_snowy_month = ask_int(console, {" last snowy month of winter: "}, 1, 12);
        }
        if (form.monthly_data_question) say_monthly_data_note(console);
        step = Step::monthly_data;
        break;
      }
      case Step::monthly_data:  // the return point of a rejected output list
        if (form.monthly_data_question) {
          monthly = ask_monthly_data(console);
          a.monthly_input = monthly == 'Y' ? 1 : 0;
        }
        say_network_summary(console, a);
        say(console, Record() << " snowy season: " << kMonthLabel[a.first_snowy_month] << separator << " "
                              << kMonthLabel[a.last_snowy_month]);
        if (form.monthly_data_question) say_monthly_data_answer(console, monthly);
        say(console, "");
        step = ask_yes_no(console, kAskInputOk) == 'Y' ? Step::package : Step::network;
        break;
      case Step::package:
        // A true result from ask_output_package skips the confirmation question through the short
        // circuit.
        if (ask_output_package(console, form.package, a.output_items) ||
            ask_yes_no(console, kAskOutputListOk) == 'Y')
          step = Step::one_column;
        else if (form.list_rejected == ListRejected::back_to_monthly_data)
          step = Step::monthly_data;
        break;
      // The loop condition ends the loop before this case can run.
      case Step::one_column:
        break;
    }
  }
  a.one_column_output = ask_one_column(console);
}

}  // namespace homog
