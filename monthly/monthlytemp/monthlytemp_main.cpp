// The main program of monthlytemp: the monthly temperature program with the
// pipeline of the mean and maximum temperature.
#include "monthlytemp.h"

namespace homog {

void monthlytemp_main() {
  monthly_temperature_program(TemperatureElement::mean_or_maximum, [](TemperatureRun& run) { run.homogenise(); });
}

}  // namespace homog
