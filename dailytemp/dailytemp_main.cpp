// The main program of dailytemp.
#include "dailytemp.h"

namespace homog {

void dailytemp_main() {}

}  // namespace homog
