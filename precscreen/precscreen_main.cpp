// The main program of precscreen: three questions, then the screening.
#include <iostream>

#include "dialogue.h"
#include "precscreen.h"

namespace homog {

void precscreen_main() {
  Console console(std::cin, std::cout);
  NetworkAnswers answers;
  ask_network_counts(console, answers, kMaxScreenedStations);
  rrcalc(answers.station_count, answers.year_count, kScreeningTuning, answers.start_year - 1);
}

}  // namespace homog
