// The main program of dailytemp: the daily temperature program with the
// pipeline of the mean and maximum temperature.
#include "dailytemp.h"

namespace homog {

void dailytemp_main() {
  daily_temperature_program(TemperatureElement::mean_or_maximum, [](TemperatureRun& run) { run.homogenise(); });
}

}  // namespace homog
