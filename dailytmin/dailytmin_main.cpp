// The main program of dailytmin: the daily temperature program with the
// level-only pipeline of the minimum temperature (no seasonal tables, one
// correction value per break).
#include "dailytemp.h"
#include "dailytmin.h"

namespace homog {

void dailytmin_main() {
  daily_temperature_program(TemperatureElement::minimum,
                            [](TemperatureRun& run) { homogenise_minimum_temperature(run); });
}

}  // namespace homog
