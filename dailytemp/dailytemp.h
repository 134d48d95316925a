// The daily temperature program: its stages and the pieces the other
// temperature programs share.
#pragma once

namespace homog {

void dailytemp_main();

}  // namespace homog
