// The main program of monthlytmin: the monthly temperature program with the
// level-only pipeline of the minimum temperature and intpt3u before its final
// correction loop.
#include "monthlytmin.h"

namespace homog {

void monthlytmin_main() {
  monthly_temperature_program(TemperatureElement::minimum, [](TemperatureRun& run) {
    homogenise_minimum_temperature(run, gap_filling_before_loop(run));
  });
}

}  // namespace homog
