// The significance test of one break.
#include "core.h"

namespace homog {

// The comparison is strict and as written: a score of exactly the threshold
// stays, and so does a score that is not a number.
bool break_test(float length_before, float length_after, float shift, float noise_sd,
                const RealVector& significance_table, float threshold, int& keep, float& score) {
  keep = 1;
  score = tproba(length_before, length_after, shift, noise_sd, significance_table);
  if (score < threshold) keep = 0;
  return keep == 0;
}

}  // namespace homog
