// A correction of the transformed precipitation as a factor on the raw scale.
#include <cmath>

#include "dailyprec.h"

namespace homog {

// The real power of 2.71828 (rounded to 32 bits), not the exponential
// function: the two differ in the last bits.
float correction_factor(float c) { return std::pow(2.71828f, c); }

}  // namespace homog
